/*
 * Tests the structure archive and its writer. archivioStruttura turns a catalogue into section
 * lines: tables, fields, primary keys, saved queries and, on request, query column blocks, closed
 * by "**fine**". StructureLog runs against a scripted UI: queued file choices and answers go in,
 * and recorded messages, questions and opened files come out. A catalogue reader is injected so
 * the tests can feed a fixed catalogue or one that throws. The ProgramTest fixture supplies app,
 * repo, ui and home, and a project must exist before the writer runs. Tests on real Access files
 * skip themselves when no fixtures are present.
 */
#include "support.h"

#include "access/reader.h"
#include "schema/structure_log.h"

#include <QFile>

#include <functional>

using namespace zolvent;
using namespace zolvent::test;
using schema::ParolaTipo;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Two tables with keys (one of two fields), one without, objects the archive leaves out,
// and two saved queries.
access::Catalogue sampleCatalogue() {
    // The expected archive kSampleArchive is built from this catalogue. MSysObjects, "~TMPCLP1"
    // and "~sq_cForm" have no line in it, while all three user tables and both other queries do.
    access::Catalogue cat;
    // The blanks around " Note " do not reach the archive, which writes "Clienti|Note|Testo|50".
    // The dbDecimal field Importo has no type word, so it is written as "Tipo 20|17".
    cat.tables.push_back(table(u"Clienti"_qs,
                               {field(u"Id"_qs, access::dbLong, 4), field(u" Note "_qs, access::dbText, 50),
                                field(u"Importo"_qs, access::dbDecimal, 17)},
                               {u"Id"_qs}));
    access::Table sys = table(u"MSysObjects"_qs, {field(u"Id"_qs, access::dbLong, 4)});
    // The system attribute is what sets this table apart from the user tables, because its name
    // carries no "~" prefix.
    sys.attributes = access::dbSystemObject;
    cat.tables.push_back(sys);
    cat.tables.push_back(table(u"~TMPCLP1"_qs, {field(u"x"_qs, access::dbLong, 4)}));
    // A two-field key comes out as one line that joins the names with "+": "Righe|IdFattura+Riga".
    cat.tables.push_back(table(u"Righe"_qs,
                               {field(u"IdFattura"_qs, access::dbLong, 4), field(u"Riga"_qs, access::dbInteger, 2),
                                field(u"Testo"_qs, access::dbMemo, 0)},
                               {u"IdFattura"_qs, u"Riga"_qs}));
    access::Table senza = table(u"Senza chiave"_qs, {field(u"Quando"_qs, access::dbDate, 8)});
    // This index is not a primary key, so the key section has no line for "Senza chiave". Its
    // field still shows up under CAMPI.
    senza.indexes.push_back({u"Quando"_qs, false, false, {u"Quando"_qs}});
    cat.tables.push_back(senza);
    // The column list feeds the column blocks: each entry becomes "Elenco|Clienti|Id|Long|4", in
    // the order query|table|field|type|size. The CRLF text becomes three archive lines followed by
    // an empty one.
    cat.queries.push_back(query(u"Elenco"_qs, u"SELECT Clienti.Id, Clienti.Note\r\nFROM Clienti\r\nORDER BY Clienti.Id;\r\n"_qs,
                                access::dbQSelect,
                                {{u"Id"_qs, access::dbLong, 4, u"Clienti"_qs}, {u"Note"_qs, access::dbText, 50, u"Clienti"_qs}}));
    cat.queries.push_back(query(u"~sq_cForm"_qs, u"SELECT 1;\r\n"_qs));
    // An update query has no columns. With column blocks turned on, its block holds the line
    // "Errore apertura query: Operazione non valida." in place of column lines.
    cat.queries.push_back(query(u"Azzera"_qs, u"UPDATE Clienti SET Note = \"\";\r\n"_qs, access::dbQUpdate));
    return cat;
}

