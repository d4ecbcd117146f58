// The catalogue between the helper and the caller (its binary form), and the JSON text of
// `zolvent inspect --json` written from it; AutoNumber fields and relationships as read.

#include "access/catalogue_json.h"
#include "access/catalogue_wire.h"
#include "access/reader.h"
#include "fixtures.h"

#include <QJsonDocument>

#include <algorithm>

using namespace zolvent::access;
using zolvent::access::test::fixture;

namespace {

QByteArray indentedJson(const Catalogue& c) {
    return QJsonDocument(toJson(c)).toJson(QJsonDocument::Indented);
}

// Every member of the catalogue in one catalogue, with names that JSON must escape.
Catalogue awkwardCatalogue() {
    Catalogue c;
    Table t;
    t.name = QStringLiteral("Tab \"uno\" \\ \t\x01 €𝄞");
    t.attributes = 0x80000002u;
    t.fields = {Field{QStringLiteral("Id"), dbLong, 4, true},
                Field{QStringLiteral("Città\r\n"), dbText, 255, false}};
    // Every property Access keeps, on the second field and on the table.
    Field& city = t.fields[1];
    city.required = true;
    city.allowZeroLength = true;
    city.defaultValue = QStringLiteral("=\"Roma\"");
    city.caption = QStringLiteral("Città 𝄞");
    city.description = QStringLiteral("Dove \"abita\"\t\\");
    city.validationRule = QStringLiteral("Is Not Null And <> \"\"");
    city.validationText = QStringLiteral("Scrivi la città");
    city.format = QStringLiteral(">");
    city.inputMask = QStringLiteral(">L<??????");
    city.decimalPlaces = 2;
    city.lookup = Lookup{kDisplayComboBox,
                         QStringLiteral("Value List"),
                         QStringLiteral("\"Roma\";\"Milano\""),
                         1,
                         1,
                         QStringLiteral("1440"),
                         true};
    t.fields[0].lookup.displayControl = kDisplayTextBox;
    Field total{QStringLiteral("Totale"), dbCurrency, 8, false};
    total.calculated = true;
    total.expression = QStringLiteral("[Prezzo]*[Quantità]");
    Field when{QStringLiteral("Quando"), dbDate, 8, false};
    when.extendedDate = true;
    t.fields.push_back(total);
    t.fields.push_back(when);
    t.fields[0].decimalPlaces = 0;
    t.description = QStringLiteral("Le città\r\n");
    t.validationRule = QStringLiteral("[Id]>0");
    t.validationText = QStringLiteral("Id positivo");
    t.indexes = {Index{QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("Id")}},
                 Index{QStringLiteral("Due"),
                       false,
                       false,
                       {QStringLiteral("Città\r\n"), QStringLiteral("Id")}}};
    c.tables.push_back(t);
    Table empty;
    empty.name = QStringLiteral("Vuota");
    c.tables.push_back(empty);
    c.queries.push_back(
        Query{QStringLiteral("Q"),
              dbQSelect,
              QStringLiteral("SELECT \"a\\b\"\r\nFROM x;\r\n"),
              {QueryColumn{QStringLiteral("a"), dbText, 10, QStringLiteral("x")}, QueryColumn{}}});
    c.queries.push_back(Query{QStringLiteral("Vuota"), dbQDDL, QString(), {}});
    c.relationships.push_back(Relationship{QStringLiteral("R"),
                                           0x1000u,
                                           QStringLiteral("Vuota"),
                                           {QStringLiteral("a")},
                                           QStringLiteral("Tab"),
                                           {QStringLiteral("b")}});
    c.skipped << QStringLiteral("proprietà dell'oggetto di sistema \"X\"");
    c.unread << QStringLiteral("campo Foto della tabella Tab: tipo 70 non supportato");
    return c;
}

