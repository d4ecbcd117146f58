// Round trips of the Jet 4 writer: every file written is read back through libmdb, the mdbtools
// command-line readers and the independent mdb-reader package (Node.js).

#include "access/jet4_queries.h"
#include "access/jet4_sort.h"
#include "access/jet4_values.h"
#include "access/reader.h"
#include "access/type_words.h"
#include "access/writer.h"
#include "../support/process_run.h"
#include "libmdb_read.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>
#include <map>

using namespace zolvent::access;
using zolvent::access::testing::readWithLibmdb;

namespace {

using zolvent::tests::ProcessRun;
using zolvent::tests::runProcess;

// mdb-reader checks need node on the PATH and the mdb-reader package in node_modules beside the
// ZOLVENT_MDB_DUMP script; tests skip or leave out those checks otherwise.
bool haveMdbReader() {
    return !QStandardPaths::findExecutable("node").isEmpty() &&
           QFileInfo::exists(QFileInfo(ZOLVENT_MDB_DUMP).absolutePath() + "/node_modules/mdb-reader");
}

// The user tables of a file as mdb-reader sees them.
QJsonArray readWithMdbReader(const QString& path) {
    // The exit code is checked with EXPECT, not ASSERT, so a failed run still returns; its output
    // then parses as no document and the caller gets an empty array.
    const ProcessRun r = runProcess("node", {ZOLVENT_MDB_DUMP, path});
    EXPECT_EQ(r.exitCode, 0) << r.report();
    return QJsonDocument::fromJson(r.out).object().value("tables").toArray();
}

// Finds a dumped table by name; an unknown name gives an empty object, whose "rows" then reads as
// an empty array.
QJsonObject tableNamed(const QJsonArray& tables, const QString& name) {
    for (const QJsonValue& t : tables)
        if (t.toObject().value("name").toString() == name)
            return t.toObject();
    return {};
}

// Shorthand for a Field; a size of 0 leaves the size to the writer.
Field field(const QString& name, int type, int size = 0) { return Field{name, type, size}; }

// A table with a field of every type the writer supports, a Long primary key, and rows that
// exercise nulls, Unicode, compressed and uncompressed text, and long values of every size.
struct AllTypes {
    // One table, "Tutti i tipi", with thirteen fields in the order the tests index by position.
    Catalogue catalogue;
    // One TableData for that table, each row's values in the catalogue's field order.
    std::vector<TableData> data;
    // Every value depends only on the row index i, so two instances built with the same count hold
    // the same rows.
    AllTypes(int rows) {
        Table t;
        t.name = "Tutti i tipi";
        t.fields = {field("Id", dbLong, 4),          field("Testo", dbText, 80),     field("Memo", dbMemo),
                    field("SiNo", dbBoolean, 1),     field("Byte", dbByte, 1),       field("Intero", dbInteger, 2),
                    field("Valuta", dbCurrency, 8),  field("Singolo", dbSingle, 4),  field("Doppio", dbDouble, 8),
                    field("Data", dbDate, 8),        field("Oggetto", dbLongBinary), field("Guid", dbGUID, 16),
                    field("Decimale", dbDecimal, 17)};
        t.indexes = {Index{"PrimaryKey", true, true, {"Id"}}};
        catalogue.tables.push_back(t);
        TableData d{t.name, {}};
        for (int i = 0; i < rows; ++i) {
            // Every fifth row (i = 4, 9, 14, ...) leaves the nullable fields empty; Id and SiNo
            // are never null, and Oggetto follows its own cycle.
            const bool nulls = i % 5 == 4;
            QVariant memo;
            // Memo takes three forms by i % 3: null for 0, a short string for 1, and for 2 the
            // 11-character "Città €uro " repeated 30 + 40i times, so i = 2 gives 1210 characters
            // and i = 59 gives 26290.
            if (i % 3 == 1)
                memo = QString("breve %1").arg(i); // stays in the row
            else if (i % 3 == 2)
                memo = QString("Città €uro ").repeated(30 + i * 40); // one page, or a chain of pages
            QVariant ole;
            // Only rows with i % 4 == 1 get an OLE value, 5 + 700i copies of one letter: i = 1
            // gives 705 bytes of 'b', i = 57 gives 39905 bytes.
            if (i % 4 == 1)
                ole = QByteArray(5 + i * 700, static_cast<char>('a' + i % 26));
            // Id is (i * 7919) % 100003 - 50000, so keys fall on both sides of zero: i = 0 gives
            // -50000, i = 1 gives -42081. Text alternates by parity between Greek and Japanese
            // letters and a string with an accent and quotes; the Guid carries 0x10000000 + i as
            // eight hex digits in its first group; Decimale is given as a string.
            d.rows.push_back({(i * 7919) % 100003 - 50000,
                              nulls ? QVariant() : QVariant(i % 2 ? QString("Ελληνικά %1 日本").arg(i) : QString("Cliente è \"%1\"").arg(i)),
                              nulls ? QVariant() : memo,
                              i % 2 == 0,
                              nulls ? QVariant() : QVariant(i % 256),
                              nulls ? QVariant() : QVariant(-i * 3),
                              nulls ? QVariant() : QVariant(1234.5 + i),
                              nulls ? QVariant() : QVariant(0.5 * i),
                              nulls ? QVariant() : QVariant(-1.0 / (i + 1)),
                              nulls ? QVariant() : QVariant(QDateTime(QDate(1999 + i % 30, 1 + i % 12, 1 + i % 28), QTime(i % 24, 30, 15))),
                              ole,
                              nulls ? QVariant() : QVariant(QUuid(QString("{%1-1234-5678-9abc-def012345678}").arg(0x10000000 + i, 8, 16, QChar('0')))),
                              nulls ? QVariant() : QVariant(QString::number(i * 1000 - 7))});
        }
        data.push_back(d);
    }
};

// Each test gets its own temporary directory, removed with the fixture; path() names a file inside
// it.
class WriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// The same 60 rows are checked through libmdb first, then through the mdb-tables, mdb-schema and
// mdb-export commands.
TEST_F(WriterTest, AllTypesReadBackThroughLibmdbAndMdbtoolsCommands) {
    const AllTypes all(60);
    const QString file = path("tipi.mdb");
    writeDatabase(file, all.catalogue, all.data);

    const auto db = readWithLibmdb(file);
    ASSERT_EQ(db.tables.size(), 1u);
    const auto& t = db.tables[0];
    EXPECT_EQ(t.name, "Tutti i tipi");
    EXPECT_EQ(t.rowCount, 60);
    // Thirteen fields, as many as AllTypes defines.
    ASSERT_EQ(t.fields.size(), 13u);
    // libmdb column type codes and sizes as the file records them.
    const std::vector<std::pair<int, int>> expected = {{4, 4}, {10, 160}, {12, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 8},
                                                       {6, 4}, {7, 8},    {8, 8},  {11, 0}, {15, 16}, {16, 17}};
    // The expected pairs line up with the AllTypes fields by position; Text(80) is recorded as
    // 160, two bytes per character, while the Boolean, Memo and OLE fields record 0.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(t.fields[i].name, all.catalogue.tables[0].fields[i].name);
        EXPECT_EQ(t.fields[i].type, expected[i].first) << t.fields[i].name.toStdString();
        EXPECT_EQ(t.fields[i].size, expected[i].second) << t.fields[i].name.toStdString();
    }
    EXPECT_EQ(t.primaryKey, QStringList{"Id"});
    ASSERT_EQ(t.rows.size(), 60u);
    // Only some fields are compared as text here: libmdb gives nulls as "<null>", booleans as "1"
    // or "0", dates as yyyy-MM-dd HH:mm:ss and OLE data as lowercase hex.
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const auto& src = all.data[0].rows[r];
        const QStringList& got = t.rows[r];
        EXPECT_EQ(got[0].toInt(), src[0].toInt());
        EXPECT_EQ(got[1], src[1].isNull() ? "<null>" : src[1].toString()) << r;
        EXPECT_EQ(got[2], src[2].isNull() ? "<null>" : src[2].toString()) << r;
        EXPECT_EQ(got[3], src[3].toBool() ? "1" : "0") << r;
        EXPECT_EQ(got[9], src[9].isNull() ? "<null>" : src[9].toDateTime().toString("yyyy-MM-dd HH:mm:ss")) << r;
        EXPECT_EQ(got[10], src[10].isNull() ? "<null>" : QString::fromLatin1(src[10].toByteArray().toHex())) << r;
    }

    // mdb-tables -1 prints one name per line; the only user table must be listed alone.
    const ProcessRun tables = runProcess("mdb-tables", {"-1", file});
    EXPECT_EQ(tables.exitCode, 0) << tables.report();
    EXPECT_EQ(tables.out.trimmed(), "Tutti i tipi");
    const ProcessRun schema = runProcess("mdb-schema", {file});
    EXPECT_EQ(schema.exitCode, 0) << schema.report();
    // mdb-schema must show the Text size in characters and the Decimal field as "Numeric (18, 0)".
    EXPECT_TRUE(schema.out.contains("[Testo]\t\t\tText (80)")) << schema.out.toStdString();
    EXPECT_TRUE(schema.out.contains("[Decimale]\t\t\tNumeric (18, 0)"));
    const ProcessRun csv = runProcess("mdb-export", {file, "Tutti i tipi"});
    EXPECT_EQ(csv.exitCode, 0) << csv.report();
    // mdb-export prints a header line and then one line per row: 1 + 60 = 61 newlines.
    EXPECT_EQ(csv.out.count('\n'), 61);
}