// "**fine**" is left out here so that tests can append query column blocks before it.
const QStringList kSampleArchive = {
    u"** Tabelle :"_qs,
    u"'tabella *Clienti"_qs,
    u"'tabella *Righe"_qs,
    u"'tabella *Senza chiave"_qs,
    u""_qs,
    u"** CAMPI"_qs,
    u"Clienti|Id|Long|4"_qs,
    u"Clienti|Note|Testo|50"_qs,
    u"Clienti|Importo|Tipo 20|17"_qs,
    u"Righe|IdFattura|Long|4"_qs,
    u"Righe|Riga|Integer|2"_qs,
    u"Righe|Testo|Memo|0"_qs,
    u"Senza chiave|Quando|Date/Time|8"_qs,
    u""_qs,
    u"** Campi PrimaryKey"_qs,
    u"Clienti|Id"_qs,
    u"Righe|IdFattura+Riga"_qs,
    u""_qs,
    u"** QUERY: Elenco"_qs,
    u"SELECT Clienti.Id, Clienti.Note"_qs,
    u"FROM Clienti"_qs,
    u"ORDER BY Clienti.Id;"_qs,
    u""_qs,
    u"** QUERY: Azzera"_qs,
    u"UPDATE Clienti SET Note = \"\";"_qs,
    u""_qs,
};

// Every line, the last one included, is encoded as Windows-1252 and followed by CRLF. The result
// can be compared byte for byte with the saved file.
QByteArray bytesOf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines)
        out += core::toWindows1252(l) + "\r\n";
    return out;
}

// A reader that returns a catalogue, or fails like a damaged file does.
schema::LettoreCatalogo reader(const access::Catalogue& cat) {
    // The catalogue is captured by value, so each call returns the same full copy however many
    // times the writer reads.
    return [cat](const QString&) { return cat; };
}
access::Catalogue failing(const QString& path) {
    // The thrown message begins with the path, and the UnreadableDatabase test checks for that
    // path in the "Errore: " text.
    throw access::AccessError(path + QStringLiteral(": non è un database Access"));
}

} // namespace

TEST(ParolaTipo, WordsOfTheDaoTypes) {
    const std::pair<int, const char*> cases[] = {
        {1, "Boolean"},  {2, "Byte"},       {3, "Integer"}, {4, "Long"},   {5, "Currency"}, {6, "Single"},
        {7, "Double"},   {8, "Date/Time"},  {10, "Testo"},  {11, "LongBinary"}, {12, "Memo"}, {15, "GUID"},
        {9, "Tipo 9"},   {16, "Tipo 16"},   {20, "Tipo 20"}, {0, "Tipo 0"},
    };
    // Codes with no word fall back to "Tipo " plus the number. For example, 9, 16, 20 and 0 all
    // take that form.
    for (const auto& [type, word] : cases)
        EXPECT_EQ(ParolaTipo(type), QString::fromLatin1(word)) << type;
}

TEST(Archivio, SectionsLineByLine) {
    // Passing false leaves out the query column blocks, so only the sections and the final marker
    // are written.
    const core::TextFile f = schema::archivioStruttura(sampleCatalogue(), false);
    EXPECT_EQ(f.bytes(), bytesOf(kSampleArchive + QStringList{u"**fine**"_qs}));
}

TEST(Archivio, QueryTextAlwaysEndsWithAnEmptyLine) {
    access::Catalogue cat;
    // Without a final line break, with blank lines inside, with bare LF, empty.
    cat.queries.push_back(query(u"Unione"_qs, u"SELECT a FROM t\r\n\r\nUNION SELECT b FROM u"_qs));
    // A bare LF splits lines in the same way as CRLF does.
    cat.queries.push_back(query(u"Lf"_qs, u"SELECT a\nFROM t;\n"_qs));
    cat.queries.push_back(query(u"Vuota"_qs, QString()));
    const QStringList expected = {u"** Tabelle :"_qs, u""_qs, u"** CAMPI"_qs, u""_qs, u"** Campi PrimaryKey"_qs, u""_qs,
                                  u"** QUERY: Unione"_qs, u"SELECT a FROM t"_qs, u"UNION SELECT b FROM u"_qs, u""_qs,
                                  u"** QUERY: Lf"_qs, u"SELECT a"_qs, u"FROM t;"_qs, u""_qs,
                                  u"** QUERY: Vuota"_qs, u""_qs, u"**fine**"_qs};
    EXPECT_EQ(schema::archivioStruttura(cat, false).bytes(), bytesOf(expected));
}