TEST(CatalogueWire, EveryMemberSurvivesAndTheJsonTextIsQtsOwn) {
    std::vector<std::pair<QString, Catalogue>> cases = {
        {QStringLiteral("awkward"), awkwardCatalogue()}, {QStringLiteral("empty"), Catalogue{}}};
    for (const char* name : {"northwind.mdb", "querytest-v2000.mdb", "index-v2000.mdb"})
        if (QFileInfo::exists(fixture(QString::fromLatin1(name))))
            cases.emplace_back(QString::fromLatin1(name),
                               readCatalogue(fixture(QString::fromLatin1(name))));
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray wire = toWire(c);
        ASSERT_TRUE(isCatalogueWire(wire));
        EXPECT_EQ(indentedJson(catalogueFromWire(wire, name)), indentedJson(c));
        // and back from the JSON form
        EXPECT_EQ(indentedJson(catalogueFromJson(toJson(c), name)), indentedJson(c));
        EXPECT_EQ(toJsonText(c).toStdString(), indentedJson(c).toStdString());
        QByteArray direct;
        wireToJsonText(wire, name,
                       [&](const char* data, std::size_t n) { direct.append(data, qsizetype(n)); });
        EXPECT_EQ(direct.toStdString(), indentedJson(c).toStdString());
    }
}

TEST(CatalogueWire, TruncatedOrAlteredFormsAreRefusedCleanly) {
    const QByteArray wire = toWire(awkwardCatalogue());
    const auto noText = [](const char*, std::size_t) {
        ADD_FAILURE() << "text from a malformed form";
    };
    for (qsizetype n = 0; n < wire.size(); ++n) {
        EXPECT_THROW(catalogueFromWire(wire.left(n), QStringLiteral("f.mdb")), AccessError) << n;
        EXPECT_THROW(wireToJsonText(wire.left(n), QStringLiteral("f.mdb"), noText), AccessError)
            << n;
    }
    EXPECT_THROW(catalogueFromWire(wire + "x", QStringLiteral("f.mdb")), AccessError);
    // A count near 2^32 must not make the reader reserve memory for it.
    for (qsizetype at = 5; at < wire.size(); ++at) {
        QByteArray bad = wire;
        bad[at] = char(0xFF);
        try {
            catalogueFromWire(bad, QStringLiteral("f.mdb"));
        } catch (const AccessError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("f.mdb: "))) << e.what();
        }
    }
}

TEST(AccessCatalogue, NorthwindAutoNumbersAndRelationships) {
    REQUIRE_FIXTURE(QStringLiteral("northwind.mdb"));
    const Catalogue c = readCatalogue(fixture(QStringLiteral("northwind.mdb")));
    QStringList autos;
    for (const Table& t : c.tables)
        for (const Field& f : t.fields)
            if (f.autoNumber && !t.isSystem() && !t.name.startsWith(QStringLiteral("MSys")))
                autos << t.name + u'.' + f.name;
    autos.sort();
    EXPECT_EQ(autos,
              (QStringList{"Categories.CategoryID", "Employees.EmployeeID", "Orders.OrderID",
                           "Products.ProductID", "Shippers.ShipperID", "Suppliers.SupplierID"}));
    QStringList relations;
    for (const Relationship& r : c.relationships)
        if (!r.table.startsWith(QStringLiteral("MSys")))
            relations << r.table + u'.' + r.fields.join(u'+') + QStringLiteral(" -> ") +
                             r.referencedTable + u'.' + r.referencedFields.join(u'+');
    relations.sort();
    EXPECT_EQ(relations, (QStringList{"Order Details.OrderID -> Orders.OrderID",
                                      "Order Details.ProductID -> Products.ProductID",
                                      "Orders.CustomerID -> Customers.CustomerID",
                                      "Orders.EmployeeID -> Employees.EmployeeID",
                                      "Orders.ShipVia -> Shippers.ShipperID",
                                      "Products.CategoryID -> Categories.CategoryID",
                                      "Products.SupplierID -> Suppliers.SupplierID"}));
}

} // namespace
