// The database rebuild: a project's selected tables and queries become an empty Access file.

#include "../support/process_run.h"
#include "access/reader.h"
#include "libmdb_read.h"
#include "schema/rebuild.h"

#include "core/recording_ui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <set>

using namespace zolvent;
using zolvent::access::testing::readWithLibmdb;

namespace {

// Each case pairs a type word with the DAO number TipoDao should return. Known words such as
// "Testo" map to numbers. "Tipo N" gives N only for some N: 20 and 9 pass, while 16 and 99 give
// empty. Matching is case-sensitive, since "long" gives an empty string.
TEST(TipoDao, WordsAndTheirDaoNumbers) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"Long", "4"},      {"Double", "7"},   {"Date/Time", "8"},   {"Boolean", "1"}, {"Testo", "10"},
        {"Memo", "12"},     {"Integer", "3"},  {"Byte", "2"},        {"Currency", "5"}, {"Single", "6"},
        {"LongBinary", "11"}, {"GUID", "15"},  {"Tipo 20", "20"},    {"Tipo 9", "9"},   {"Tipo 16", ""},
        {"Tipo 99", ""},    {"long", ""},      {"Text", ""},         {"", ""},          {"Tipo", ""},
    };
    for (const auto& [word, number] : cases)
        EXPECT_EQ(schema::TipoDao(word), number) << word.toStdString();
}

// tipoQuery derives the DAO query kind from the SQL text. A PARAMETERS clause still yields a
// select, and INTO and UNION count only as bare keywords. So "SELECT [INTO] FROM A;" and a quoted
// "UNION" both stay plain selects.
TEST(TipoQuery, KindFromSqlText) {
    const std::vector<std::pair<QString, int>> cases = {
        {"SELECT * FROM A;", access::dbQSelect},
        {"PARAMETERS x Long;\r\nSELECT * FROM A WHERE B = x;", access::dbQSelect},
        {"SELECT A.x INTO B\r\nFROM A;", access::dbQMakeTable},
        {"SELECT [INTO] FROM A;", access::dbQSelect},
        {"SELECT x FROM A UNION SELECT y FROM B;", access::dbQSetOperation},
        {"SELECT \"UNION\" FROM A;", access::dbQSelect},
        {"DELETE * FROM A;", access::dbQDelete},
        {"UPDATE A SET x = 1;", access::dbQUpdate},
        {"INSERT INTO A SELECT * FROM B;", access::dbQAppend},
        {"TRANSFORM Count(x) SELECT y FROM A GROUP BY y PIVOT z;", access::dbQCrosstab},
        {"CREATE TABLE T (x LONG);", access::dbQDDL},
    };
    for (const auto& [sql, type] : cases)
        EXPECT_EQ(schema::tipoQuery(sql), type) << sql.toStdString();
}

// Fixture that gives each test an empty home folder, a fresh repository file, an Application
// rooted there and one project "Prova" whose database is Esempio.mdb. RecordingUi collects the
// messages the rebuild shows.
class RebuildTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    std::unique_ptr<core::Application> app;
    repo::Repository repo;
    core::RecordingUi ui;
    int project = 0;

    // Makes the Database folder first, then creates the repository file inside it, builds the
    // Application on the home path and opens the same file.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(home.filePath("Database")));
        repo::Repository::create(home.filePath("Database/Zolvent.MDB"));
        app = std::make_unique<core::Application>(home.path());
        repo.open(home.filePath("Database/Zolvent.MDB"));
        repo::Progetto p;
        p.Nomeprogetto = "Prova";
        p.Database = "Esempio.mdb";
        project = repo.addProgetto(p);
    }
    // Adds a table row for the project plus one field row per (name, type word, size) tuple, all
    // tied to the new id. The id is returned so tests can update those fields later.
    int addTable(const QString& name, bool selected, std::vector<std::tuple<QString, QString, int>> fields) {
        repo::Tabella t;
        t.IdProgetto = project;
        t.NomeTabella = name;
        t.Seleziona = selected;
        const int id = repo.addTabella(t);
        for (const auto& [campo, tipo, size] : fields) {
            repo::Campo c;
            c.IdTabella = id;
            c.IdProgetto = project;
            c.Campo = campo;
            c.Tipo = tipo;
            c.Size = size;
            repo.addCampo(c);
        }
        return id;
    }
    // A query is stored as a table row whose SQL is attached afterwards through setQuery, so
    // selection works the same way for tables and queries.
    void addQuery(const QString& name, bool selected, const QString& sql) {
        repo::Tabella t;
        t.IdProgetto = project;
        t.NomeTabella = name;
        t.Seleziona = selected;
        const int id = repo.addTabella(t);
        repo.setQuery(id, sql);
    }
    // Where the rebuild writes its output: Database/LOG under the project's database name.
    QString target() const { return app->folder.path(u"Database/LOG/Esempio.mdb"); }
};

