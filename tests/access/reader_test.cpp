// The catalogue of the shared fixtures, read through the helper process.

#include "access/reader.h"
#include "fixtures.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

using namespace zolvent::access;
using zolvent::access::test::fixture;

namespace {

const Table* findTable(const Catalogue& c, const QString& name) {
    for (const Table& t : c.tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

const Query* findQuery(const Catalogue& c, const QString& name) {
    for (const Query& q : c.queries)
        if (q.name == name)
            return &q;
    return nullptr;
}

QStringList userTables(const Catalogue& c) {
    QStringList names;
    for (const Table& t : c.tables)
        if (!t.isSystem() && !t.name.startsWith(QStringLiteral("MSys")))
            names << t.name;
    return names;
}

} // namespace

TEST(AccessCatalogue, QuerytestGivesEveryQueryItsTypeAndTheEngineSql) {
    REQUIRE_FIXTURE("querytest-v2000.mdb");
    const Catalogue c = readCatalogue(fixture(QStringLiteral("querytest-v2000.mdb")));
    const struct {
        const char* name;
        int type;
        bool exactText; // select family: the text byte for byte
    } cases[] = {
        {"SelectQuery", dbQSelect, true},       {"CrosstabQuery", dbQCrosstab, true},
        {"DeleteQuery", dbQDelete, true},       {"UpdateQuery", dbQUpdate, true},
        {"AppendQuery", dbQAppend, true},       {"MakeTableQuery", dbQMakeTable, true},
        {"DataDefinitionQuery", dbQDDL, false}, {"PassthroughQuery", dbQSQLPassThrough, false},
        {"UnionQuery", dbQSetOperation, false},
    };
    ASSERT_EQ(c.queries.size(), std::size(cases));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Query* q = findQuery(c, QString::fromLatin1(k.name));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->type, k.type);
        QFile file(
            fixture(QStringLiteral("querytest-v2000.sql/%1.sql").arg(QString::fromLatin1(k.name))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray expected = file.readAll();
        const QByteArray actual = q->sql.toLatin1();
        if (k.exactText) {
            EXPECT_EQ(actual.toStdString(), expected.toStdString());
        } else {
            // Stored text: only the clauses are certain, not the final line break.
            EXPECT_EQ(actual.trimmed().toStdString(), expected.trimmed().toStdString());
        }
    }
}

TEST(AccessCatalogue, TablesComeInNameOrderWithSystemTablesAndFieldsInColumnOrder) {
    REQUIRE_FIXTURE("querytest-v2000.mdb");
    const Catalogue c = readCatalogue(fixture(QStringLiteral("querytest-v2000.mdb")));
    QStringList names;
    for (const Table& t : c.tables)
        names << t.name;
    EXPECT_EQ(names.join(u','), QStringLiteral("MSysAccessObjects,MSysACEs,MSysObjects,MSysQueries,"
                                               "MSysRelationships,Table1,Table2,Table3"));
    const Table* sys = findTable(c, QStringLiteral("MSysObjects"));
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->isSystem());
    EXPECT_EQ(sys->attributes, dbSystemObject);
    const Table* t1 = findTable(c, QStringLiteral("Table1"));
    ASSERT_NE(t1, nullptr);
    EXPECT_FALSE(t1->isSystem());
    ASSERT_EQ(t1->fields.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t1->fields[std::size_t(i)].name, QStringLiteral("col%1").arg(i + 1));
        EXPECT_EQ(t1->fields[std::size_t(i)].type, dbText);
        EXPECT_EQ(t1->fields[std::size_t(i)].size, 50); // characters, not bytes
    }
}