TEST_F(WriterTest, AllTypesReadBackThroughMdbReader) {
    // Skips rather than fails when node or the package is missing.
    if (!haveMdbReader())
        GTEST_SKIP() << "node or the mdb-reader package is missing: run scripts/install-deps.sh";
    const AllTypes all(60);
    const QString file = path("tipi.mdb");
    writeDatabase(file, all.catalogue, all.data);
    const QJsonArray tables = readWithMdbReader(file);
    ASSERT_EQ(tables.size(), 1);
    const QJsonObject t = tables[0].toObject();
    // mdb-reader's type names for the thirteen fields, in field order.
    const QStringList types = {"long", "text", "memo", "boolean", "byte", "integer", "currency",
                               "float", "double", "datetime", "ole", "repid", "numeric"};
    const QJsonArray cols = t["columns"].toArray();
    ASSERT_EQ(cols.size(), types.size());
    for (int i = 0; i < cols.size(); ++i)
        EXPECT_EQ(cols[i].toObject()["type"].toString(), types[i]);
    const QJsonArray rows = t["rows"].toArray();
    ASSERT_EQ(rows.size(), 60);
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonObject row = rows[r].toObject();
        const auto& src = all.data[0].rows[static_cast<std::size_t>(r)];
        // A null source value must arrive as JSON null, any other as its string form.
        auto text = [&](int i) { return src[static_cast<std::size_t>(i)].isNull() ? QJsonValue() : QJsonValue(src[static_cast<std::size_t>(i)].toString()); };
        EXPECT_EQ(row["Id"].toInt(), src[0].toInt());
        EXPECT_EQ(row["Testo"], text(1)) << r;
        EXPECT_EQ(row["Memo"], text(2)) << r;
        EXPECT_EQ(row["SiNo"].toBool(), src[3].toBool());
        // Rows with nulls (i % 5 == 4) end their checks here; their later fields are not compared.
        if (src[4].isNull()) {
            EXPECT_TRUE(row["Byte"].isNull());
            continue;
        }
        EXPECT_EQ(row["Byte"].toInt(), src[4].toInt());
        EXPECT_EQ(row["Intero"].toInt(), src[5].toInt());
        // mdb-reader gives Currency as a string; compared as a double, 1234.5 + i must come back
        // exactly.
        EXPECT_EQ(row["Valuta"].toString().toDouble(), src[6].toDouble());
        EXPECT_FLOAT_EQ(static_cast<float>(row["Singolo"].toDouble()), src[7].toFloat());
        EXPECT_DOUBLE_EQ(row["Doppio"].toDouble(), src[8].toDouble());
        // Dates come back as ISO text with milliseconds, so the source is formatted the same way.
        EXPECT_EQ(row["Data"].toString(), src[9].toDateTime().toString("yyyy-MM-ddTHH:mm:ss.zzzZ"));
        EXPECT_EQ(row["Oggetto"], src[10].isNull() ? QJsonValue() : QJsonValue(QString::fromLatin1(src[10].toByteArray().toHex())));
        // mdb-reader gives GUIDs without braces.
        EXPECT_EQ(row["Guid"].toString(), src[11].toUuid().toString(QUuid::WithoutBraces));
        EXPECT_EQ(row["Decimale"].toString(), src[12].toString());
    }
}