TEST_F(RebuildTest, SelectedTablesAndQueriesBecomeAnEmptyDatabase) {
    addTable("Zeta", true, {{"Id", "Long", 4}, {"Nome", "Testo", 40}, {"Note", "Memo", 0}, {"Prezzo", "Double", 8},
                            {"Quando", "Date/Time", 8}, {"Fatto", "Boolean", 1}, {"Pezzi", "Integer", 2},
                            {"Costo", "Currency", 8}});
    addTable("alfa", true, {{"Codice", "Testo", 10}});
    addTable("Esclusa", false, {{"x", "Long", 4}});
    addQuery("Elenco", true, "SELECT Zeta.Nome\r\nFROM Zeta\r\nORDER BY Zeta.Nome;\r\n");
    addQuery("Esclusa Q", false, "SELECT * FROM Zeta;");

    // A success reports exactly one Information message that gives the native path of the new
    // file.
    ASSERT_TRUE(schema::creaNewMdbVuoto(*app, repo, ui, project, "Esempio.mdb"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Database creato correttamente!\nLo trovi in \n" + QDir::toNativeSeparators(target()));
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Information);

    // Only the two selected tables come back; "Esclusa" is not selected and is absent.
    const auto db = readWithLibmdb(target());
    ASSERT_EQ(db.tables.size(), 2u);
    EXPECT_EQ(db.tables[0].name, "alfa"); // name order, without regard to case
    EXPECT_EQ(db.tables[1].name, "Zeta");
    const auto& z = db.tables[1];
    // Expected libmdb type codes and byte sizes. Testo of size 40 reads back as 80, twice the
    // character count, and Memo and Boolean report 0.
    const std::vector<std::tuple<QString, int, int>> expected = {
        {"Id", 4, 4},     {"Nome", 10, 80},    {"Note", 12, 0},  {"Prezzo", 7, 8},   {"Quando", 8, 8},
        {"Fatto", 1, 0},  {"Pezzi", 3, 2},     {"Costo", 5, 8}};
    ASSERT_EQ(z.fields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(z.fields[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(z.fields[i].type, std::get<1>(expected[i])) << z.fields[i].name.toStdString();
        EXPECT_EQ(z.fields[i].size, std::get<2>(expected[i])) << z.fields[i].name.toStdString();
    }
    // No field carries a key flag and there is no source database, so there is no primary key. The
    // file holds no rows, and only the selected query is present.
    EXPECT_TRUE(z.primaryKey.isEmpty());
    EXPECT_EQ(z.rowCount, 0);
    EXPECT_EQ(db.queries, QStringList{"Elenco"});
}

// With no selected table the rebuild fails before writing, even though a query is selected. The
// file planted beforehand must still hold "vecchio".
TEST_F(RebuildTest, NoSelectedTableTouchesNothing) {
    addTable("Esclusa", false, {{"x", "Long", 4}});
    addQuery("Elenco", true, "SELECT * FROM Esclusa;");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target()).path()));
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vecchio");
    old.close();
    EXPECT_FALSE(schema::creaNewMdbVuoto(*app, repo, ui, project, "Esempio.mdb"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Record 0 - Tabelle Vuote Procedura CreaDataAssess chiude");
    EXPECT_EQ(ui.messages[0].title, "KO!");
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Critical);
    // Reopens the planted file to prove its contents were not touched.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "vecchio");
}

// A second run must leave only Seconda, so the file from the first run is replaced, not added to.
TEST_F(RebuildTest, RunningTwiceReplacesTheFile) {
    addTable("Prima", true, {{"x", "Long", 4}});
    ASSERT_TRUE(schema::creaNewMdbVuoto(*app, repo, ui, project, "Esempio.mdb"));
    // Deselects Prima, so only the table added next is selected.
    repo.setSelezionaTutte(project, false);
    addTable("Seconda", true, {{"y", "Testo", 5}});
    ASSERT_TRUE(schema::creaNewMdbVuoto(*app, repo, ui, project, "Esempio.mdb"));
    const auto db = readWithLibmdb(target());
    ASSERT_EQ(db.tables.size(), 1u);
    EXPECT_EQ(db.tables[0].name, "Seconda");
    EXPECT_TRUE(db.queries.isEmpty());
}

// Each case adds one faulty object beside the good table Buona and expects the rebuild to fail
// with a message naming that object. The file from the first run must stay readable with the same
// table count, and no other file may appear in LOG.
TEST_F(RebuildTest, FailuresNameTheObjectAndKeepTheEarlierFile) {
    addTable("Buona", true, {{"x", "Long", 4}});
    ASSERT_TRUE(schema::creaNewMdbVuoto(*app, repo, ui, project, "Esempio.mdb"));
    const auto before = readWithLibmdb(target());

    // what labels the case in failure output, setUp adds the faulty object, and expected is the
    // part of the message after the fixed prefix.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"field name with a bracket", [&] { addTable("Rotta", true, {{"a[1]", "Long", 4}}); }, "Tabella \"Rotta\""},
        {"same field twice", [&] { addTable("Doppia", true, {{"x", "Long", 4}, {"X", "Testo", 3}}); }, "Tabella \"Doppia\""},
        {"query the writer cannot parse", [&] { addQuery("Sbagliata", true, "SELECT x FROM"); }, "Query \"Sbagliata\""},
        {"a type of recent Access versions", [&] { addTable("Grande", true, {{"Numero", "Tipo 16", 8}}); }, "Tabella \"Grande\": campo \"Numero\""},
        {"text longer than the file holds", [&] { addTable("Lunga", true, {{"Descrizione", "Testo", 256}}); }, "Tabella \"Lunga\": campo \"Descrizione\""},
        // a type no version of Access knows, and a word that names no type: never text
        {"a type number no version knows", [&] { addTable("Strana", true, {{"Strano", "Tipo 99", 0}}); },
         "Tabella \"Strana\": campo \"Strano\": tipo 99 non supportato"},
        {"a word that names no type", [&] { addTable("Vuota", true, {{"Vuoto", "", 0}}); },
         "Tabella \"Vuota\": campo \"Vuoto\": tipo \"\" sconosciuto"},
        {"a misspelt word", [&] { addTable("Sbagliata", true, {{"x", "Lung", 4}}); },
         "Tabella \"Sbagliata\": campo \"x\": tipo \"Lung\" sconosciuto"},
    };
    for (const Case& c : cases) {
        // Resets the selection to Buona alone. Objects added by earlier cases stay in the
        // repository unselected, so each run meets only one faulty object.
        repo.setSelezionaTutte(project, false);
        repo.setSelezionaPerNome(project, "Buona", true);
        c.setUp();
        // Clears earlier messages so the check below sees only this run's single message.
        ui.messages.clear();
        EXPECT_FALSE(schema::creaNewMdbVuoto(*app, repo, ui, project, "Esempio.mdb")) << c.what;
        ASSERT_EQ(ui.messages.size(), 1u) << c.what;
        EXPECT_TRUE(ui.messages[0].text.startsWith("Procedura CreaDataAssess - " + c.expected)) << ui.messages[0].text.toStdString();
        EXPECT_EQ(ui.messages[0].title, "Errore");
        // The earlier file still opens through libmdb with the same number of tables.
        EXPECT_EQ(readWithLibmdb(target()).tables.size(), before.tables.size()) << c.what;
        // Only Esempio.mdb is in the folder, so a failed run leaves no partial or temporary file
        // beside it.
        EXPECT_EQ(QDir(QFileInfo(target()).path()).entryList(QDir::Files), QStringList{"Esempio.mdb"}) << c.what;
    }
}