TEST(Archivio, EmptyDatabaseEndsWithTheEmptyLineAndFine) {
    // Even with no objects, each of the three sections keeps its header and its closing empty
    // line.
    const QStringList expected = {u"** Tabelle :"_qs, u""_qs, u"** CAMPI"_qs, u""_qs, u"** Campi PrimaryKey"_qs,
                                  u""_qs, u"**fine**"_qs};
    EXPECT_EQ(schema::archivioStruttura({}, false).bytes(), bytesOf(expected));
}

TEST(Archivio, QueryColumnBlocks) {
    const QStringList expected = kSampleArchive + QStringList{
        u""_qs, u"QUERY|Elenco"_qs, u"Elenco|Clienti|Id|Long|4"_qs, u"Elenco|Clienti|Note|Testo|50"_qs,
        u""_qs, u"QUERY|Azzera"_qs, u"Errore apertura query: Operazione non valida."_qs, u"**fine**"_qs};
    // Passing true adds one block per saved query after the query texts. Each block is an empty
    // line and a "QUERY|name" line, followed by that query's column lines or its error line.
    EXPECT_EQ(schema::archivioStruttura(sampleCatalogue(), true).bytes(), bytesOf(expected));
}

class StructureLogTest : public ProgramTest {
protected:
    // Each call builds a fresh writer over the fixture's shared app, repo and ui, with the given
    // reader.
    schema::StructureLog log(schema::LettoreCatalogo r) { return schema::StructureLog(*app, repo, ui, std::move(r)); }

    // This one-line "vecchio" archive marks the file as untouched: a test that finds it afterwards
    // knows nothing was written.
    void writeOld(int id) { core::TextFile().line(u"vecchio"_qs).save(archivePath(id)); }
};

TEST_F(StructureLogTest, CancelOrEmptyChoiceLeavesTheOldArchive) {
    const int id = project(u"P"_qs);
    writeOld(id);
    // The first queued choice is a cancelled dialog, which ends silently. The second is an empty
    // choice, which gives one Exclamation message. Neither one replaces the archive or opens a
    // file.
    ui.files.push_back(std::nullopt);          // cancelled
    ui.files.push_back(QString());             // nothing chosen
    log(reader(sampleCatalogue())).CreaLogStruttura(u"/non/esiste.mdb"_qs, true);
    EXPECT_TRUE(ui.messages.empty());
    log(reader(sampleCatalogue())).CreaLogStruttura(u"/non/esiste.mdb"_qs, true);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, u"Nessun file selezionato."_qs);
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Exclamation);
    EXPECT_EQ(archiveLines(id), QStringList{u"vecchio"_qs});
    EXPECT_TRUE(ui.opened.isEmpty());
}

TEST_F(StructureLogTest, WritesArchiveAndNoteThenReportsAndOpens) {
    const int id = project(u"P"_qs);
    const QString db = home.filePath(u"Fatture.mdb"_qs);
    ui.files.push_back(db);
    // The same path is queued as the dialog's answer and passed in, so the note in
    // LogMdbi(<id>).txt names it.
    log(reader(sampleCatalogue())).CreaLogStruttura(db, true);
    QFile f(archivePath(id));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytesOf(kSampleArchive + QStringList{u"**fine**"_qs}));
    EXPECT_EQ(core::readTextLines(app->folder.path(QString(u"LOG/LogMdbi("_qs + QString::number(id) + u").txt"_qs))),
              QStringList{u"Database "_qs + db});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, u"Analisi completata!\r\nFile creato in: "_qs + archivePath(id));
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Information);
    EXPECT_EQ(ui.opened, QStringList{archivePath(id)});
    // The busy state is cleared again once the whole run is over.
    EXPECT_FALSE(ui.busy);
}

TEST_F(StructureLogTest, UnreadableDatabaseIsReportedAndChangesNothing) {
    const int id = project(u"P"_qs);
    writeOld(id);
    // Calling scriviArchivio directly skips the file dialog. When the reader throws, the call
    // returns false and reports the error as one Critical message.
    EXPECT_FALSE(log(failing).scriviArchivio(u"/dati/rotto.mdb"_qs, true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(u"Errore: /dati/rotto.mdb"_qs)) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Critical);
    EXPECT_EQ(archiveLines(id), QStringList{u"vecchio"_qs});
    EXPECT_TRUE(ui.opened.isEmpty());
    // Busy is cleared on the failure path too, not only after success.
    EXPECT_FALSE(ui.busy);
}