// Seven table names with spaces, quotes, an ampersand and parentheses, a leading #, semicolons and
// Greek letters, each also embedded in a field name.
TEST_F(WriterTest, HostileNamesSurviveTheRoundTrip) {
    const QStringList names = {"Tabella con spazi", "L'apostrofo", "Virgolette \"doppie\"", "Città & Co (1)", "#Cancelletto",
                               "Nome;con;punti e virgola", "Ελληνικά"};
    Catalogue c;
    for (const QString& n : names) {
        Table t;
        t.name = n;
        // Each table has a Text field whose name embeds the table's name, and a Long key "N°"
        // whose name has a non-ASCII character.
        t.fields = {field("Campo " + n, dbText, 40), field("N°", dbLong, 4)};
        t.indexes = {Index{"PrimaryKey", true, true, {"N°"}}};
        c.tables.push_back(t);
    }
    std::vector<TableData> data;
    for (const QString& n : names)
        data.push_back({n, {{n, 1}, {QVariant(), 2}}});
    const QString file = path("nomi.mdb");
    writeDatabase(file, c, data);
    const auto db = readWithLibmdb(file);
    // libmdb must list the tables in the order written, and each table's first row must hold the
    // table's own name.
    ASSERT_EQ(db.tables.size(), static_cast<std::size_t>(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(db.tables[static_cast<std::size_t>(i)].name, names[i]);
        EXPECT_EQ(db.tables[static_cast<std::size_t>(i)].fields[0].name, "Campo " + names[i]);
        EXPECT_EQ(db.tables[static_cast<std::size_t>(i)].primaryKey, QStringList{"N°"});
        EXPECT_EQ(db.tables[static_cast<std::size_t>(i)].rows[0][0], names[i]);
    }
    if (haveMdbReader()) {
        const QJsonArray tables = readWithMdbReader(file);
        // mdb-reader's tables are matched by position as well.
        ASSERT_EQ(tables.size(), names.size());
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(tables[i].toObject()["rows"].toArray()[0].toObject()["Campo " + names[i]].toString(), names[i]);
    }
}

// Each case must throw WriterError with the named object in double quotes in its message, and must
// leave no file behind.
TEST_F(WriterTest, RefusedCataloguesNameTheObjectAndLeaveNoFile) {
    struct Case {
        const char* what;
        Catalogue catalogue;
        std::vector<TableData> data;
        const char* named;
    };
    auto table = [](const QString& name, std::vector<Field> fields, std::vector<Index> indexes = {}) {
        Table t;
        t.name = name;
        t.fields = std::move(fields);
        t.indexes = std::move(indexes);
        return t;
    };
    std::vector<Case> cases;
    // Square brackets in a table name are refused.
    cases.push_back({"bracket in a table name", {{table("A[1]", {field("x", dbLong, 4)})}, {}}, {}, "A[1]"});
    cases.push_back({"dot in a field name", {{table("Buona", {field("a.b", dbLong, 4)})}, {}}, {}, "Buona"});
    // "T" and "t" differ only in case and the second is reported, so table names clash regardless
    // of case.
    cases.push_back({"same table twice", {{table("T", {field("x", dbLong, 4)}), table("t", {field("x", dbLong, 4)})}, {}}, {}, "t"});
    // "quattro" has seven characters against a Text(3) field.
    cases.push_back({"text too long for its field", {{table("Corta", {field("x", dbText, 3)})}, {}}, {{"Corta", {{"quattro"}}}}, "Corta"});
    // Two rows with Id 1 under a unique primary key.
    cases.push_back({"duplicate primary key", {{table("Chiavi", {field("Id", dbLong, 4)}, {Index{"PrimaryKey", true, true, {"Id"}}})}, {}},
                     {{"Chiavi", {{1}, {1}}}}, "Chiavi"});
    cases.push_back({"not a number", {{table("Numeri", {field("n", dbLong, 4)})}, {}}, {{"Numeri", {{"dodici"}}}}, "Numeri"});
    // The key names field "b", which the table does not have.
    cases.push_back({"key on a missing field", {{table("K", {field("a", dbLong, 4)}, {Index{"PrimaryKey", true, true, {"b"}}})}, {}}, {}, "K"});
    // Query "q" clashes with table "Q": queries and tables share one name space, case aside.
    cases.push_back({"query named like a table", {{table("Q", {field("a", dbLong, 4)})}, {Query{"q", dbQSelect, "SELECT a FROM Q;", {}}}}, {}, "q"});
    // A BigInt field is refused, naming its table.
    cases.push_back({"unsupported type", {{table("Grande", {field("n", dbBigInt, 8)})}, {}}, {}, "Grande"});
    Table linked = table("Collegata", {field("x", dbLong, 4)});
    // A table marked with dbAttachedTable is refused.
    linked.attributes = dbAttachedTable;
    cases.push_back({"linked table", {{linked}, {}}, {}, "Collegata"});
    // Fields of later versions of Access: refused, naming table and field, never plain fields.
    Field total = field("Totale", dbCurrency, 8);
    // The same calculated field is used twice: once the message must name the field, once its
    // table.
    total.calculated = true;
    total.expression = "[Prezzo]*[Pezzi]";
    cases.push_back({"calculated field", {{table("Righe", {field("Prezzo", dbCurrency, 8), total})}, {}}, {}, "Totale"});
    cases.push_back({"calculated field, its table", {{table("Righe", {total})}, {}}, {}, "Righe"});
    Field when = field("Quando", dbDate, 8);
    // The same pair of checks for an extended Date/Time field.
    when.extendedDate = true;
    cases.push_back({"extended Date/Time field", {{table("Eventi", {when})}, {}}, {}, "Quando"});
    cases.push_back({"extended Date/Time field, its table", {{table("Eventi", {when})}, {}}, {}, "Eventi"});
    // Rows for a table absent from the catalogue are refused, naming the absent table.
    cases.push_back({"rows for a missing table", {{table("Presente", {field("x", dbLong, 4)})}, {}}, {{"Assente", {{1}}}}, "Assente"});

    for (const Case& c : cases) {
        const QString file = path("rifiutato.mdb");
        // The file is removed before each case, so a file left by an earlier case cannot count
        // against this one.
        QFile::remove(file);
        try {
            writeDatabase(file, c.catalogue, c.data);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const WriterError& e) {
            EXPECT_TRUE(e.message().contains(QString("\"%1\"").arg(c.named))) << c.what << ": " << e.what();
        }
        EXPECT_FALSE(QFile::exists(file)) << c.what;
    }
    // No other file, such as a temporary one, may remain in the directory either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0) << "temporary files left behind";
}

// A failed write must leave an existing file as it was; a successful one replaces it.
TEST_F(WriterTest, ExistingFileIsReplacedOnlyByACompleteOne) {
    const QString file = path("esistente.mdb");
    Catalogue good;
    Table t;
    t.name = "Prima";
    t.fields = {field("x", dbLong, 4)};
    good.tables.push_back(t);
    // Called without rows, writeDatabase writes only the catalogue.
    writeDatabase(file, good);
    // The first file's bytes, kept to show that the failed write below leaves them untouched.
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    Catalogue bad = good;
    // A field with an empty name makes the catalogue invalid.
    bad.tables[0].fields.push_back(field("", dbLong, 4));
    EXPECT_THROW(writeDatabase(file, bad), WriterError);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The existing file must be byte for byte as it was before the failed write.
    EXPECT_EQ(f.readAll(), before);
    f.close();

    Catalogue second;
    t.name = "Seconda";
    second.tables.push_back(t);
    // A valid catalogue does replace the file; its only table is now "Seconda".
    writeDatabase(file, second);
    EXPECT_EQ(readWithLibmdb(file).tables.at(0).name, "Seconda");
    // The directory holds just the target, with no temporary files left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"esistente.mdb"});

    // A missing parent directory is an error.
    EXPECT_THROW(writeDatabase(path("manca/x.mdb"), good), WriterError);
}

TEST_F(WriterTest, LargeTablesSpreadOverManyPagesAndIndexLevels) {
    // Enough rows for several index levels and a reference usage map; a composite text key.
    Catalogue c;
    Table t;
    t.name = "Righe";
    t.fields = {field("IdFattura", dbLong, 4), field("Riga", dbLong, 4), field("Descrizione", dbText, 100), field("Importo", dbCurrency, 8)};
    t.indexes = {Index{"PrimaryKey", true, true, {"IdFattura", "Riga"}}};
    c.tables.push_back(t);
    TableData d{"Righe", {}};
    const int n = 30000;
    for (int i = 0; i < n; ++i)
        d.rows.push_back({i / 10, i % 10, QString("Articolo numero %1 con una descrizione lunga abbastanza").arg(i), i * 0.25});
    const QString file = path("grande.mdb");
    writeDatabase(file, c, {d});
    const auto db = readWithLibmdb(file);
    ASSERT_EQ(db.tables.size(), 1u);
    // The row count recorded for the table and the rows actually read must both be n.
    EXPECT_EQ(db.tables[0].rowCount, n);
    ASSERT_EQ(db.tables[0].rows.size(), static_cast<std::size_t>(n));
    // The last row written is read last, with its full description.
    EXPECT_EQ(db.tables[0].rows.back()[2], QString("Articolo numero %1 con una descrizione lunga abbastanza").arg(n - 1));
    EXPECT_EQ(db.tables[0].primaryKey, (QStringList{"IdFattura", "Riga"}));
    if (haveMdbReader()) {
        const QJsonArray tables = readWithMdbReader(file);
        EXPECT_EQ(tableNamed(tables, "Righe")["rows"].toArray().size(), n);
    }
}

TEST_F(WriterTest, ManyTablesAndTableDefinitionsLongerThanAPage) {
    Catalogue c;
    for (int i = 0; i < 300; ++i) {
        Table t;
        t.name = QString("Tabella %1").arg(i);
        // Table 0 has 200 fields, enough for its definition to run past one page; the other 299
        // tables have 30.
        const int fields = i == 0 ? 200 : 30;
        // Every third field (f % 3 == 0) is Long, the rest Text(20); field 0 is therefore always
        // Long.
        for (int f = 0; f < fields; ++f)
            t.fields.push_back(field(QString("Campo numero %1 della tabella").arg(f), f % 3 == 0 ? dbLong : dbText, 20));
        // Each table is keyed on its first field.
        t.indexes = {Index{"PrimaryKey", true, true, {t.fields[0].name}}};
        c.tables.push_back(t);
    }
    std::vector<TableData> data{{"Tabella 0", {}}};
    std::vector<QVariant> row;
    // The one row of table 0 follows the same pattern: field 0 holds 0, and field 199 (199 % 3 ==
    // 1) holds "v199".
    for (int f = 0; f < 200; ++f)
        row.push_back(f % 3 == 0 ? QVariant(f) : QVariant(QString("v%1").arg(f)));
    data[0].rows.push_back(row);
    const QString file = path("tante.mdb");
    writeDatabase(file, c, data);
    const auto db = readWithLibmdb(file);
    ASSERT_EQ(db.tables.size(), 300u);
    EXPECT_EQ(db.tables[0].fields.size(), 200u);
    EXPECT_EQ(db.tables[0].fields[199].name, "Campo numero 199 della tabella");
    // The last field of the long definition reads back with its value.
    EXPECT_EQ(db.tables[0].rows.at(0).at(199), "v199");
    EXPECT_EQ(db.tables[299].name, "Tabella 299");
    if (haveMdbReader()) {
        const QJsonArray tables = readWithMdbReader(file);
        ASSERT_EQ(tables.size(), 300);
        EXPECT_EQ(tables[0].toObject()["columns"].toArray().size(), 200);
    }
}

// The catalogue of every fixture, rebuilt by the writer, reads back with the same tables,
// fields, types, sizes and primary keys.
TEST_F(WriterTest, FixtureCataloguesRebuildIdentically) {
    const QDir fixtures(ZOLVENT_FIXTURES_DIR);
    if (!fixtures.exists())
        GTEST_SKIP() << "Access fixtures not found in " << ZOLVENT_FIXTURES_DIR;
    // libmdb type codes to DAO numbers (Decimal differs).
    auto dao = [](int libmdbType) { return libmdbType == 16 ? int(dbDecimal) : libmdbType; };
    // Each fixture's catalogue is rebuilt from what libmdb reads, written anew, and the copy is
    // read back and compared with the source.
    for (const QString& name : fixtures.entryList({"*.mdb"}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        const auto source = readWithLibmdb(fixtures.filePath(name), false);
        Catalogue c;
        for (const auto& st : source.tables) {
            Table t;
            t.name = st.name;
            // libmdb type 16 becomes dbDecimal and other codes pass through as DAO numbers; Text
            // sizes are halved because libmdb gives bytes, two per character.
            for (const Field& f : st.fields)
                t.fields.push_back(field(f.name, dao(f.type), f.type == dbText ? f.size / 2 : f.size));
            // Only a primary key is carried over; tables without one get no index.
            if (!st.primaryKey.isEmpty())
                t.indexes.push_back(Index{"PrimaryKey", true, true, st.primaryKey});
            c.tables.push_back(t);
        }
        // Saved queries with their kind and the text their stored rows give.
        const auto sourceSql = zolvent::access::testing::storedQuerySql(fixtures.filePath(name));
        // The query kind is the upper four bits of the source flags; a query with no stored text
        // gets an empty one.
        for (const auto& q : source.queryEntries)
            c.queries.push_back(Query{q.name, q.flags & 0xF0, sourceSql.count(q.objectId) ? sourceSql.at(q.objectId) : QString(), {}});
        const QString file = path(name);
        writeDatabase(file, c);
        const auto copy = readWithLibmdb(file, false);
        const auto copySql = zolvent::access::testing::storedQuerySql(file);
        // Queries must keep their names and order, and the copy's flags must equal the source
        // flags with only those upper bits kept.
        ASSERT_EQ(copy.queryEntries.size(), source.queryEntries.size());
        for (std::size_t i = 0; i < copy.queryEntries.size(); ++i) {
            EXPECT_EQ(copy.queryEntries[i].name, source.queryEntries[i].name);
            EXPECT_EQ(copy.queryEntries[i].flags, source.queryEntries[i].flags & 0xF0);
            // Texts are looked up through each file's own object ids, which may differ between
            // source and copy.
            EXPECT_EQ(copySql.at(copy.queryEntries[i].objectId).toStdString(), sourceSql.at(source.queryEntries[i].objectId).toStdString())
                << copy.queryEntries[i].name.toStdString();
        }
        ASSERT_EQ(copy.tables.size(), source.tables.size());
        for (std::size_t i = 0; i < copy.tables.size(); ++i) {
            EXPECT_EQ(copy.tables[i].name, source.tables[i].name);
            EXPECT_EQ(copy.tables[i].primaryKey, source.tables[i].primaryKey);
            ASSERT_EQ(copy.tables[i].fields.size(), source.tables[i].fields.size());
            for (std::size_t f = 0; f < copy.tables[i].fields.size(); ++f) {
                EXPECT_EQ(copy.tables[i].fields[f].name, source.tables[i].fields[f].name);
                EXPECT_EQ(copy.tables[i].fields[f].type, source.tables[i].fields[f].type);
                // The sizes of codes 1, 11 and 12, which the all-types test gives to the Boolean,
                // OLE and Memo fields, are not compared.
                if (source.tables[i].fields[f].type != 1 && source.tables[i].fields[f].type != 11 && source.tables[i].fields[f].type != 12)
                    EXPECT_EQ(copy.tables[i].fields[f].size, source.tables[i].fields[f].size) << copy.tables[i].fields[f].name.toStdString();
            }
        }
        // mdb-reader must see as many user tables as were written.
        if (haveMdbReader())
            EXPECT_EQ(readWithMdbReader(file).size(), static_cast<int>(c.tables.size()));
    }
}

} // namespace

namespace {

// Saved queries: the SQL text is parsed into MSysQueries rows; those rows, read back through
// libmdb, give the same text again.
class QueryStorageTest : public WriterTest {
protected:
    // Three tables that the query texts refer to; none has a key or rows.
    Catalogue base() const {
        Catalogue c;
        auto table = [](const QString& name, std::vector<Field> fields) {
            Table t;
            t.name = name;
            t.fields = std::move(fields);
            return t;
        };
        c.tables = {table("Clienti", {field("IdCliente", dbLong, 4), field("Nome", dbText, 50), field("Città", dbText, 30)}),
                    table("Fatture", {field("IdFattura", dbLong, 4), field("IdCliente", dbLong, 4), field("Data", dbDate, 8)}),
                    table("Righe fattura", {field("IdFattura", dbLong, 4), field("Riga", dbLong, 4), field("Importo", dbCurrency, 8)})};
        return c;
    }
    // The SQL the stored rows of `name` give back.
    QString storedSql(const QString& file, int objectIndex) {
        // Each line holds ObjectId|Attribute|Name1|Name2|Expression|Flag, with "<null>" for a null
        // column.
        const QStringList lines = zolvent::access::testing::msysQueriesRows(file);
        // Rows of one query share the ObjectId; queries get ids in catalogue order.
        QMap<QString, std::vector<QueryRow>> byId;
        // Ids are collected as first seen and then sorted by number, so "9" comes before "10"
        // where a string sort would put it after.
        QStringList order;
        for (const QString& line : lines) {
            const QStringList f = line.split(u'|');
            QueryRow r;
            r.attribute = f[1].toInt();
            auto val = [](const QString& s) { return s == "<null>" ? QString() : s; };
            r.name1 = val(f[2]);
            r.name2 = val(f[3]);
            r.expression = val(f[4]);
            if (f[5] != "<null>")
                r.flag = f[5].toInt();
            if (!order.contains(f[0]))
                order << f[0];
            byId[f[0]].push_back(r);
        }
        std::sort(order.begin(), order.end(), [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
        // An index past the last query yields an empty id and so an empty list of rows.
        return QueryDefinition::fromRows(byId[order.value(objectIndex)]).sql();
    }
};

// Seventeen texts covering each stored kind, with joins, aggregates, parameters and quoted
// punctuation.
TEST_F(QueryStorageTest, SelectFamilyTextsComeBackFromTheirRows) {
    struct Case {
        int type;
        QString sql;
    };
    const std::vector<Case> cases = {
        {dbQSelect, "SELECT *\r\nFROM Clienti;\r\n"},
        {dbQSelect, "SELECT Clienti.Nome, Clienti.[Città] AS Luogo\r\nFROM Clienti\r\nWHERE "
                    "(((Clienti.Nome) Like \"A*\" Or (Clienti.Nome)=\"O'Hara; [x]\"))\r\nORDER BY "
                    "Clienti.Nome DESC, Clienti.[Città];\r\n"},
        {dbQSelect, "SELECT DISTINCT Fatture.IdCliente\r\nFROM Fatture;\r\n"},
        {dbQSelect,
         "SELECT TOP 5 Fatture.IdFattura\r\nFROM Fatture\r\nORDER BY Fatture.Data DESC;\r\n"},
        {dbQSelect, "SELECT Clienti.Nome, Sum([Righe fattura].Importo) AS Totale\r\nFROM (Clienti "
                    "INNER JOIN Fatture ON Clienti.IdCliente = Fatture.IdCliente) INNER JOIN "
                    "[Righe fattura] ON Fatture.IdFattura = [Righe fattura].IdFattura\r\nGROUP BY "
                    "Clienti.Nome\r\nHAVING (((Sum([Righe fattura].Importo))>100))\r\nORDER BY "
                    "Sum([Righe fattura].Importo) DESC;\r\n"},
        {dbQSelect, "SELECT C.Nome, F.Data\r\nFROM Clienti AS C LEFT JOIN Fatture AS F ON "
                    "C.IdCliente = F.IdCliente;\r\n"},
        {dbQSelect, "SELECT Fatture.*\r\nFROM Clienti, Fatture RIGHT JOIN [Righe fattura] ON "
                    "Fatture.IdFattura = [Righe fattura].IdFattura;\r\n"},
        {dbQSelect,
         "PARAMETERS Data iniziale DateTime, Quanti Long;\r\nSELECT Fatture.IdFattura\r\nFROM "
         "Fatture\r\nWHERE (((Fatture.Data)>=[Data iniziale]));\r\n"},
        {dbQMakeTable, "SELECT Clienti.Nome INTO [Copia clienti]\r\nFROM Clienti;\r\n"},
        {dbQDelete, "DELETE *\r\nFROM Fatture\r\nWHERE (((Fatture.Data)<#1/1/2020#));\r\n"},
        {dbQDelete, "DELETE DISTINCTROW Fatture.*\r\nFROM Clienti INNER JOIN Fatture ON Clienti.IdCliente = "
                    "Fatture.IdCliente\r\nWHERE (((Clienti.Nome)=\"x\"));\r\n"},
        {dbQUpdate, "UPDATE Clienti INNER JOIN Fatture ON Clienti.IdCliente = "
                    "Fatture.IdCliente\r\nSET Clienti.Nome = \"x, y\", Clienti.[Città] = [Nuova "
                    "città]\r\nWHERE (((Fatture.Data) Is Null));\r\n"},
        {dbQAppend, "INSERT INTO [Righe fattura] (IdFattura, Riga)\r\nSELECT Fatture.IdFattura, 1 "
                    "AS Espr1\r\nFROM Fatture;\r\n"},
        {dbQCrosstab, "TRANSFORM Sum([Righe fattura].Importo) AS SommaDiImporto\r\nSELECT "
                      "Fatture.IdCliente\r\nFROM Fatture INNER JOIN [Righe fattura] ON "
                      "Fatture.IdFattura = [Righe fattura].IdFattura\r\nGROUP BY "
                      "Fatture.IdCliente\r\nPIVOT Year([Data]) In (2024,2025);\r\n"},
        {dbQSetOperation, "SELECT Nome FROM Clienti\r\nUNION SELECT Città FROM Clienti;\r\n"},
        {dbQSQLPassThrough, "SELECT * FROM dbo.Anagrafica\r\n"},
        {dbQDDL, "CREATE TABLE Nuova (Id LONG, Nome TEXT(20));\r\n"},
    };
    // Queries are added in case order, so storedSql(file, i) meets case i.
    Catalogue c = base();
    for (std::size_t i = 0; i < cases.size(); ++i)
        c.queries.push_back(Query{QString("Query %1").arg(i), cases[i].type, cases[i].sql, {}});
    const QString file = path("query.mdb");
    writeDatabase(file, c);
    // Every text must come back character for character, CRLF line ends and trailing semicolon
    // included.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(storedSql(file, static_cast<int>(i)).toStdString(), cases[i].sql.toStdString()) << i;
    const auto db = readWithLibmdb(file, false);
    // libmdb must count one query per case.
    EXPECT_EQ(db.queries.size(), static_cast<int>(cases.size()));
    const ProcessRun q = runProcess("mdb-queries", {"-1", file});
    EXPECT_EQ(q.exitCode, 0) << q.report();
    // "Query 11" is the UPDATE with a join; mdb-queries must list it.
    EXPECT_TRUE(q.out.contains("Query 11")) << q.out.toStdString();
}

TEST_F(QueryStorageTest, FixtureQueryTextsOfTheStoredKindsComeBack) {
    // The fixture's query texts are .sql files in a directory beside the .mdb fixtures; the test
    // skips when it is absent.
    const QDir sqlDir(QString(ZOLVENT_FIXTURES_DIR) + "/querytest-v2000.sql");
    if (!sqlDir.exists())
        GTEST_SKIP() << "Access fixtures not found in " << ZOLVENT_FIXTURES_DIR;
    // Each file name is paired with the DAO kind its text is stored as, in the order the queries
    // are written.
    const std::vector<std::pair<QString, int>> kinds = {
        {"SelectQuery", dbQSelect},       {"MakeTableQuery", dbQMakeTable},   {"UnionQuery", dbQSetOperation},
        {"PassthroughQuery", dbQSQLPassThrough}, {"DataDefinitionQuery", dbQDDL}, {"DeleteQuery", dbQDelete},
        {"UpdateQuery", dbQUpdate},       {"AppendQuery", dbQAppend},         {"CrosstabQuery", dbQCrosstab}};
    Catalogue c;
    // Three tables of three Text fields, with the names the fixture texts use.
    for (const char* name : {"Table1", "Table2", "Table3"}) {
        Table t;
        t.name = name;
        t.fields = {field("col1", dbText, 50), field("col2", dbText, 50), field("col3", dbText, 50)};
        c.tables.push_back(t);
    }
    std::vector<QString> texts;
    for (const auto& [name, type] : kinds) {
        QFile f(sqlDir.filePath(name + ".sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The files are read as Latin-1.
        texts.push_back(QString::fromLatin1(f.readAll()));
        c.queries.push_back(Query{name, type, texts.back(), {}});
    }
    const QString file = path("querytest.mdb");
    writeDatabase(file, c);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        QString expected = texts[i];
        QString got = storedSql(file, static_cast<int>(i));
        // Pass-through and data-definition texts are compared without their surrounding white
        // space.
        if (kinds[i].second == dbQSQLPassThrough || kinds[i].second == dbQDDL) {
            // Kept as typed; only the clause text is certain.
            expected = expected.trimmed();
            got = got.trimmed();
        }
        EXPECT_EQ(got.toStdString(), expected.toStdString()) << kinds[i].first.toStdString();
    }
}

TEST_F(QueryStorageTest, UnreadableSqlNamesTheQuery) {
    // Each text is malformed for its kind: a FROM with no table, an open parenthesis, a DELETE
    // stored as a select, an unclosed string, a join without ON, a SELECT stored as a delete, a
    // SET without a value, and an empty text.
    const std::vector<std::pair<int, QString>> cases = {
        {dbQSelect, "SELECT Nome FROM"},
        {dbQSelect, "SELECT Nome FROM Clienti WHERE (Nome = 1"},
        {dbQSelect, "DELETE FROM Clienti"},
        {dbQSelect, "SELECT Nome FROM Clienti WHERE Nome = \"aperta"},
        {dbQSelect, "SELECT Nome FROM Clienti INNER JOIN Fatture"},
        {dbQDelete, "SELECT * FROM Clienti;"},
        {dbQUpdate, "UPDATE Clienti SET Nome;"},
        {dbQSelect, ""},
    };
    for (const auto& [type, sql] : cases) {
        Catalogue c = base();
        c.queries.push_back(Query{"Difettosa", type, sql, {}});
        const QString file = path("difettosa.mdb");
        try {
            writeDatabase(file, c);
            ADD_FAILURE() << sql.toStdString() << ": no error";
        } catch (const WriterError& e) {
            // The message must begin with the query's quoted name.
            EXPECT_TRUE(e.message().startsWith("Query \"Difettosa\"")) << e.what();
        }
        // No file is left after a refused query.
        EXPECT_FALSE(QFile::exists(file));
    }
}

// The SQL our reader gives for each saved query of a file, by name.
std::map<QString, QString> sqlThroughReader(const QString& file) {
    // Keyed by name, so iteration and comparison go by name, not by the order written.
    std::map<QString, QString> out;
    for (const Query& q : readCatalogue(file).queries)
        out[q.name] = q.sql;
    return out;
}

// Parameter names are stored as the engine stores them: every bracketed part without its
// brackets; the text read back, written again, gives the same rows.
TEST_F(QueryStorageTest, ParameterNamesAreStoredAsTheEngineStoresThem) {
    struct Case {
        QString declared;
        QString stored;
    };
    const std::vector<Case> cases = {
        {"[Beginning Date]", "Beginning Date"},
        {"[Forms]![F]![C]", "Forms!F!C"},
        {"[Forms]![Sales by Year Dialog]![BeginningDate]",
         "Forms!Sales by Year Dialog!BeginningDate"},
        {"Quanti", "Quanti"},
        {"Data iniziale", "Data iniziale"},
    };
    Catalogue c = base();
    // Each query compares Fatture.Data with its parameter; a name declared without brackets is
    // bracketed in the WHERE, so "Quanti" appears there as [Quanti].
    for (std::size_t i = 0; i < cases.size(); ++i)
        c.queries.push_back(
            Query{QString("Parametro %1").arg(i),
                  dbQSelect,
                  "PARAMETERS " + cases[i].declared +
                      " DateTime;\r\nSELECT Fatture.IdFattura\r\nFROM Fatture\r\n"
                      "WHERE (((Fatture.Data)>=" +
                      (cases[i].declared.startsWith(u'[') ? cases[i].declared
                                                          : "[" + cases[i].declared + "]") +
                      "));\r\n",
                  {}});
    const QString file = path("parametri.mdb");
    writeDatabase(file, c);
    QStringList stored;
    // Rows with attribute 2 carry the parameter names in Name1, and must follow the order of the
    // queries in the catalogue.
    for (const QString& line : zolvent::access::testing::msysQueriesRows(file))
        if (line.section(u'|', 1, 1) == "2")
            stored << line.section(u'|', 2, 2);
    QStringList expected;
    for (const Case& k : cases)
        expected << k.stored;
    EXPECT_EQ(stored, expected);

    // Read back through our reader and written again: the same text once more.
    const auto first = sqlThroughReader(file);
    Catalogue again = base();
    // The texts read back are written to a second file, in name order.
    for (const auto& [name, sql] : first) {
        // Every text read back must still declare its parameter.
        EXPECT_TRUE(sql.startsWith("PARAMETERS ")) << sql.toStdString();
        again.queries.push_back(Query{name, dbQSelect, sql, {}});
    }
    const QString second = path("parametri-2.mdb");
    writeDatabase(second, again);
    // Reading the second file must give exactly the first reading.
    EXPECT_EQ(sqlThroughReader(second), first);
}

// Every type word the reader writes in a declaration is taken back by the writer with its own
// type, and so are the other words Jet takes for it.
TEST_F(QueryStorageTest, ParameterTypeWordsAreTakenBackWithTheirType) {
    std::vector<std::pair<QString, QString>> declared; // word written, word read back
    // Each kTypeWords entry yields its own word, read back as itself, and each space-separated
    // synonym, uppercased, read back as the entry's word.
    for (const TypeWords& t : kTypeWords) {
        const QString sql = QString::fromUtf16(t.sql);
        declared.emplace_back(sql, sql);
        for (const QString& other :
             QString::fromUtf16(t.sqlSynonyms).split(u' ', Qt::SkipEmptyParts))
            declared.emplace_back(other.toUpper(), sql);
    }
    Catalogue c = base();
    // Names are zero-padded to two digits, and the lookup below formats them the same way.
    for (std::size_t i = 0; i < declared.size(); ++i)
        c.queries.push_back(Query{QString("Tipo %1").arg(i, 2, 10, QChar(u'0')), dbQSelect,
                                  "PARAMETERS Valore " + declared[i].first +
                                      ";\r\nSELECT Fatture.IdFattura\r\nFROM Fatture;\r\n",
                                  {}});
    const QString file = path("tipi.mdb");
    writeDatabase(file, c);
    const auto read = sqlThroughReader(file);
    for (std::size_t i = 0; i < declared.size(); ++i)
        EXPECT_EQ(read.at(QString("Tipo %1").arg(i, 2, 10, QChar(u'0'))),
                  "PARAMETERS Valore " + declared[i].second +
                      ";\r\nSELECT Fatture.IdFattura\r\nFROM Fatture;\r\n")
            << declared[i].first.toStdString();
}

// A Text parameter with its size, in the form Access writes ("Text ( 255 )") or compact, is
// stored with its size and read back in Access's form; a size the engine has no room for, or
// on another type, is refused with the query's name.
TEST_F(QueryStorageTest, SizedTextParametersKeepTheirSize) {
    Catalogue c = base();
    const QString tail = ";\r\nSELECT Fatture.IdFattura\r\nFROM Fatture;\r\n";
    // Access's spaced form with a bracketed name, followed by a Long parameter.
    c.queries.push_back(Query{"Accesso", dbQSelect, "PARAMETERS [Cliente] Text ( 255 ), x Long" + tail, {}});
    // The compact form Text(10), then a Text with no size.
    c.queries.push_back(Query{"Compatta", dbQSelect, "PARAMETERS y Text(10), z Text" + tail, {}});
    const QString file = path("parametri.mdb");
    writeDatabase(file, c);
    const auto read = sqlThroughReader(file);
    // The brackets are dropped and the size keeps Access's spacing.
    EXPECT_EQ(read.at("Accesso"), "PARAMETERS Cliente Text ( 255 ), x Long" + tail);
    // The compact size comes back spaced; the unsized Text stays unsized.
    EXPECT_EQ(read.at("Compatta"), "PARAMETERS y Text ( 10 ), z Text" + tail);
    // 256 is one past the 255 accepted above; a size on a Long is refused too.
    for (const QString& bad : {QString("PARAMETERS y Text ( 256 )"), QString("PARAMETERS y Long ( 4 )")}) {
        Catalogue refused = base();
        refused.queries.push_back(Query{"Rifiutata", dbQSelect, bad + tail, {}});
        try {
            writeDatabase(path("rifiutata.mdb"), refused);
            ADD_FAILURE() << bad.toStdString() << ": accepted";
        } catch (const WriterError& e) {
            EXPECT_TRUE(e.message().startsWith("Query \"Rifiutata\"")) << e.what();
        }
    }
}

// Unions keep the engine's form: the part before the last UNION (with its line break), the last
// part, the ORDER BY of the whole union in rows of its own; the text reads back unchanged.
TEST_F(QueryStorageTest, UnionsAreStoredInTheEngineFormAndReadBackUnchanged) {
    struct Case {
        QString sql;
        QString first, last;
        QStringList order; // "Name1|Expression"
    };
    // Cases: an ORDER BY on the whole union with DESC on Nome; a string column with a blank before
    // a line break; three parts joined by UNION then UNION ALL in lowercase keywords; an ORDER BY
    // inside a subquery, which is not the union's own.
    const std::vector<Case> cases = {
        {"SELECT City, Nome FROM Clienti\r\nUNION SELECT Città, Nome FROM Clienti\r\nORDER BY "
         "City, Nome DESC;\r\n",
         "SELECT City, Nome FROM Clienti\r\n",
         "SELECT Città, Nome FROM Clienti",
         {"<null>|City", "D|Nome"}},
        {"SELECT City, CompanyName, ContactName, \"Customers\" AS [Relationship] \r\nFROM "
         "Customers\r\n"
         "UNION SELECT City, CompanyName, ContactName, \"Suppliers\"\r\nFROM Suppliers\r\nORDER BY "
         "City, CompanyName;\r\n",
         "SELECT City, CompanyName, ContactName, \"Customers\" AS [Relationship] \r\nFROM "
         "Customers\r\n",
         "SELECT City, CompanyName, ContactName, \"Suppliers\"\r\nFROM Suppliers",
         {"<null>|City", "<null>|CompanyName"}},
        {"Select Table1.col1, Table1.col2\r\nwhere Table1.col1 = \"foo\"\r\nUNION\r\nSelect "
         "Table2.col1, Table2.col2\r\n"
         "UNION ALL Select Table3.col1, Table3.col2\r\nwhere Table3.col3 > \"blah\";\r\n",
         "Select Table1.col1, Table1.col2\r\nwhere Table1.col1 = \"foo\"\r\nUNION\r\nSelect "
         "Table2.col1, Table2.col2\r\n",
         "Select Table3.col1, Table3.col2\r\nwhere Table3.col3 > \"blah\"",
         {}},
        {"SELECT Nome FROM Clienti\r\nUNION ALL SELECT Nome FROM (SELECT Nome FROM Clienti ORDER "
         "BY Nome);\r\n",
         "SELECT Nome FROM Clienti\r\n",
         "SELECT Nome FROM (SELECT Nome FROM Clienti ORDER BY Nome)",
         {}},
    };
    Catalogue c = base();
    for (std::size_t i = 0; i < cases.size(); ++i)
        c.queries.push_back(Query{QString("Unione %1").arg(i), dbQSetOperation, cases[i].sql, {}});
    const QString file = path("unioni.mdb");
    writeDatabase(file, c);

    // parts collects the Expression of attribute 5 rows and orders "Name1|Expression" of attribute
    // 11 rows, both by ObjectId.
    std::map<QString, QStringList> parts, orders; // by ObjectId
    QStringList ids;
    for (const QString& line : zolvent::access::testing::msysQueriesRows(file)) {
        const QStringList f = line.split(u'|');
        if (!ids.contains(f[0]))
            ids << f[0];
        // Attribute 5 rows hold the union's parts.
        if (f[1] == "5")
            parts[f[0]] << f[4];
        // Attribute 11 rows hold the union's ORDER BY; Name1 "D" marks DESC and "<null>" an
        // ascending column.
        if (f[1] == "11")
            orders[f[0]] << f[2] + u'|' + f[4];
    }
    // Sorted by number, so case i meets the i-th id.
    std::sort(ids.begin(), ids.end(),
              [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
    ASSERT_EQ(ids.size(), static_cast<qsizetype>(cases.size()));
    const auto read = sqlThroughReader(file);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].sql.toStdString());
        // Exactly two part rows per union: with three parts the first row keeps the first two
        // joined by their UNION; the first row keeps its line break, the last loses it along with
        // the semicolon and any ORDER BY.
        EXPECT_EQ(parts[ids[static_cast<qsizetype>(i)]],
                  (QStringList{cases[i].first, cases[i].last}));
        EXPECT_EQ(orders[ids[static_cast<qsizetype>(i)]], cases[i].order);
        // Both our reader and the stored rows must give the original text back unchanged.
        EXPECT_EQ(read.at(QString("Unione %1").arg(i)).toStdString(), cases[i].sql.toStdString());
        EXPECT_EQ(storedSql(file, static_cast<int>(i)).toStdString(), cases[i].sql.toStdString());
    }
}

// Data-definition and pass-through texts are kept as typed: read back byte for byte.
TEST_F(QueryStorageTest, DataDefinitionTextsReadBackUnchanged) {
    const std::vector<std::pair<int, QString>> cases = {
        {dbQDDL, "CREATE TABLE Table5 (col1 CHAR, col2 CHAR);\r\n"},
        {dbQDDL, "ALTER TABLE Clienti ADD COLUMN Nota TEXT(20);\r\n"},
        {dbQDDL, "CREATE INDEX Nome ON Clienti (Nome);\r\n"},
        {dbQSQLPassThrough, "ALTER TABLE Table4 DROP COLUMN col5;\r\n"},
    };
    // Texts from the catalogue, whose lines the structure archive joins with a blank before each.
    const std::vector<std::pair<int, QString>> joined = {
        {dbQDDL, " CREATE TABLE Table5 (col1 CHAR, col2 CHAR);"},
        {dbQSQLPassThrough, " ALTER TABLE Table4 DROP COLUMN col5;"},
    };
    Catalogue c = base();
    for (std::size_t i = 0; i < cases.size(); ++i)
        c.queries.push_back(
            Query{QString("Definizione %1").arg(i), cases[i].first, cases[i].second, {}});
    // The "Unita" queries follow the "Definizione" ones, so storedSql indexes 0 to 3 still meet
    // the first four.
    for (std::size_t i = 0; i < joined.size(); ++i)
        c.queries.push_back(
            Query{QString("Unita %1").arg(i), joined[i].first, joined[i].second, {}});
    const QString file = path("ddl.mdb");
    writeDatabase(file, c);
    const auto read = sqlThroughReader(file);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(read.at(QString("Definizione %1").arg(i)).toStdString(),
                  cases[i].second.toStdString());
        EXPECT_EQ(storedSql(file, static_cast<int>(i)).toStdString(),
                  cases[i].second.toStdString());
    }
    // The joined texts read back without their leading blank and with CRLF added: " CREATE TABLE
    // Table5 (col1 CHAR, col2 CHAR);" becomes "CREATE TABLE Table5 (col1 CHAR, col2 CHAR);\r\n".
    for (std::size_t i = 0; i < joined.size(); ++i)
        EXPECT_EQ(read.at(QString("Unita %1").arg(i)).toStdString(),
                  (joined[i].second.mid(1) + "\r\n").toStdString());
    // As Access stores them: no blank before, no line break after.
    for (const QString& line : zolvent::access::testing::msysQueriesRows(file))
        if (line.section(u'|', 1, 1) == "1")
            EXPECT_FALSE(line.section(u'|', 4, 4).startsWith(u' ') ||
                         line.section(u'|', 4, 4).endsWith(u'\n'))
                << line.toStdString();
}

} // namespace

namespace {

// Dates across the whole range the engine keeps, with times, read back by libmdb, the mdbtools
// commands, mdb-reader and our reader. Before 30 December 1899 the day number is negative and
// the time part counts forward from the start of that day: 29 December 1899 06:00 is -1.25.
TEST_F(WriterTest, DatesFromYear100To9999WithTimesReadBackEverywhere) {
    // Each date is paired with its stored day number, or NaN where only the round trip is checked.
    // 28 December 1899 18:00 is day -2 plus a time of 0.75 counted forward, stored as -2.75; 31
    // December 1899 00:00:01 is 1 + 1/86400.
    const std::vector<std::pair<QDateTime, double>> cases = {
        {QDateTime(QDate(100, 1, 1), QTime(0, 0)), -657434.0},
        {QDateTime(QDate(100, 1, 1), QTime(13, 45, 30)), std::nan("")},
        {QDateTime(QDate(1000, 6, 15), QTime(6, 0)), std::nan("")},
        {QDateTime(QDate(1753, 1, 1), QTime(23, 59, 59)), std::nan("")},
        {QDateTime(QDate(1899, 12, 28), QTime(18, 0)), -2.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 29), QTime(0, 0)), -1.0},
        {QDateTime(QDate(1899, 12, 30), QTime(12, 0)), 0.5},
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0, 1)), 1.0 + 1.0 / 86400},
        {QDateTime(QDate(2024, 2, 29), QTime(8, 15, 45)), std::nan("")},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), std::nan("")},
    };
    // Only the cases with a number check dateToDouble directly.
    for (const auto& [when, number] : cases)
        if (!std::isnan(number))
            EXPECT_DOUBLE_EQ(jet4::dateToDouble(when), number)
                << when.toString(Qt::ISODate).toStdString();

    Catalogue c;
    Table t;
    t.name = "Date";
    t.fields = {field("N", dbLong, 4), field("Quando", dbDate, 8)};
    c.tables.push_back(t);
    TableData d{t.name, {}};
    // N numbers the rows in case order, so row i matches case i.
    for (std::size_t i = 0; i < cases.size(); ++i)
        d.rows.push_back({static_cast<int>(i), cases[i].first});
    const QString file = path("date.mdb");
    writeDatabase(file, c, {d});

    const QString format = "yyyy-MM-dd HH:mm:ss";
    const auto db = readWithLibmdb(file);
    ASSERT_EQ(db.tables.size(), 1u);
    ASSERT_EQ(db.tables[0].rows.size(), cases.size());
    // mdb-export gets an explicit strftime format so its dates compare as text.
    const ProcessRun csv = runProcess("mdb-export", {"-T", "%Y-%m-%d %H:%M:%S", file, "Date"});
    ASSERT_EQ(csv.exitCode, 0) << csv.report();
    const QStringList csvLines = QString::fromUtf8(csv.out).split('\n', Qt::SkipEmptyParts);
    // One header line plus one line per row.
    ASSERT_EQ(csvLines.size(), static_cast<qsizetype>(cases.size()) + 1);
    const RowPage ours = readRows(file, "Date", 0, 100);
    ASSERT_EQ(ours.rows.size(), cases.size());
    // mdb-reader's epoch. Worked case: the -1.25 written for 29 December 1899 06:00 reads as epoch
    // minus 1.25 days, 28 December 1899 18:00.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Empty when mdb-reader is missing, which turns its check off.
    const QJsonArray mdbReaderRows =
        haveMdbReader() ? tableNamed(readWithMdbReader(file), "Date")["rows"].toArray()
                        : QJsonArray();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first.toString(Qt::ISODate).toStdString());
        // The day number written for this case decides which readers are checked and predicts
        // mdb-reader's reading.
        const double stored = jet4::dateToDouble(cases[i].first);
        // Our reader: every date of the range, with its time.
        EXPECT_EQ(ours.rows[i][1].toDateTime().toString(format).toStdString(),
                  cases[i].first.toString(format).toStdString());
        // libmdb gives a date only from 30 December 1899 to about the year 4637 (beyond, it
        // prints a zero date); its year has no leading zeros (strftime's %Y).
        if (stored >= 0 && stored <= 1e6) {
            // The year is printed without padding to match %Y; the bound of 1e6 days past 1899
            // lands near the year 4637.
            const QString libmdbText = QString::number(cases[i].first.date().year()) +
                                       cases[i].first.toString("-MM-dd HH:mm:ss");
            EXPECT_EQ(db.tables[0].rows[i][1].toStdString(), libmdbText.toStdString()) << "libmdb";
            // The date is the second CSV column in quotes; section and remove give the text after
            // the first comma without quotes.
            EXPECT_EQ(
                csvLines[static_cast<qsizetype>(i) + 1].section(u',', 1).remove(u'"').toStdString(),
                libmdbText.toStdString())
                << "mdb-export";
        }
        // mdb-reader counts the stored number straight on from the epoch, the time part of a
        // negative number backwards: its reading shows the stored number itself.
        if (!mdbReaderRows.isEmpty())
            EXPECT_EQ(mdbReaderRows[static_cast<qsizetype>(i)]
                          .toObject()["Quando"]
                          .toString()
                          .toStdString(),
                      epoch.addMSecs(std::llround(stored * 86400000.0))
                          .toString("yyyy-MM-ddTHH:mm:ss.zzzZ")
                          .toStdString())
                << "mdb-reader";
    }
}