// An .accdb source name is rebuilt as an .mdb with the same base name, so Archivio.accdb gives
// Archivio.mdb, and nothing else is written to LOG.
TEST_F(RebuildTest, AnAccdbSourceIsRebuiltUnderAnMdbName) {
    addTable("Buona", true, {{"x", "Long", 4}});
    ASSERT_TRUE(schema::creaNewMdbVuoto(*app, repo, ui, project, "Archivio.accdb"));
    EXPECT_EQ(QDir(app->folder.path(u"Database/LOG")).entryList(QDir::Files), QStringList{"Archivio.mdb"});
    EXPECT_EQ(readWithLibmdb(app->folder.path(u"Database/LOG/Archivio.mdb")).tables.size(), 1u);
}

// A parent step, a sub-folder, a drive path and an empty name are all refused with the same
// message prefix.
TEST_F(RebuildTest, DatabaseNameMustBeAPlainFileName) {
    addTable("Buona", true, {{"x", "Long", 4}});
    for (const QString& name : {QString("../fuori.mdb"), QString("sub/dentro.mdb"), QString("C:\\x.mdb"), QString("")}) {
        ui.messages.clear();
        EXPECT_FALSE(schema::creaNewMdbVuoto(*app, repo, ui, project, name));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(ui.messages[0].text.startsWith("Procedura CreaDataAssess - nome del database non valido"));
    }
    // ../fuori.mdb taken from Database/LOG would land in Database, and it must not exist there.
    EXPECT_FALSE(QFile::exists(home.filePath("Database/fuori.mdb")));
}