TEST(AccessCatalogue, NorthwindTablesKeysAndTypes) {
    REQUIRE_FIXTURE("northwind.mdb");
    const Catalogue c = readCatalogue(fixture(QStringLiteral("northwind.mdb")));
    EXPECT_EQ(userTables(c), QStringList({"Categories", "Customers", "Employees", "Order Details",
                                          "Orders", "Products", "Shippers", "Suppliers"}));

    const Table* details = findTable(c, QStringLiteral("Order Details"));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->primaryKey(), QStringList({"OrderID", "ProductID"}));

    const Table* customers = findTable(c, QStringLiteral("Customers"));
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(customers->primaryKey(), QStringList({"CustomerID"}));
    EXPECT_EQ(customers->fields.front().type, dbText);
    EXPECT_EQ(customers->fields.front().size, 5);

    // One field of every kind Northwind has, with DAO's type number and Size.
    const struct {
        const char* table;
        const char* field;
        int type;
        int size;
    } fields[] = {
        {"Categories", "CategoryID", dbLong, 4},     {"Categories", "Description", dbMemo, 0},
        {"Categories", "Picture", dbLongBinary, 0},  {"Order Details", "UnitPrice", dbCurrency, 8},
        {"Order Details", "Quantity", dbInteger, 2}, {"Order Details", "Discount", dbSingle, 4},
        {"Orders", "OrderDate", dbDate, 8},          {"Products", "Discontinued", dbBoolean, 1},
        {"Employees", "LastName", dbText, 20},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(std::string(f.table) + "." + f.field);
        const Table* t = findTable(c, QString::fromLatin1(f.table));
        ASSERT_NE(t, nullptr);
        const auto it = std::find_if(t->fields.begin(), t->fields.end(), [&](const Field& x) {
            return x.name == QLatin1String(f.field);
        });
        ASSERT_NE(it, t->fields.end());
        EXPECT_EQ(it->type, f.type);
        EXPECT_EQ(it->size, f.size);
    }
}

// The properties Access keeps for Northwind's tables and fields: labels, help lines, checks,
// formats and the Lookup tab, as Access shows them (and as Jackcess reads them).
TEST(AccessCatalogue, NorthwindPropertiesAsAccessKeepsThem) {
    REQUIRE_FIXTURE("northwind.mdb");
    const Catalogue c = readCatalogue(fixture(QStringLiteral("northwind.mdb")));
    EXPECT_TRUE(c.unread.isEmpty()) << c.unread.join(u'\n').toStdString();
    const Table* details = findTable(c, QStringLiteral("Order Details"));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->description,
              QStringLiteral("Details on products, quantities, and prices for each order in the "
                             "Orders table."));
    EXPECT_TRUE(details->validationRule.isEmpty());
    const auto field = [&](const QString& name) -> const Field& {
        for (const Field& f : details->fields)
            if (f.name == name)
                return f;
        throw std::runtime_error(name.toStdString());
    };
    const Field& product = field(QStringLiteral("ProductID"));
    EXPECT_EQ(product.caption, QStringLiteral("Product"));
    EXPECT_EQ(product.description, QStringLiteral("Same as Product ID in Products table."));
    EXPECT_TRUE(product.required);
    EXPECT_EQ(product.decimalPlaces, kDecimalPlacesAuto);
    EXPECT_EQ(product.lookup.displayControl, kDisplayComboBox);
    EXPECT_TRUE(product.lookup.isList());
    EXPECT_EQ(product.lookup.rowSourceType, QStringLiteral("Table/Query"));
    EXPECT_EQ(product.lookup.rowSource,
              QStringLiteral("SELECT DISTINCTROW [ProductID],[ProductName] FROM Products ORDER BY "
                             "[ProductName];"));
    EXPECT_EQ(product.lookup.boundColumn, 1);
    EXPECT_EQ(product.lookup.columnCount, 2);
    EXPECT_EQ(product.lookup.columnWidths, QStringLiteral("0"));
    EXPECT_TRUE(product.lookup.limitToList);
    const Field& price = field(QStringLiteral("UnitPrice"));
    EXPECT_EQ(price.caption, QStringLiteral("Unit Price"));
    EXPECT_EQ(price.validationRule, QStringLiteral(">=0"));
    EXPECT_EQ(price.validationText, QStringLiteral("You must enter a positive number."));
    EXPECT_EQ(price.format, QStringLiteral("$#,##0.00;($#,##0.00)"));
    EXPECT_EQ(price.defaultValue, QStringLiteral("0"));
    EXPECT_EQ(price.lookup.displayControl, 0);
    EXPECT_FALSE(price.lookup.isList());
    const Field& discount = field(QStringLiteral("Discount"));
    EXPECT_EQ(discount.format, QStringLiteral("Percent"));
    EXPECT_EQ(discount.decimalPlaces, 0);
    EXPECT_EQ(discount.validationRule, QStringLiteral("Between 0 And 1"));
    EXPECT_EQ(field(QStringLiteral("Quantity")).lookup.displayControl, kDisplayTextBox);

    const Table* customers = findTable(c, QStringLiteral("Customers"));
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(customers->fields.front().inputMask, QStringLiteral(">LLLLL"));
    EXPECT_EQ(customers->fields.front().caption, QStringLiteral("Customer ID"));
}