// Text at its field's size is kept whole; one character more is refused, naming the table and
// the field, and no file is left.
TEST_F(WriterTest, TextAtTheFieldSizeIsKeptAndOneMoreIsRefused) {
    Catalogue c;
    Table t;
    t.name = "Anagrafica";
    t.fields = {field("Codice", dbText, 5), field("Nome", dbText, 255)};
    c.tables.push_back(t);
    // Five characters with two non-Latin-1 letters and both quote marks fill Codice (size 5)
    // exactly.
    const QString atSize = "è€\"'x";
    // "Città " has 6 characters, so 42 copies give 252 and "abc" brings the total to 255, the size
    // of Nome.
    const QString full = QString("Città ").repeated(42) + "abc"; // 255
    ASSERT_EQ(full.size(), 255);
    const QString file = path("testi.mdb");
    writeDatabase(file, c, {TableData{t.name, {{atSize, full}}}});
    const auto db = readWithLibmdb(file);
    ASSERT_EQ(db.tables[0].rows.size(), 1u);
    EXPECT_EQ(db.tables[0].rows[0][0], atSize);
    EXPECT_EQ(db.tables[0].rows[0][1], full);
    // Our reader must agree with libmdb.
    const RowPage ours = readRows(file, "Anagrafica", 0, 10);
    ASSERT_EQ(ours.rows.size(), 1u);
    EXPECT_EQ(ours.rows[0][0].toString(), atSize);
    EXPECT_EQ(ours.rows[0][1].toString(), full);

    // Each row adds one character to one field: "y" to Codice, "d" to Nome.
    const std::vector<std::pair<std::vector<QVariant>, QString>> tooLong = {
        {{atSize + "y", full}, "campo \"Codice\""},
        {{atSize, full + "d"}, "campo \"Nome\""},
    };
    for (const auto& [row, fieldText] : tooLong) {
        const QString refused = path("troppo.mdb");
        try {
            writeDatabase(refused, c, {TableData{t.name, {row}}});
            ADD_FAILURE() << fieldText.toStdString() << ": accepted";
        } catch (const WriterError& e) {
            // The message starts with the table and names the field, in the writer's wording.
            EXPECT_TRUE(e.message().startsWith("Tabella \"Anagrafica\"")) << e.what();
            EXPECT_TRUE(e.message().contains(fieldText)) << e.what();
        }
        // No file is left after the refusal.
        EXPECT_FALSE(QFile::exists(refused));
    }
}

} // namespace

