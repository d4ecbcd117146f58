// The properties Access keeps for tables and fields, between the catalogue and property blocks:
// written and read back whole; a malformed record named, the rest read.

#include "access/access_properties.h"
#include "access/jet4_properties.h"

#include <gtest/gtest.h>

using namespace zolvent::access;
using namespace zolvent::access::jet4;

namespace {

Table sampleTable() {
    Table t;
    t.name = QStringLiteral("Righe");
    t.description = QStringLiteral("Le righe degli ordini");
    t.validationRule = QStringLiteral("[Sconto]<=[Prezzo]");
    t.validationText = QStringLiteral("Sconto troppo alto");
    Field id;
    id.name = QStringLiteral("Prodotto");
    id.type = dbLong;
    id.size = 4;
    id.required = true;
    id.caption = QStringLiteral("Prodotto");
    id.description = QStringLiteral("Il prodotto venduto");
    id.lookup = Lookup{kDisplayComboBox,
                       QStringLiteral("Table/Query"),
                       QStringLiteral("SELECT Id, Nome FROM Prodotti ORDER BY Nome;"),
                       1,
                       2,
                       QStringLiteral("0;2880"),
                       true};
    Field price;
    price.name = QStringLiteral("Prezzo");
    price.type = dbCurrency;
    price.size = 8;
    price.defaultValue = QStringLiteral("0");
    price.validationRule = QStringLiteral(">=0");
    price.validationText = QStringLiteral("Un prezzo non è negativo");
    price.format = QStringLiteral("Currency");
    price.decimalPlaces = 2;
    Field code;
    code.name = QStringLiteral("Codice");
    code.type = dbText;
    code.size = 5;
    code.allowZeroLength = true;
    code.inputMask = QStringLiteral(">LLLLL");
    t.fields = {id, price, code};
    return t;
}

// The table's fields with their names only, for reading into.
Table bare(const Table& t) {
    Table out;
    out.name = t.name;
    for (const Field& f : t.fields) {
        Field g;
        g.name = f.name;
        g.type = f.type;
        g.size = f.size;
        out.fields.push_back(g);
    }
    return out;
}

void expectSameProperties(const Table& a, const Table& b) {
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.validationRule, b.validationRule);
    EXPECT_EQ(a.validationText, b.validationText);
    ASSERT_EQ(a.fields.size(), b.fields.size());
    for (std::size_t i = 0; i < a.fields.size(); ++i) {
        const Field &f = a.fields[i], &g = b.fields[i];
        SCOPED_TRACE(f.name.toStdString());
        EXPECT_EQ(f.required, g.required);
        EXPECT_EQ(f.allowZeroLength, g.allowZeroLength);
        EXPECT_EQ(f.defaultValue, g.defaultValue);
        EXPECT_EQ(f.caption, g.caption);
        EXPECT_EQ(f.description, g.description);
        EXPECT_EQ(f.validationRule, g.validationRule);
        EXPECT_EQ(f.validationText, g.validationText);
        EXPECT_EQ(f.format, g.format);
        EXPECT_EQ(f.inputMask, g.inputMask);
        EXPECT_EQ(f.decimalPlaces, g.decimalPlaces);
        EXPECT_EQ(f.lookup.displayControl, g.lookup.displayControl);
        EXPECT_EQ(f.lookup.rowSourceType, g.lookup.rowSourceType);
        EXPECT_EQ(f.lookup.rowSource, g.lookup.rowSource);
        EXPECT_EQ(f.lookup.boundColumn, g.lookup.boundColumn);
        EXPECT_EQ(f.lookup.columnCount, g.lookup.columnCount);
        EXPECT_EQ(f.lookup.columnWidths, g.lookup.columnWidths);
        EXPECT_EQ(f.lookup.limitToList, g.lookup.limitToList);
    }
}

} // namespace

TEST(AccessProperties, EveryPropertySurvivesItsBlock) {
    const Table t = sampleTable();
    const QByteArray block = writePropertyBlock(accessPropertyMaps(t));
    QStringList faults;
    const auto maps = readPropertyBlock(block, &faults);
    ASSERT_TRUE(maps.has_value());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    Table back = bare(t);
    EXPECT_EQ(readAccessProperties(*maps, back), QStringList());
    expectSameProperties(t, back);
}

TEST(AccessProperties, AValueOfAnotherTypeIsNamedAndTheRestRead) {
    Table t = sampleTable();
    std::vector<PropertyMap> maps = accessPropertyMaps(t);
    // the Caption of the first field as a Long, its DecimalPlaces of three bytes
    for (PropertyMap& m : maps)
        if (m.name == u"Prodotto")
            for (Property& p : m.properties)
                if (p.name == u"Caption")
                    p = numberProperty(QStringLiteral("Caption"), kPropertyLong, 7);
    for (PropertyMap& m : maps)
        if (m.name == u"Prezzo")
            for (Property& p : m.properties)
                if (p.name == u"DecimalPlaces")
                    p.value = QByteArray(3, '\x02');
    Table back = bare(t);
    const QStringList faults = readAccessProperties(maps, back);
    EXPECT_EQ(faults,
              (QStringList{"proprietà Caption del campo Prodotto della tabella Righe: tipo 4 non "
                           "previsto",
                           "proprietà DecimalPlaces del campo Prezzo della tabella Righe: numero "
                           "di 3 byte"}));
    t.fields[0].caption.clear();
    t.fields[1].decimalPlaces = kDecimalPlacesAuto;
    expectSameProperties(t, back);
}

TEST(AccessProperties, AMalformedRecordIsLeftOutAndTheRestRead) {
    const Table t = sampleTable();
    QByteArray block = writePropertyBlock(accessPropertyMaps(t));
    // The record of InputMask (the last of the block) names a property that does not exist.
    const qsizetype at = block.lastIndexOf(QByteArrayLiteral(">\0L\0L\0"));
    ASSERT_GT(at, 8);
    block[at - 4] = char(0x7F); // its name's number
    EXPECT_FALSE(readPropertyBlock(block).has_value()); // strict: no block
    QStringList faults;
    const auto maps = readPropertyBlock(block, &faults);
    ASSERT_TRUE(maps.has_value());
    ASSERT_EQ(faults.size(), 1);
    EXPECT_TRUE(faults[0].contains(u"mappa Codice")) << faults[0].toStdString();
    Table back = bare(t);
    EXPECT_TRUE(readAccessProperties(*maps, back).isEmpty());
    Table expected = t;
    expected.fields[2].inputMask.clear();
    expectSameProperties(expected, back);
}

TEST(AccessProperties, NoBlockCrashesTheReading) {
    const QByteArray block = writePropertyBlock(accessPropertyMaps(sampleTable()));
    for (qsizetype n = 0; n < block.size(); ++n) {
        QStringList faults;
        const auto maps = readPropertyBlock(block.left(n), &faults);
        if (maps) {
            Table t = bare(sampleTable());
            readAccessProperties(*maps, t);
        }
    }
    for (qsizetype at = 4; at < block.size(); ++at)
        for (const char v : {'\x00', '\x7F', '\xFF'}) {
            QByteArray b = block;
            b[at] = v;
            QStringList faults;
            if (const auto maps = readPropertyBlock(b, &faults)) {
                Table t = bare(sampleTable());
                readAccessProperties(*maps, t);
            }
        }
}