// Fields of later versions of Access that an Access 2000 file cannot hold are marked, for the
// writer to refuse them by name: calculated fields with their expression, extended Date/Time.
TEST(AccessCatalogue, CalculatedAndExtendedDateFieldsAreMarked) {
    REQUIRE_FIXTURE("real/jackcess-V2010_calcFieldTestV2010.accdb");
    REQUIRE_FIXTURE("real/jackcess-V2019_extDateTestV2019.accdb");
    const Catalogue calc =
        readCatalogue(fixture(QStringLiteral("real/jackcess-V2010_calcFieldTestV2010.accdb")));
    const Table* t = findTable(calc, QStringLiteral("Table1"));
    ASSERT_NE(t, nullptr);
    QStringList calculated;
    for (const Field& f : t->fields) {
        EXPECT_FALSE(f.extendedDate) << f.name.toStdString();
        if (f.calculated)
            calculated << f.name + QStringLiteral(" = ") + f.expression;
        else
            EXPECT_TRUE(f.expression.isEmpty()) << f.name.toStdString();
    }
    EXPECT_EQ(calculated.size(), 11) << calculated.join(u'\n').toStdString();
    EXPECT_TRUE(calculated.contains(QStringLiteral("LastFirst = [LastName] & \", \" & [FirstName]")))
        << calculated.join(u'\n').toStdString();
    EXPECT_TRUE(calculated.contains(QStringLiteral("MonthlySalary = [Salary]/12")));

    const Catalogue ext =
        readCatalogue(fixture(QStringLiteral("real/jackcess-V2019_extDateTestV2019.accdb")));
    const Table* e = findTable(ext, QStringLiteral("Table1"));
    ASSERT_NE(e, nullptr);
    QStringList marked;
    for (const Field& f : e->fields)
        if (f.extendedDate || f.calculated)
            marked << f.name + (f.extendedDate ? QStringLiteral(" esteso") : QString()) +
                          (f.calculated ? QStringLiteral(" = ") + f.expression : QString());
    EXPECT_EQ(marked, (QStringList{"DateExt esteso", "DateNormalCalc = [DateNormal]"}));
}

TEST(AccessCatalogue, NorthwindQueriesKeepJoinsAliasesAndOptions) {
    REQUIRE_FIXTURE("northwind.mdb");
    const Catalogue c = readCatalogue(fixture(QStringLiteral("northwind.mdb")));
    const Query* top = findQuery(c, QStringLiteral("Ten Most Expensive Products"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->sql,
              QStringLiteral(
                  "SELECT DISTINCTROW TOP 10 Products.ProductName AS TenMostExpensiveProducts, "
                  "Products.UnitPrice\r\nFROM Products\r\nORDER BY Products.UnitPrice DESC;\r\n"));

    // Nested inner joins, each in the place of its first table.
    const Query* sales = findQuery(c, QStringLiteral("Sales by Category"));
    ASSERT_NE(sales, nullptr);
    EXPECT_TRUE(sales->sql.contains(
        QStringLiteral("FROM Categories INNER JOIN (Products INNER JOIN (Orders INNER JOIN [Order "
                       "Details Extended] ON "
                       "Orders.OrderID = [Order Details Extended].OrderID) ON Products.ProductID = "
                       "[Order Details Extended].ProductID) "
                       "ON Categories.CategoryID = Products.CategoryID\r\n")));
    EXPECT_TRUE(sales->sql.contains(
        QStringLiteral("Sum([Order Details Extended].ExtendedPrice) AS ProductSales")));

    // A table alias, and a right join.
    const Query* current = findQuery(c, QStringLiteral("Current Product List"));
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->sql.contains(QStringLiteral("FROM Products AS [Product List]\r\n")));
    const Query* quarterly = findQuery(c, QStringLiteral("Quarterly Orders"));
    ASSERT_NE(quarterly, nullptr);
    EXPECT_TRUE(quarterly->sql.contains(QStringLiteral("FROM Customers RIGHT JOIN Orders ON")));

    int withJoins = 0;
    for (const Query& q : c.queries)
        if (q.sql.contains(QStringLiteral(" INNER JOIN ")))
            ++withJoins;
    EXPECT_GE(withJoins, 10);
}