TEST_F(RebuildTest, KeyFieldsOfTheCatalogueBecomeThePrimaryKey) {
    // No source database: the key comes from the catalogue's key flags, in field order.
    const int id = addTable("Righe", true,
                            {{"Ordine", "Long", 4}, {"Nota", "Memo", 0}, {"Prodotto", "Long", 4}});
    addTable("Senza chiave", true, {{"x", "Long", 4}});
    // Sets the key flag in the Campi table directly on Ordine and Prodotto. Nota lies between them
    // without the flag, so the key keeps field order and skips it.
    repo.exec(
        "UPDATE Campi SET \"Index\" = 1 WHERE IdTabella = ? AND Campo IN ('Ordine', 'Prodotto')",
        {id});
    ASSERT_TRUE(schema::creaNewMdbVuoto(*app, repo, ui, project, "Esempio.mdb"));
    // Rows are not needed, so fetchRows is skipped.
    const auto db = readWithLibmdb(target(), false);
    ASSERT_EQ(db.tables.size(), 2u);
    EXPECT_EQ(db.tables[0].name, "Righe");
    EXPECT_EQ(db.tables[0].primaryKey, (QStringList{"Ordine", "Prodotto"}));
    EXPECT_TRUE(db.tables[1].primaryKey.isEmpty());
}

// ---- A rebuild from the command line on Access fixtures, read back by four readers.

using zolvent::tests::ProcessRun;

// Every outside program run here gets a limit of 120000 ms, two minutes.
ProcessRun runProgram(const QString& program, const QStringList& args) {
    return zolvent::tests::runProcess(program, args, {.timeoutMs = 120000});
}

// Per user table: the AutoNumber fields, and every index as "P|U|name|field+field" (P, U: 1 or 0).
using KeyFacts = std::map<QString, std::pair<QStringList, std::set<QString>>>;

