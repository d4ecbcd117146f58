// Round trips through our own reader: every kind of database the writer produces (the bundled
// sample, the rebuild of every fixture's catalogue, hostile names, a large database) reads back
// through readCatalogue and readRows with the tables, fields, types, sizes, primary keys, query
// kinds, query texts and rows that were written.

#include "access/reader.h"
#include "access/writer.h"
#include "large_database.h"
#include "sample.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>

using namespace zolvent::access;

namespace {

// The user tables and the saved queries of a catalogue: what the writer is given.
Catalogue userPart(const Catalogue& c) {
    Catalogue user;
    for (const Table& t : c.tables)
        if (!t.isSystem() && !t.isLinked())
            user.tables.push_back(t);
    user.queries = c.queries;
    return user;
}

// The size the reader gives for a field written with `f.size`: a size of 0 asks the writer for
// the type's own size (255 characters for Text).
int expectedSize(const Field& f) {
    if (f.size != 0)
        return f.size;
    switch (f.type) {
    case dbBoolean:
    case dbByte:
        return 1;
    case dbInteger:
        return 2;
    case dbLong:
    case dbSingle:
        return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate:
    case dbBigInt:
        return 8;
    case dbGUID:
        return 16;
    case dbText:
        return 255;
    default:
        return 0;
    }
}

template <typename T> const T* named(const std::vector<T>& items, const QString& name) {
    for (const T& i : items)
        if (i.name == name)
            return &i;
    return nullptr;
}

// The reader lists objects in the engine's order (by name), not in the order they were written.
void expectSameCatalogue(const Catalogue& written, const Catalogue& read) {
    const Catalogue got = userPart(read);
    EXPECT_EQ(got.tables.size(), written.tables.size());
    for (const Table& w : written.tables) {
        SCOPED_TRACE("table " + w.name.toStdString());
        const Table* r = named(got.tables, w.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->primaryKey(), w.primaryKey());
        ASSERT_EQ(r->fields.size(), w.fields.size());
        for (std::size_t f = 0; f < w.fields.size(); ++f) {
            SCOPED_TRACE("field " + w.fields[f].name.toStdString());
            EXPECT_EQ(r->fields[f].name, w.fields[f].name);
            EXPECT_EQ(r->fields[f].type, w.fields[f].type);
            EXPECT_EQ(r->fields[f].size, expectedSize(w.fields[f]));
        }
    }
    EXPECT_EQ(got.queries.size(), written.queries.size());
    for (const Query& w : written.queries) {
        SCOPED_TRACE("query " + w.name.toStdString());
        const Query* r = named(got.queries, w.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->type, w.type);
        EXPECT_EQ(r->sql.toStdString(), w.sql.toStdString());
    }
}

// A value as written (any of the forms the writer accepts) and as read, in one comparable form.
QString comparable(const Field& f, const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return QStringLiteral("<null>");
    switch (f.type) {
    case dbBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbBigInt:
        return QString::number(v.toLongLong());
    case dbSingle:
        return QString::number(static_cast<double>(v.toFloat()), 'g', 7);
    case dbDouble:
        return QString::number(v.toDouble(), 'g', 15);
    case dbCurrency:
    case dbDecimal:
        return QString::number(v.toString().toDouble(), 'f', 4);
    case dbDate: {
        QDateTime dt = v.toDateTime();
        if (v.typeId() == QMetaType::QString)
            dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case dbGUID:
        return QUuid(v.toString()).toString();
    case dbBinary:
        return QString::fromLatin1(v.toByteArray().toHex());
    case dbLongBinary:
        return QStringLiteral("<object>"); // the reader does not give the contents
    default:
        return v.toString();
    }
}

// Every row of every table of `data` reads back from `path` with the values written.
void expectSameRows(const QString& path, const Catalogue& c, const std::vector<TableData>& data) {
    for (const TableData& d : data) {
        SCOPED_TRACE("rows of " + d.table.toStdString());
        const Table* table = nullptr;
        for (const Table& t : c.tables)
            if (t.name == d.table)
                table = &t;
        ASSERT_NE(table, nullptr);
        const RowPage page = readRows(path, d.table, 0, static_cast<qint64>(d.rows.size()) + 1);
        EXPECT_TRUE(page.atEnd);
        EXPECT_EQ(page.tableRows, static_cast<qint64>(d.rows.size()));
        ASSERT_EQ(page.rows.size(), d.rows.size());
        for (std::size_t r = 0; r < d.rows.size(); ++r)
            for (std::size_t f = 0; f < table->fields.size(); ++f)
                EXPECT_EQ(comparable(table->fields[f], page.rows[r][f]).toStdString(),
                          comparable(table->fields[f], d.rows[r][f]).toStdString())
                    << "row " << r << ", field " << table->fields[f].name.toStdString();
    }
}

class ReaderRoundTrip : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Writes the database, then reads it back through the reader and compares.
    void roundTrip(const QString& name, const Catalogue& c, const std::vector<TableData>& data) {
        const QString file = dir.filePath(name);
        writeDatabase(file, c, data);
        expectSameCatalogue(c, readCatalogue(file));
        expectSameRows(file, c, data);
    }
};

TEST_F(ReaderRoundTrip, TheSample) {
    const zolvent::sample::Sample s = zolvent::sample::loadSample(ZOLVENT_SAMPLE_DIR);
    roundTrip(s.database, s.catalogue, s.rows);
}

// The user tables, queries and rows of every fixture, as our reader gives them, written anew.
TEST_F(ReaderRoundTrip, EveryFixtureRebuilt) {
    const QDir fixtures(ZOLVENT_FIXTURES_DIR);
    if (!fixtures.exists())
        GTEST_SKIP() << "Access fixtures not found in " << ZOLVENT_FIXTURES_DIR;
    for (const QString& name : fixtures.entryList({"*.mdb"}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        const QString source = fixtures.filePath(name);
        Catalogue c = userPart(readCatalogue(source));
        for (Query& q : c.queries)
            q.columns.clear();
        std::vector<TableData> data;
        for (const Table& t : c.tables)
            data.push_back({t.name, readRows(source, t.name, 0, 1000000).rows});
        roundTrip(name, c, data);
    }
}

TEST_F(ReaderRoundTrip, HostileNames) {
    const QStringList names = {
        "Tabella con spazi", "L'apostrofo",         "Virgolette \"doppie\"",
        "Città & Co (1)",    "#Cancelletto",        "Nome;con;punti e virgola",
        "Ελληνικά",          "Per cento % e <%= %>"};
    Catalogue c;
    std::vector<TableData> data;
    for (const QString& n : names) {
        Table t;
        t.name = n;
        t.fields = {Field{"Campo " + n, dbText, 40}, Field{"N°", dbLong, 4},
                    Field{"Nota d'" + n, dbMemo, 0}};
        t.indexes = {Index{"PrimaryKey", true, true, {"N°"}}};
        c.tables.push_back(t);
        data.push_back({n,
                        {{n, 1, "'; DROP TABLE [" + n + "]; --"},
                         {QVariant(), 2, QVariant()},
                         {QString(""), 3, QString("")}}});
        // Whether the engine writes a name of non-Latin letters in brackets in the FROM clause
        // no Access file settles: only names that need them anyway.
        if (n == u"Ελληνικά")
            continue;
        c.queries.push_back(Query{"Elenco " + n,
                                  dbQSelect,
                                  "SELECT [" + n + "].[Campo " + n + "], [" + n +
                                      "].[N°]\r\nFROM [" + n + "]\r\nWHERE ((([" + n + "].[Campo " +
                                      n + "])='l''uno \"e\" l''altro'))\r\nORDER BY [" + n +
                                      "].[N°] DESC;\r\n",
                                  {}});
    }
    // Plain UNION and UNION ALL are told apart by a flag of their stored rows.
    for (const QString& glue : {QStringLiteral("UNION"), QStringLiteral("UNION ALL")})
        c.queries.push_back(Query{"Unione " + glue,
                                  dbQSetOperation,
                                  "SELECT [Campo L'apostrofo] FROM [L'apostrofo]\r\n" + glue +
                                      " SELECT [Campo #Cancelletto] FROM [#Cancelletto];\r\n",
                                  {}});
    roundTrip("nomi.mdb", c, data);
}

// The types of computed columns, read from the expressions: parentheses, operators and dates
// inside strings and bracketed names are text, not SQL.
TEST_F(ReaderRoundTrip, ComputedColumnsLookPastQuotedParts) {
    Table t;
    t.name = "T";
    t.fields = {Field{"Testo", dbText, 40}, Field{"Numero", dbLong, 4}, Field{"Costo (euro)", dbCurrency, 8}};
    Catalogue c;
    c.tables = {t};
    const struct {
        const char* expression;
        int type;
    } cases[] = {
        {"Len(T.Testo & \")\")", dbLong},
        {"(T.Numero + Len(\")\"))", dbLong},
        {"T.[Costo (euro)] * 2", dbCurrency},
        {"T.Testo & \"1/2\"", dbText},
        {"#1/2/2020# + 1", dbDate},
        {"(T.Numero) = (\"(\")", dbBoolean},
    };
    QStringList columns;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        columns << QString::fromUtf8(cases[i].expression) + QStringLiteral(" AS C%1").arg(i);
    c.queries.push_back(Query{"Calcoli", dbQSelect, "SELECT " + columns.join(", ") + "\r\nFROM T;\r\n", {}});
    const QString file = dir.filePath("calcoli.mdb");
    writeDatabase(file, c, {});
    const Catalogue back = readCatalogue(file);
    const Query* q = nullptr;
    for (const Query& query : back.queries)
        if (query.name == u"Calcoli")
            q = &query;
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->columns.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(q->columns[i].type, cases[i].type) << cases[i].expression;
}

// The writer benchmark's database (500 tables of 30 fields, 200 queries), with rows in its
// first table.
TEST_F(ReaderRoundTrip, LargeDatabase) {
    const Catalogue c = zolvent::tools::largeCatalogue();
    std::vector<TableData> data{zolvent::tools::largeRows(c.tables.front(), 3000)};
    roundTrip("grande.mdb", c, data);
}

} // namespace