TEST_F(StructureLogTest, ScriviTabelleCampiQueryRebuildsTheProjectRows) {
    const int id = project(u"P"_qs);
    // Emptying the list first means the final count of two comes from the two runs alone, one file
    // opened per run.
    ui.opened.clear();
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(log(reader(sampleCatalogue())).ScriviTabelleCampiQuery(u"/dati/Fatture.mdb"_qs));
    }
    // The second run replaced the rows of the first.
    const std::vector<repo::Tabella> rows = repo.tabelle(id);
    // Five rows are three user tables plus the queries Elenco and Azzera. The system table and the
    // "~" objects get no row.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].NomeTabella, u"Clienti"_qs);
    EXPECT_EQ(rows[3].NomeTabella, u"Elenco"_qs);
    EXPECT_TRUE(rows[3].Query);
    EXPECT_EQ(rows[3].NomeQuery, u"Elenco"_qs);
    // The rows `import` and `process` write: the text in one line, column names in lower case.
    EXPECT_EQ(rows[3].MyQuery, u" SELECT Clienti.Id, Clienti.Note FROM Clienti ORDER BY Clienti.Id;"_qs);
    const std::vector<repo::Campo> clienti = repo.campi(rows[0].ID);
    ASSERT_EQ(clienti.size(), 3u);
    EXPECT_EQ(clienti[1].Campo, u"Note"_qs);
    EXPECT_TRUE(clienti[0].Index);
    EXPECT_FALSE(clienti[1].Index);
    // Both fields of a two-field key are marked.
    const std::vector<repo::Campo> righe = repo.campi(rows[1].ID);
    EXPECT_TRUE(righe[0].Index);
    EXPECT_TRUE(righe[1].Index);
    EXPECT_FALSE(righe[2].Index);
    const std::vector<repo::Campo> cols = repo.campi(rows[3].ID);
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[1].Campo, u"note"_qs);
    EXPECT_EQ(cols[1].TabellaQuery, u"Clienti"_qs);
    EXPECT_EQ(cols[1].Tipo, u"Testo"_qs);
    EXPECT_EQ(cols[1].Size, 50);
    // The rebuild also writes the archive with column blocks, which follow the plain sections.
    EXPECT_EQ(archiveLines(id).mid(kSampleArchive.size(), 3),
              (QStringList{u""_qs, u"QUERY|Elenco"_qs, u"Elenco|Clienti|Id|Long|4"_qs}));
    EXPECT_EQ(ui.opened.size(), 2);
}

TEST_F(StructureLogTest, ScriviTabelleCampiQueryNeedsAProjectAndKeepsRowsOnFailure) {
    // An ID of 0 stands for no selected project. The call stops with that message before any data
    // is read.
    app->state.myStruct.ID = 0;
    EXPECT_FALSE(log(reader(sampleCatalogue())).ScriviTabelleCampiQuery(u"/dati/Fatture.mdb"_qs));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, u"Seleziona prima il progetto da Analizzare"_qs);
    EXPECT_EQ(ui.messages[0].title, u"OK"_qs);

    const int id = project(u"P"_qs);
    ASSERT_TRUE(log(reader(sampleCatalogue())).ScriviTabelleCampiQuery(u"/dati/Fatture.mdb"_qs, false));
    const auto before = repo.tabelle(id);
    EXPECT_FALSE(log(failing).ScriviTabelleCampiQuery(u"/dati/Fatture.mdb"_qs, false));
    EXPECT_EQ(repo.tabelle(id).size(), before.size());
    // The same first row ID shows that the failed run neither deleted nor re-inserted the rows.
    EXPECT_EQ(repo.tabelle(id).front().ID, before.front().ID);
}

// ---- Real Access files