// Builds the "P|U|name|fields" text of one index. A primary index also counts as unique, so a
// primary key PK over a and b gives "1|1|PK|a+b" whatever its own unique flag says.
QString indexFact(const access::Index& i) {
    return QString("%1|%2|%3|%4")
        .arg(int(i.primary))
        .arg(int(i.unique || i.primary))
        .arg(i.name, i.fields.join(u'+'));
}

// The facts of one table as a reader gives it (ours and libmdb's have the same members).
template <class Table> void addKeyFacts(KeyFacts& out, const Table& t) {
    // Creates the table's entry on first use, so a table with no AutoNumber and no index still
    // appears with empty members and table names are compared as well.
    auto& [autos, indexes] = out[t.name];
    for (const access::Field& f : t.fields)
        if (f.autoNumber)
            autos << f.name;
    for (const access::Index& i : t.indexes)
        indexes.insert(indexFact(i));
}

// Leaves out system and linked tables, so only the source's own user tables are compared.
KeyFacts factsOfOurReader(const access::Catalogue& c) {
    KeyFacts out;
    for (const access::Table& t : c.tables)
        if (!t.isSystem() && !t.isLinked())
            addKeyFacts(out, t);
    return out;
}

// Reads no rows; only fields and indexes feed the facts.
KeyFacts factsOfLibmdb(const QString& file) {
    KeyFacts out;
    for (const auto& t : readWithLibmdb(file, false).tables)
        addKeyFacts(out, t);
    return out;
}

// mdb-schema's PostgreSQL form: its index, primary key and SERIAL (AutoNumber) lines.
QStringList keyLinesOfMdbSchema(const QString& file) {
    // Runs mdb-schema with the postgres form and keeps the lines that mention INDEX, PRIMARY KEY
    // or SERIAL, except FOREIGN KEY lines. The kept lines are trimmed and sorted, so their order
    // in the output does not matter.
    const ProcessRun r = runProgram("mdb-schema", {file, "postgres"});
    EXPECT_EQ(r.exitCode, 0) << r.report();
    QStringList lines;
    static const QRegularExpression keyLine("INDEX|PRIMARY KEY|SERIAL");
    for (const QString& l : QString::fromUtf8(r.out).split(u'\n'))
        if (keyLine.match(l).hasMatch() && !l.contains("FOREIGN KEY"))
            lines << l.trimmed();
    lines.sort();
    return lines;
}

// mdb-reader's AutoNumber columns per table, as "table.column".
QStringList autoNumbersOfMdbReader(const QString& file) {
    // Runs the node script at ZOLVENT_MDB_DUMP and reads the JSON tables array. Each column whose
    // autoLong is true is listed as "table.column", sorted.
    const ProcessRun r = runProgram("node", {ZOLVENT_MDB_DUMP, file});
    EXPECT_EQ(r.exitCode, 0) << r.report();
    QStringList out;
    for (const QJsonValue& t : QJsonDocument::fromJson(r.out).object()["tables"].toArray())
        for (const QJsonValue& c : t.toObject()["columns"].toArray())
            if (c.toObject()["autoLong"].toBool())
                out << t.toObject()["name"].toString() + u'.' + c.toObject()["name"].toString();
    out.sort();
    return out;
}