namespace {

// Text keys in the General sort order, as Access writes them in index pages.
TEST(GeneralSortOrder, TextKeysMatchTheEngine) {
    // Each text is paired with its key bytes written as space-separated lowercase hex.
    const std::vector<std::pair<QString, QString>> cases = {
        {"MSysObjects", "60 6b 76 6b 64 4c 5b 51 4d 6d 6b 01 00"},
        {"Table2Table1", "6d 4a 4c 5e 51 3a 6d 4a 4c 5e 51 38 01 00"},
        {"Wolski  Zajazd", "73 64 5e 6b 5c 59 07 07 78 4a 5b 4a 78 4f 01 00"},
        {"Grains/Cereals", "55 69 4a 59 62 6b 1e 4d 51 69 51 4a 5e 6b 01 00"},
        {"Pavlova, Ltd.", "66 4a 71 5e 64 71 4a 1a 07 5e 6d 4f 1c 01 00"},
        {"Split Rail Beer & Ale", "6b 66 5e 59 6d 07 69 4a 59 5e 07 4c 51 51 69 07 12 07 4a 5e 51 01 00"},
        {"Luleå", "5e 6f 5e 51 4a 01 02 02 02 02 1a 00"},
        {"Århus", "4a 69 57 6f 6b 01 1a 00"},
        {"Fløtemysost", "53 5e 64 6d 51 60 76 6b 64 6b 6d 01 02 02 21 00"},
        {"Tradição Hipermercados", "6d 69 4a 4f 59 4d 4a 64 07 57 59 66 51 69 60 51 69 4d 4a 4f 64 6b 01 02 02 02 02 02 1c 19 00"},
        {"B's Beverages", "4c 6b 07 4c 51 71 51 69 4a 55 51 6b 01 01 01 01 80 0b 06 80 00"},
        {"Forêts d'érables", "53 64 69 51 6d 6b 07 4f 51 69 4a 4c 5e 51 6b 01 02 02 02 12 02 02 02 02 0e 01 01 01 80 27 06 80 00"},
        {"NuNuCa Nuß-Nougat-Creme", "62 6f 62 6f 4d 4a 07 62 6f 6b 6b 62 64 6f 55 4a 6d 4d 69 51 60 51 01 01 01 01 80 33 06 82 80 4b 06 82 00"},
        {"Cooperativa de Quesos 'Las Cabras'", "4d 64 64 66 51 69 4a 6d 59 71 4a 07 4f 51 07 68 6f 51 6b 64 6b 07 5e 4a 6b 07 4d 4a 4c 69 4a 6b 01 01 01 01 80 5f 06 80 80 87 06 80 00"},
        {"1756", "38 44 40 42 01 00"},
    };
    for (const auto& [text, hex] : cases) {
        const jet4::Bytes key = jet4::generalSortKey(text);
        // The key is turned into bytes and printed with toHex(' ') so it compares as text with the
        // table.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size())).toHex(' '), hex.toLatin1())
            << text.toStdString();
    }
}

} // namespace