TEST(AccessCatalogue, SelectQueryColumnsAsASnapshotReportsThem) {
    REQUIRE_FIXTURE("northwind.mdb");
    const Catalogue c = readCatalogue(fixture(QStringLiteral("northwind.mdb")));
    const struct {
        const char* query;
        std::vector<QueryColumn> columns;
    } cases[] = {
        // Alias of a field keeps the field's type and table; a computed column has none.
        {"Ten Most Expensive Products",
         {{"TenMostExpensiveProducts", dbText, 40, "Products"},
          {"UnitPrice", dbCurrency, 8, "Products"}}},
        {"Order Subtotals",
         {{"OrderID", dbLong, 4, "Order Details"}, {"Subtotal", dbCurrency, 8, ""}}},
        // Through another query the source table is the base table; Format gives text.
        {"Sales by Year",
         {{"ShippedDate", dbDate, 8, "Orders"},
          {"OrderID", dbLong, 4, "Orders"},
          {"Subtotal", dbCurrency, 8, ""},
          {"Year", dbText, 255, ""}}},
        // A table alias resolves to its table.
        {"Current Product List",
         {{"ProductID", dbLong, 4, "Products"}, {"ProductName", dbText, 40, "Products"}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.query);
        const Query* q = findQuery(c, QString::fromLatin1(k.query));
        ASSERT_NE(q, nullptr);
        ASSERT_EQ(q->columns.size(), k.columns.size());
        for (std::size_t i = 0; i < k.columns.size(); ++i) {
            EXPECT_EQ(q->columns[i].name, k.columns[i].name);
            EXPECT_EQ(q->columns[i].type, k.columns[i].type);
            EXPECT_EQ(q->columns[i].size, k.columns[i].size);
            EXPECT_EQ(q->columns[i].sourceTable, k.columns[i].sourceTable);
        }
    }

    // "Table.*" expands to the table's fields; two fields of one name are told apart.
    const Query* alpha = findQuery(c, QStringLiteral("Alphabetical List of Products"));
    ASSERT_NE(alpha, nullptr);
    ASSERT_EQ(alpha->columns.size(), 11u);
    EXPECT_EQ(alpha->columns.front().name, QStringLiteral("ProductID"));
    EXPECT_EQ(alpha->columns.back().name, QStringLiteral("CategoryName"));
    const Query* invoices = findQuery(c, QStringLiteral("Invoices"));
    ASSERT_NE(invoices, nullptr);
    const bool qualified =
        std::any_of(invoices->columns.begin(), invoices->columns.end(), [](const QueryColumn& col) {
            return col.name == u"Customers.CompanyName" && col.sourceTable == u"Customers";
        });
    EXPECT_TRUE(qualified);

    // A union has the columns of its first SELECT.
    const Query* cities = findQuery(c, QStringLiteral("Customers and Suppliers by City"));
    ASSERT_NE(cities, nullptr);
    ASSERT_EQ(cities->columns.size(), 4u);
    EXPECT_EQ(cities->columns[0].name, QStringLiteral("City"));
    EXPECT_EQ(cities->columns[0].sourceTable, QStringLiteral("Customers"));
    EXPECT_EQ(cities->columns[3].name, QStringLiteral("Relationship"));
    EXPECT_EQ(cities->columns[3].type, dbText);

    // Action queries do not open as snapshots: no columns.
    const Catalogue q = readCatalogue(fixture(QStringLiteral("querytest-v2000.mdb")));
    for (const Query& query : q.queries) {
        if (query.type != dbQSelect && query.type != dbQSetOperation) {
            EXPECT_TRUE(query.columns.empty()) << qPrintable(query.name);
        }
    }
}

TEST(AccessCatalogue, DecimalEmptyAndGuidDatabases) {
    REQUIRE_FIXTURE("numeric-v2000.mdb");
    const Catalogue numeric = readCatalogue(fixture(QStringLiteral("numeric-v2000.mdb")));
    bool decimal = false;
    for (const Table& t : numeric.tables)
        for (const Field& f : t.fields)
            if (f.type == dbDecimal) {
                decimal = true;
                EXPECT_EQ(f.size, 16);
            }
    EXPECT_TRUE(decimal);

    const Catalogue empty = readCatalogue(fixture(QStringLiteral("empty-v2000.mdb")));
    EXPECT_TRUE(userTables(empty).isEmpty());
    EXPECT_FALSE(empty.tables.empty()); // its system tables
    EXPECT_TRUE(empty.queries.empty());

    const Catalogue mixed = readCatalogue(fixture(QStringLiteral("mixed-v2000.mdb")));
    bool guid = false, byte = false;
    for (const Table& t : mixed.tables)
        for (const Field& f : t.fields) {
            guid = guid || (f.type == dbGUID && f.size == 16);
            byte = byte || (f.type == dbByte && f.size == 1);
        }
    EXPECT_TRUE(guid);
    EXPECT_TRUE(byte);
}

TEST(AccessAdo, SchemaRowsetAndSelectStarFields) {
    REQUIRE_FIXTURE("northwind.mdb");
    const Catalogue c = readCatalogue(fixture(QStringLiteral("northwind.mdb")));
    const auto rows = adoTables(c);
    QStringList tables;
    for (const auto& r : rows) {
        if (r.tableType == u"TABLE")
            tables << r.tableName;
        if (r.tableName == u"MSysObjects") {
            EXPECT_EQ(r.tableType, QStringLiteral("SYSTEM TABLE"));
        }
        if (r.tableName == u"Invoices") {
            EXPECT_EQ(r.tableType, QStringLiteral("VIEW"));
        }
    }
    EXPECT_EQ(tables, userTables(c));

    const Table* categories = findTable(c, QStringLiteral("Categories"));
    ASSERT_NE(categories, nullptr);
    const auto fields = adoFields(*categories);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].type, adInteger);
    EXPECT_EQ(fields[1].type, adVarWChar);
    EXPECT_EQ(fields[1].definedSize, 15);
    EXPECT_EQ(fields[2].type, adLongVarWChar);
    EXPECT_EQ(fields[3].type, adLongVarBinary);

    // Type and defined size of a field of size 10 of each type (an unknown one as text).
    const struct {
        int dao;
        int ado;
        qint64 size;
    } map[] = {{dbBoolean, 11, 2},          {dbByte, 17, 1},     {dbInteger, 2, 2},
               {dbLong, 3, 4},              {dbCurrency, 6, 8},  {dbSingle, 4, 4},
               {dbDouble, 5, 8},            {dbDate, 7, 8},      {dbText, 202, 10},
               {dbMemo, 203, 536870910},    {dbLongBinary, 205, 1073741823},
               {dbBinary, 204, 10},         {dbGUID, 72, 16},    {dbDecimal, 131, 19},
               {dbBigInt, 20, 8},           {99, 202, 10}};
    for (const auto& m : map) {
        const AdoField a = adoField(Field{QStringLiteral("x"), m.dao, 10});
        EXPECT_EQ(a.type, m.ado) << m.dao;
        EXPECT_EQ(a.definedSize, m.size) << m.dao;
    }
}