// Rebuilds each fixture through the command-line program and checks that keys, indexes,
// AutoNumbers, relationships and saved queries match the source. The check uses our reader, libmdb
// and mdb-schema, plus mdb-reader when it is installed.
TEST(RebuildFromSource, KeysIndexesAutoNumbersAndRelationshipsOfTheSourceDatabase) {
    const QDir fixtures(ZOLVENT_FIXTURES_DIR);
    if (!fixtures.exists())
        GTEST_SKIP() << "Access fixtures not found in " << ZOLVENT_FIXTURES_DIR;
    // The mdb-reader comparison runs only when node is on PATH and node_modules/mdb-reader sits
    // beside the dump script.
    const bool mdbReader =
        !QStandardPaths::findExecutable("node").isEmpty() &&
        QFileInfo::exists(QFileInfo(ZOLVENT_MDB_DUMP).absolutePath() + "/node_modules/mdb-reader");
    for (const QString& name : {QString("northwind.mdb"), QString("index-v2000.mdb")}) {
        SCOPED_TRACE(name.toStdString());
        const QString source = fixtures.filePath(name);
        // A fresh home for each fixture, so the two runs share no repository.
        QTemporaryDir home;
        // Runs the CLI against this home and expects exit code 0 from every step.
        auto z = [&](const QStringList& args) {
            const ProcessRun r = runProgram(ZOLVENT_CLI, QStringList{"--home", home.path()} + args);
            EXPECT_EQ(r.exitCode, 0) << r.report();
        };
        // The steps run in order: init the home, add the project with the fixture as source,
        // import it, select all its objects, then rebuild.
        z({"init"});
        z({"project", "add", "--name", "Prova", "--source", source, "--dest",
           home.filePath("sito")});
        z({"--yes", "import", "Prova"});
        z({"select", "Prova", "--all"});
        z({"rebuild", "Prova"});
        // The rebuilt file keeps the fixture's name; both fixtures are already .mdb.
        const QString rebuilt = home.filePath("Database/LOG/" + name);
        ASSERT_TRUE(QFile::exists(rebuilt));

        // Our reader.
        const access::Catalogue before = access::readCatalogue(source);
        const access::Catalogue after = access::readCatalogue(rebuilt);
        const KeyFacts ours = factsOfOurReader(before);
        EXPECT_EQ(factsOfOurReader(after), ours);
        // Counts the primary indexes (facts starting "1|"), so the comparison cannot pass on two
        // empty sets.
        int keys = 0;
        for (const auto& [table, facts] : ours)
            for (const QString& i : facts.second)
                keys += i.startsWith("1|");
        EXPECT_GT(keys, 0);
        // Relationships between the tables, with their integrity, cascades and kind of join.
        QStringList relBefore, relAfter;
        for (const auto& r : before.relationships)
            relBefore << r.name + u'|' + r.table + u'|' + r.fields.join(u'+') + u'|' +
                             r.referencedTable + u'|' + r.referencedFields.join(u'+') +
                             QString("|%1").arg(r.attributes);
        for (const auto& r : after.relationships)
            relAfter << r.name + u'|' + r.table + u'|' + r.fields.join(u'+') + u'|' +
                            r.referencedTable + u'|' + r.referencedFields.join(u'+') +
                            QString("|%1").arg(r.attributes);
        // Drops from the source list only the relationships whose table, the second field, starts
        // with MSys; the rebuilt list is compared as it is.
        relBefore.removeIf(
            [&](const QString& r) { return r.section(u'|', 1, 1).startsWith("MSys"); });
        EXPECT_EQ(relAfter, relBefore);

        // Every saved query with the source's text, byte for byte, and its kind.
        ASSERT_EQ(after.queries.size(), before.queries.size());
        for (std::size_t q = 0; q < before.queries.size(); ++q) {
            EXPECT_EQ(after.queries[q].name, before.queries[q].name);
            EXPECT_EQ(after.queries[q].type, before.queries[q].type)
                << before.queries[q].name.toStdString();
            EXPECT_EQ(after.queries[q].sql.toStdString(), before.queries[q].sql.toStdString());
        }

        // libmdb, the mdbtools commands and mdb-reader agree.
        EXPECT_EQ(factsOfLibmdb(rebuilt), factsOfLibmdb(source));
        EXPECT_EQ(keyLinesOfMdbSchema(rebuilt), keyLinesOfMdbSchema(source));
        // Skipped when node or the mdb-reader package is missing, as decided above.
        if (mdbReader)
            EXPECT_EQ(autoNumbersOfMdbReader(rebuilt), autoNumbersOfMdbReader(source));
    }
}

} // namespace