namespace {

// The saved queries of the Access-made fixtures: the SQL text their MSysQueries rows give,
// parsed by the writer, gives back the same rows (tables, columns, joins, clauses) and text.
TEST(FixtureQueries, AccessRowsSurviveParsingTheirText) {
    const QDir fixtures(ZOLVENT_FIXTURES_DIR);
    if (!fixtures.exists())
        GTEST_SKIP() << "Access fixtures not found in " << ZOLVENT_FIXTURES_DIR;
    int checked = 0;
    for (const QString& name : {QString("northwind.mdb"), QString("querytest-v2000.mdb")}) {
        const QString file = fixtures.filePath(name);
        QMap<QString, std::vector<QueryRow>> byId;
        // Rows are grouped by ObjectId, each line parsed as in storedSql: "<null>" becomes a null
        // string or an absent flag.
        for (const QString& line : zolvent::access::testing::msysQueriesRows(file)) {
            const QStringList f = line.split(u'|');
            auto val = [](const QString& s) { return s == "<null>" ? QString() : s; };
            byId[f[0]].push_back({f[1].toInt(), val(f[2]), val(f[3]), val(f[4]), f[5] == "<null>" ? std::nullopt : std::optional(f[5].toInt())});
        }
        for (auto it = byId.begin(); it != byId.end(); ++it) {
            // The stored kind is the Flag of the query's kQueryType row, 0 if it has none.
            int kind = 0;
            for (const auto& r : it.value())
                if (r.attribute == kQueryType)
                    kind = r.flag.value_or(0);
            // Only the stored kinds in this map are parsed, as their DAO kind; any other kind is
            // skipped.
            static const std::map<int, int> daoOf = {{kStoredSelect, dbQSelect},   {kStoredMakeTable, dbQMakeTable},
                                                     {kStoredAppend, dbQAppend},   {kStoredUpdate, dbQUpdate},
                                                     {kStoredDelete, dbQDelete},   {kStoredCrosstab, dbQCrosstab}};
            if (!daoOf.count(kind))
                continue; // kept as typed: checked against their texts elsewhere
            // The text Access's own rows give is the input to the writer's parser.
            const QString sql = QueryDefinition::fromRows(it.value()).sql();
            SCOPED_TRACE((name + " " + it.key() + "\n" + sql).toStdString());
            std::vector<QueryRow> parsed;
            // Parsing must not throw, and the parsed rows must give the same text back.
            ASSERT_NO_THROW(parsed = jet4::queryRows(Query{"q", daoOf.at(kind), sql, {}}));
            EXPECT_EQ(QueryDefinition::fromRows(parsed).sql().toStdString(), sql.toStdString());
            // Same clause rows, in any order (the engine splits AND-ed join conditions). The text
            // has no place for the name of a crosstab's pivot column (PIVOT takes no AS).
            auto summary = [](const std::vector<QueryRow>& rows) {
                // Keeps rows whose attribute lies from kQueryParameter to kQueryOrderBy, leaving
                // out joins and flags, one string each, sorted so that row order does not matter.
                QStringList s;
                for (const auto& r : rows) {
                    // A pivot column is a kQueryColumn row with flag 1; its Name1 is blanked on
                    // both sides.
                    const bool pivot = r.attribute == kQueryColumn && r.flag == 1;
                    if (r.attribute >= kQueryParameter && r.attribute <= kQueryOrderBy && r.attribute != kQueryJoin && r.attribute != kQueryFlags)
                        s << QString("%1|%2|%3|%4|%5")
                                 .arg(r.attribute)
                                 .arg(pivot ? QString() : r.name1, r.name2, r.expression, r.flag ? QString::number(*r.flag) : QString());
                }
                s.sort();
                return s;
            };
            EXPECT_EQ(summary(parsed), summary(it.value()));
            ++checked;
        }
    }
    // More than ten queries must have been checked, so an empty or fully skipped set fails.
    EXPECT_GT(checked, 10);
}

} // namespace