class ArchiveFixtureTest : public ProgramTest {
protected:
    // The project is named after the fixture. If writing fails, an empty list is returned instead
    // of reading a file that may not exist.
    QStringList archiveOf(const char* fixtureName) {
        const int id = project(QString::fromLatin1(fixtureName));
        schema::StructureLog log(*app, repo, ui);
        EXPECT_TRUE(log.scriviArchivio(fixture(fixtureName), false)) << ui.texts().join(u'\n').toStdString();
        return QFileInfo::exists(archivePath(id)) ? archiveLines(id) : QStringList();
    }
};

TEST_F(ArchiveFixtureTest, Northwind) {
    SKIP_WITHOUT_FIXTURES();
    const QStringList lines = archiveOf("northwind.mdb");
    const QStringList tables = {u"Categories"_qs, u"Customers"_qs, u"Employees"_qs, u"Order Details"_qs,
                                u"Orders"_qs, u"Products"_qs, u"Shippers"_qs, u"Suppliers"_qs};
    ASSERT_GE(lines.size(), 10);
    // The first ten lines are the header, the eight user tables in this order, and the empty line
    // that closes the section.
    EXPECT_EQ(lines.mid(0, 10), QStringList{u"** Tabelle :"_qs} + [&] {
                  QStringList l;
                  for (const QString& t : tables)
                      l << u"'tabella *"_qs + t;
                  return l;
              }() + QStringList{u""_qs});
    for (const char* line : {"Order Details|UnitPrice|Currency|8", "Order Details|Quantity|Integer|2",
                             "Orders|OrderID|Long|4", "Orders|OrderDate|Date/Time|8", "Employees|Notes|Memo|0",
                             "Categories|Picture|LongBinary|0", "Products|Discontinued|Boolean|1",
                             "Customers|CustomerID|Testo|5"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
    const qsizetype keys = lines.indexOf(u"** Campi PrimaryKey"_qs);
    ASSERT_GT(keys, 0);
    // The key section must be preceded by the empty line that closes CAMPI.
    EXPECT_EQ(lines[keys - 1], u""_qs);
    EXPECT_TRUE(lines.mid(keys).contains(u"Order Details|OrderID+ProductID"_qs));
    EXPECT_TRUE(lines.mid(keys).contains(u"Customers|CustomerID"_qs));

    // Each saved query: its header, its SQL text as the database gives it, an empty line.
    const access::Catalogue cat = access::readCatalogue(fixture("northwind.mdb"));
    int queries = 0;
    for (const access::Query& q : cat.queries) {
        if (q.name.startsWith(u'~'))
            continue;
        ++queries;
        const qsizetype at = lines.indexOf(u"** QUERY: "_qs + q.name);
        ASSERT_GT(at, keys) << q.name.toStdString();
        QStringList sql = q.sql.split(u"\r\n"_qs);
        // Text that ends in CRLF leaves an empty last piece after the split. That piece is the
        // section's closing empty line, not part of the query.
        if (sql.last().isEmpty())
            sql.removeLast();
        EXPECT_EQ(lines.mid(at + 1, sql.size()), sql) << q.name.toStdString();
        EXPECT_EQ(lines.value(at + 1 + sql.size()), u""_qs) << q.name.toStdString();
    }
    EXPECT_GE(queries, 15);
    EXPECT_EQ(lines.last(), u"**fine**"_qs);
}

TEST_F(ArchiveFixtureTest, DecimalFieldsAndEmptyDatabase) {
    SKIP_WITHOUT_FIXTURES();
    const QStringList numeric = archiveOf("numeric-v2000.mdb");
    EXPECT_TRUE(std::any_of(numeric.begin(), numeric.end(),
                            [](const QString& l) { return l.endsWith(u"|Tipo 20|17"_qs) || l.contains(u"|Tipo 20|"_qs); }))
        << numeric.join(u'\n').toStdString();
    // An empty database writes only the three empty sections and the final marker.
    const QStringList empty = archiveOf("empty-v2000.mdb");
    EXPECT_EQ(empty, (QStringList{u"** Tabelle :"_qs, u""_qs, u"** CAMPI"_qs, u""_qs, u"** Campi PrimaryKey"_qs,
                                  u""_qs, u"**fine**"_qs}));
}

TEST_F(ArchiveFixtureTest, DamagedFilesEndInAMessage) {
    SKIP_WITHOUT_FIXTURES();
    const int id = project(u"P"_qs);
    core::TextFile().line(u"vecchio"_qs).save(archivePath(id));
    const QString notAccess = home.filePath(u"testo.mdb"_qs);
    core::TextFile().line(u"non sono un database"_qs).save(notAccess);
    // The three bad inputs are a damaged fixture, a text file with an .mdb name and a missing
    // path. Each one must end in a single Critical message and leave the old archive in place.
    for (const QString& bad : {fixture("bad/crash-usage-map.mdb"), notAccess, home.filePath(u"manca.mdb"_qs)}) {
        ui.messages.clear();
        schema::StructureLog log(*app, repo, ui);
        EXPECT_FALSE(log.scriviArchivio(bad, false)) << bad.toStdString();
        ASSERT_EQ(ui.messages.size(), 1u) << bad.toStdString();
        EXPECT_EQ(ui.messages[0].icon, core::Icon::Critical) << bad.toStdString();
        EXPECT_EQ(archiveLines(id), QStringList{u"vecchio"_qs}) << bad.toStdString();
    }
}

TEST_F(StructureLogTest, ASmallerCatalogueFromADamagedFileReplacesTheProjectsOnlyWhenConfirmed) {
    const int id = project(u"P"_qs);
    ASSERT_TRUE(
        log(reader(sampleCatalogue())).ScriviTabelleCampiQuery(u"/dati/Fatture.mdb"_qs, false));
    const auto rows = [&] {
        QStringList out;
        for (const repo::Tabella& t : repo.tabelle(id)) {
            out << QStringLiteral("%1 %2").arg(t.ID).arg(t.NomeTabella);
            for (const repo::Campo& c : repo.campi(t.ID))
                out << QStringLiteral("  %1 %2 %3").arg(c.ID).arg(c.Campo).arg(c.Index);
        }
        return out;
    };
    const QStringList before = rows();

    // The file lost a table to damage the reader did not see, and a system object's
    // properties to damage it skipped.
    access::Catalogue damaged = sampleCatalogue();
    // Dropping Clienti leaves two tables, one fewer than the project rows already hold, so this
    // catalogue reads as damaged.
    damaged.tables.erase(damaged.tables.begin());
    damaged.skipped << u"proprietà dell'oggetto di sistema MSysNavPaneGroups"_qs;
    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"archive",
         [&] { return log(reader(damaged)).scriviArchivio(u"/dati/Fatture.mdb"_qs, false); }},
        {"archive and catalogue",
         [&] {
             return log(reader(damaged)).ScriviTabelleCampiQuery(u"/dati/Fatture.mdb"_qs, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::TextFile().line(u"vecchio"_qs).save(archivePath(id));
        ui.questions.clear();
        ui.messages.clear();
        // No answer is queued, so the question gets its default answer of No. Each path then
        // returns false, after showing the skipped items in an Exclamation message, and changes
        // neither rows nor archive.
        EXPECT_FALSE(c.run()); // unscripted: the default answer, No
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_TRUE(ui.questions[0].text.contains(u"danneggiato"_qs))
            << ui.questions[0].text.toStdString();
        EXPECT_TRUE(ui.texts(core::Icon::Exclamation).join(u' ').contains(u"MSysNavPaneGroups"_qs));
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(archiveLines(id), QStringList{u"vecchio"_qs});
    }
    // Confirmed, the smaller catalogue is taken.
    ui.answers.push_back(true);
    // With the queued Yes, the rows are rebuilt as four: Righe, Senza chiave, Elenco and Azzera.
    ASSERT_TRUE(log(reader(damaged)).ScriviTabelleCampiQuery(u"/dati/Fatture.mdb"_qs, false));
    EXPECT_EQ(repo.tabelle(id).size(), 4u);
    // Skipped system parts alone, with every user table there, ask nothing.
    access::Catalogue whole = sampleCatalogue();
    whole.skipped << u"proprietà dell'oggetto di sistema MSysNavPaneGroups"_qs;
    ui.questions.clear();
    // The catalogue still holds every user table, so the skipped system entry alone raises no
    // question.
    ASSERT_TRUE(log(reader(whole)).ScriviTabelleCampiQuery(u"/dati/Fatture.mdb"_qs, false));
    EXPECT_TRUE(ui.questions.empty());
}