namespace {

// Index pages read straight from the file: the leaves, left to right, must hold one entry per
// row in ascending byte order, each pointing at the row whose key it carries.
struct IndexWalk {
    // The whole file in memory, read as pages of 4096 bytes: page n starts at n * 4096.
    QByteArray file;
    const uchar* page(quint32 n) const { return reinterpret_cast<const uchar*>(file.constData()) + qsizetype(n) * 4096; }
    // Little-endian reads at byte offset o.
    static quint32 u32(const uchar* p, int o) { return p[o] | (p[o + 1] << 8) | (p[o + 2] << 16) | (quint32(p[o + 3]) << 24); }
    static quint16 u16(const uchar* p, int o) { return quint16(p[o] | (p[o + 1] << 8)); }
    // A bitmap from 0x1B up to 0x1E0 marks where entries end; entry data starts at 0x1E0, and a
    // set bit b closes the entry that began where the last one ended. Example: bits 9 and 18 give
    // two 9-byte entries, at 0x1E0 and 0x1E9.
    static std::vector<QByteArray> entries(const uchar* p) {
        std::vector<QByteArray> out;
        int start = 0;
        // Bit 0 is never read, since no entry can end where it starts.
        for (int bit = 1; bit < (0x1E0 - 0x1B) * 8; ++bit)
            if (p[0x1B + bit / 8] & (1 << (bit % 8))) {
                out.emplace_back(reinterpret_cast<const char*>(p) + 0x1E0 + start, bit - start);
                start = bit;
            }
        return out;
    }
};

// Two tables of 5000 rows, one keyed on a Long and one on Text, so both key forms fill several
// leaves.
TEST_F(WriterTest, PrimaryKeyIndexPagesHoldEveryRowInKeyOrder) {
    Catalogue c;
    Table t;
    t.name = "Chiavi";
    t.fields = {field("Codice", dbLong, 4), field("Nome", dbText, 60)};
    t.indexes = {Index{"PrimaryKey", true, true, {"Codice"}}};
    // "Nomi" copies the layout but keys on the Text field Nome.
    Table names = t;
    names.name = "Nomi";
    names.indexes = {Index{"PrimaryKey", true, true, {"Nome"}}};
    c.tables = {t, names};
    std::vector<TableData> data{{"Chiavi", {}}, {"Nomi", {}}};
    const int n = 5000; // several leaves under a node page
    for (int i = 0; i < n; ++i) {
        // Keys run from -10000 to 10010 in scattered order: i = 0 gives -10000, i = 1 gives -2081.
        const int key = (i * 7919) % 20011 - 10000; // shuffled, negative and positive
        data[0].rows.push_back({key, QString("r%1").arg(i)});
        // Text keys such as "Città A -10000" for i = 0.
        data[1].rows.push_back({i, QString("Città %1 %2").arg(QChar(u'A' + i % 26)).arg(key)});
    }
    const QString file = path("chiavi.mdb");
    writeDatabase(file, c, data);
    // libmdb supplies each table's definition page, tdefPage.
    const auto db = readWithLibmdb(file, false);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    IndexWalk w{f.readAll()};
    for (const auto& table : db.tables) {
        SCOPED_TRACE(table.name.toStdString());
        const uchar* tdef = w.page(static_cast<quint32>(table.tdefPage));
        // The column count is read at 0x2D and the index count at 0x33; exactly one index, the
        // primary key, is expected.
        const int columns = IndexWalk::u16(tdef, 0x2D);
        const int realIndexes = static_cast<int>(IndexWalk::u32(tdef, 0x33));
        ASSERT_EQ(realIndexes, 1);
        // pos skips the fixed parts sized by those counts, then each column name with the 2-byte
        // length before it.
        int pos = 0x3F + 12 * realIndexes + 25 * columns;
        for (int i = 0; i < columns; ++i)
            pos += 2 + IndexWalk::u16(tdef, pos);
        // Past the names, the index's first page is read at a fixed distance.
        quint32 pg = IndexWalk::u32(tdef, pos + 4 + 30 + 4); // first page of the index
        int levels = 1;
        // Nodes (type 0x03) are followed down through their first entry, whose last four bytes
        // hold the child page big-endian, until a leaf is reached.
        while (w.page(pg)[0] == 0x03) { // node: follow its first child
            const QByteArray first = IndexWalk::entries(w.page(pg)).front();
            pg = (quint32(uchar(first[first.size() - 4])) << 24) | (uchar(first[first.size() - 3]) << 16) | (uchar(first[first.size() - 2]) << 8) | uchar(first[first.size() - 1]);
            ++levels;
        }
        // At least one node above the leaves, so the tree has two or more levels.
        EXPECT_GE(levels, 2);
        std::vector<QByteArray> all;
        // Leaves (type 0x04) are chained by the page number at 0x10; 0 ends the chain.
        for (; pg != 0; pg = IndexWalk::u32(w.page(pg), 0x10)) { // the next leaf
            ASSERT_EQ(w.page(pg)[0], 0x04);
            for (const QByteArray& e : IndexWalk::entries(w.page(pg)))
                all.push_back(e);
        }
        ASSERT_EQ(all.size(), static_cast<std::size_t>(n));
        // QByteArray compares bytewise, so entries must rise strictly in byte order; a duplicate
        // fails too.
        for (std::size_t i = 1; i < all.size(); ++i)
            ASSERT_LT(all[i - 1], all[i]) << i;
        if (table.name == "Chiavi") {
            // Each entry: 0x7F, the key big-endian with the sign bit flipped, page (3 bytes), row.
            for (const QByteArray& e : all) {
                // Bytes 5 to 7 give the data page, byte 8 the row number on it.
                const quint32 page = (uchar(e[5]) << 16) | (uchar(e[6]) << 8) | uchar(e[7]);
                const uchar* p = w.page(page);
                // The row's offset is the low 13 bits of its 2-byte slot at 14 + 2 * row.
                const int rowStart = IndexWalk::u16(p, 14 + 2 * uchar(e[8])) & 0x1FFF;
                // The Long key is read two bytes into the row.
                const quint32 stored = IndexWalk::u32(p, rowStart + 2);
                // Flipping the sign bit makes byte order follow number order: -10000 is stored as
                // 7f ff d8 f0 and 5 as 80 00 00 05, so negatives come first.
                const quint32 key = ((quint32(uchar(e[1])) << 24) | (uchar(e[2]) << 16) | (uchar(e[3]) << 8) | uchar(e[4])) ^ 0x80000000u;
                ASSERT_EQ(stored, key);
            }
        }
    }
}

} // namespace
