/*
 * Tests how a project's structure archive is turned into its Tabelle and Campi rows in the
 * repository. Each test builds an access::Catalogue and saves it as the archive with
 * schema::archivioStruttura. It then runs ElaboraLog::MnuElabora_Click (or importa, or
 * GeneraNuovoProgetto) against a recording UI with scripted answers, and reads the rows back
 * through repo.tabelle and repo.campi. The fixture collects the titles and the reload count that
 * the hooks report. dump takes a snapshot of a project's rows, which shows that a refusal, a
 * repository failure or a truncated archive leaves the previous catalogue as it was.
 */
#include "support.h"

#include "access/reader.h"
#include "schema/processing.h"
#include "schema/structure_log.h"

#include <QSqlQuery>

using namespace zolvent;
using namespace zolvent::test;

namespace {

// Fatture: two tables with keys (one of two fields), a table named CONFIGCAMPI, a table
// with a name longer than 20 characters, names with quotes, and queries.
access::Catalogue fatture() {
    access::Catalogue cat;
    cat.tables.push_back(table(u"Clienti"_qs,
                               {field(u"Id"_qs, access::dbLong, 4), field(u"Nome"_qs, access::dbText, 50),
                                field(u"Citta"_qs, access::dbText, 30)},
                               {u"Id"_qs}));
    cat.tables.push_back(table(u"Ordini"_qs,
                               {field(u"Id"_qs, access::dbLong, 4), field(u"IdCliente"_qs, access::dbLong, 4),
                                field(u"Data"_qs, access::dbDate, 8)},
                               {u"Id"_qs}));
    cat.tables.push_back(table(u"Righe"_qs,
                               {field(u"IdFattura"_qs, access::dbLong, 4), field(u"Riga"_qs, access::dbInteger, 2),
                                field(u"Prezzo"_qs, access::dbCurrency, 8)},
                               {u"IdFattura"_qs, u"Riga"_qs}));
    cat.tables.push_back(table(u"CONFIGCAMPI"_qs, {field(u"Campo"_qs, access::dbText, 50)}, {u"Campo"_qs}));
    cat.tables.push_back(table(u"Anagrafica clienti estesa"_qs, {field(u"Codice"_qs, access::dbText, 10)}));
    // Single and double quotes in both the table name and the field name, with the key on the
    // quoted field, so the quoting must survive the archive and the inserts.
    cat.tables.push_back(table(u"L'Elenco \"vero\""_qs, {field(u"D'Amico"_qs, access::dbText, 10)}, {u"D'Amico"_qs}));
    // The query text uses CRLF line ends and a trailing CRLF; RebuildsTablesFieldsKeysAndQueries
    // expects them folded into one line that starts with a blank.
    cat.queries.push_back(query(u"Clienti per citta"_qs,
                                u"SELECT Clienti.Nome, Clienti.Citta AS Luogo\r\nFROM Clienti\r\nWHERE Clienti.Nome <> \"x\";\r\n"_qs));
    cat.queries.push_back(query(u"Totali"_qs, u"SELECT Count(Ordini.Id) AS Totale\r\nFROM Ordini;\r\n"_qs));
    // Uses the FROM aliases c and r and a column Data with no table part, so column lookup must
    // resolve aliases and search the FROM tables for a bare name.
    cat.queries.push_back(query(u"Con alias"_qs,
                                u"SELECT c.Nome, Data, r.Prezzo\r\nFROM (Clienti AS c INNER JOIN Ordini ON c.Id = Ordini.IdCliente) "
                                u"INNER JOIN Righe AS r ON Ordini.Id = r.IdFattura;\r\n"_qs));
    return cat;
}

class ProcessingTest : public ProgramTest {
protected:
    // Writes the project's archive from a catalogue, as CreaLogStruttura does.
    void writeArchive(int id, const access::Catalogue& cat, bool conColonne = false) {
        (void)id;
        // The path comes from app->state.myStruct.ID. conColonne is passed to archivioStruttura;
        // ColumnBlocksAreNotQueryText sets it to write column blocks into the archive.
        schema::archivioStruttura(cat, conColonne).save(archivePath(app->state.myStruct.ID));
    }

    // Queues one answer for the deletion question, wires titolo to collect the titles and ricarica
    // to count reloads, then returns MnuElabora_Click's result; answering false makes the run
    // return false.
    bool process(bool answer = true) {
        ui.answers.push_back(answer);
        schema::ElaboraHooks hooks;
        hooks.titolo = [this](const QString& t) { titles << t; };
        hooks.ricarica = [this] { ++reloads; };
        return schema::ElaboraLog(*app, repo, ui, hooks).MnuElabora_Click();
    }

    // Linear search by NomeTabella that gives nullptr when no row matches; the pointer points into
    // rows, so rows must outlive its use.
    const repo::Tabella* row(const std::vector<repo::Tabella>& rows, const QString& name) {
        for (const repo::Tabella& t : rows)
            if (t.NomeTabella == name)
                return &t;
        return nullptr;
    }

    // A snapshot of a project's catalogue, to compare before and after.
    QStringList dump(int id) {
        QStringList out;
        for (const repo::Tabella& t : repo.tabelle(id)) {
            // Row IDs are part of the snapshot, so an equal snapshot shows that the rows were not
            // deleted and reinserted under new identifiers.
            out << QStringLiteral("%1 %2 %3 %4").arg(t.ID).arg(t.NomeTabella).arg(t.Query).arg(t.MyQuery);
            for (const repo::Campo& c : repo.campi(t.ID))
                out << QStringLiteral("  %1 %2 %3 %4 %5 %6").arg(c.Campo, c.Tipo).arg(c.Size).arg(c.Index).arg(c.TabQuery_As, c.TabellaQuery);
        }
        return out;
    }

    // Titles reported through the titolo hook during process, in order.
    QStringList titles;
    // Number of times the ricarica hook ran.
    int reloads = 0;
};

} // namespace

TEST_F(ProcessingTest, RebuildsTablesFieldsKeysAndQueries) {
    const int id = project(u"Fatture"_qs);
    writeArchive(id, fatture());
    ASSERT_TRUE(process());
    // No critical message at all, not even for the long or quoted names.
    EXPECT_EQ(ui.texts(core::Icon::Critical), QStringList());

    const std::vector<repo::Tabella> rows = repo.tabelle(id);
    QStringList names;
    for (const repo::Tabella& t : rows)
        names << t.NomeTabella;
    // CONFIGCAMPI gets no row; a long name is kept whole.
    EXPECT_EQ(names, (QStringList{u"Clienti"_qs, u"Ordini"_qs, u"Righe"_qs, u"Anagrafica clienti estesa"_qs,
                                  u"L'Elenco \"vero\""_qs, u"Clienti per citta"_qs, u"Totali"_qs, u"Con alias"_qs}));

    // Campi rows come back in field order (IdFattura, Riga, Prezzo), and both parts of the
    // composite key are marked.
    const std::vector<repo::Campo> righe = repo.campi(row(rows, u"Righe"_qs)->ID);
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[0].Campo, u"IdFattura"_qs);
    // dbCurrency is stored as the word Currency, with the size of 8 kept from the field.
    EXPECT_EQ(righe[2].Tipo, u"Currency"_qs);
    EXPECT_EQ(righe[2].Size, 8);
    EXPECT_EQ(righe[0].IdProgetto, id);
    EXPECT_TRUE(righe[0].Index);
    EXPECT_TRUE(righe[1].Index);
    EXPECT_FALSE(righe[2].Index);
    // The 25-character table name still gets its one field row.
    EXPECT_EQ(repo.campi(row(rows, u"Anagrafica clienti estesa"_qs)->ID).size(), 1u);
    const std::vector<repo::Campo> quoted = repo.campi(row(rows, u"L'Elenco \"vero\""_qs)->ID);
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_EQ(quoted[0].Campo, u"D'Amico"_qs);
    EXPECT_TRUE(quoted[0].Index);

    // Queries: the text in one line beginning with a blank, double quotes kept.
    const repo::Tabella* q = row(rows, u"Clienti per citta"_qs);
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->Query);
    // Each CRLF becomes a single blank, the trailing CRLF is dropped, a blank is put in front, and
    // the double quotes around x stay.
    EXPECT_EQ(q->MyQuery, u" SELECT Clienti.Nome, Clienti.Citta AS Luogo FROM Clienti WHERE Clienti.Nome <> \"x\";"_qs);
    EXPECT_FALSE(row(rows, u"Clienti"_qs)->Query);

    // Query columns: lower-case names and aliases, type and size of their field.
    const std::vector<repo::Campo> cols = repo.campi(q->ID);
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0].Campo, u"nome"_qs);
    EXPECT_EQ(cols[0].TabQuery_As, u""_qs);
    EXPECT_EQ(cols[1].Campo, u"citta"_qs);
    EXPECT_EQ(cols[1].TabQuery_As, u"luogo"_qs);
    EXPECT_EQ(cols[1].Tipo, u"Testo"_qs);
    EXPECT_EQ(cols[1].Size, 30);
    EXPECT_EQ(cols[1].TabellaQuery, u"Clienti"_qs);
    // Count(Ordini.Id) AS Totale yields column "id", alias "totale" and type Long, all taken from
    // the Ordini.Id field.
    const std::vector<repo::Campo> totali = repo.campi(row(rows, u"Totali"_qs)->ID);
    ASSERT_EQ(totali.size(), 1u);
    EXPECT_EQ(totali[0].Campo, u"id"_qs);
    EXPECT_EQ(totali[0].TabQuery_As, u"totale"_qs);
    EXPECT_EQ(totali[0].Tipo, u"Long"_qs);
    // Through aliases of the FROM clause, and without a table part.
    const std::vector<repo::Campo> alias = repo.campi(row(rows, u"Con alias"_qs)->ID);
    ASSERT_EQ(alias.size(), 3u);
    // c.Nome resolves through alias c to Clienti (Testo). Data, which has no table part, is found
    // in Ordini. r.Prezzo resolves through r to Righe (Currency).
    EXPECT_EQ(alias[0].Tipo, u"Testo"_qs);
    EXPECT_EQ(alias[1].Campo, u"data"_qs);
    EXPECT_EQ(alias[1].Tipo, u"Date/Time"_qs);
    EXPECT_EQ(alias[1].TabellaQuery, u"Ordini"_qs);
    EXPECT_EQ(alias[2].Tipo, u"Currency"_qs);

    // Questions, progress and messages.
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].title, u"Cancellazione dati da tabelle Campi e Tabella"_qs);
    ASSERT_EQ(ui.texts(core::Icon::Information).size(), 1);
    EXPECT_EQ(ui.texts(core::Icon::Information)[0], u"Lavoro Terminato - \r\nTabelle ricostruite con successo"_qs);
    // The last progress step is (0, 0), which leaves the bar reset after the run.
    EXPECT_EQ(ui.progressSteps.back(), std::make_pair(0, 0));
    // Field titles join table, field, type word and size with "|"; the key title joins the key's
    // fields with "+".
    EXPECT_TRUE(titles.contains(u"** Inserimento CAMPI Righe|Prezzo|Currency|8"_qs));
    EXPECT_TRUE(titles.contains(u"** Inserimento Campo Primary Key: Righe|IdFattura+Riga"_qs));
    // ricarica runs once, after the rebuild.
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(ui.busy);
    // The repository was compacted, after a backup copy, and is open again.
    EXPECT_EQ(QDir(app->folder.path(u"Database/Backup"_qs)).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(repo.isOpen());
}

TEST_F(ProcessingTest, NoAnswerOrFailureKeepsThePreviousCatalogue) {
    const int id = project(u"Fatture"_qs);
    writeArchive(id, fatture());
    // The first run sets the baseline that each refused or failed run below must leave unchanged.
    ASSERT_TRUE(process());
    const QStringList before = dump(id);
    ASSERT_FALSE(before.isEmpty());

    // No.
    access::Catalogue other;
    other.tables.push_back(table(u"Nuova"_qs, {field(u"X"_qs, access::dbLong, 4)}));
    writeArchive(id, other);
    // Answering No makes the run return false, and the Nuova archive is not applied.
    EXPECT_FALSE(process(false));
    EXPECT_EQ(dump(id), before);

    // A repository failure in the middle of the run.
    repo.exec(u"CREATE TRIGGER boom BEFORE INSERT ON Campi WHEN NEW.Campo = 'Boom' "
              u"BEGIN SELECT RAISE(ABORT, 'inserimento rifiutato'); END"_qs);
    // Altra's Boom field makes the run fail after it has started writing; an equal dump means the
    // whole run's changes were rolled back.
    other.tables.push_back(table(u"Altra"_qs, {field(u"Boom"_qs, access::dbLong, 4)}));
    writeArchive(id, other);
    // Cleared so that the critical check below sees only this run's messages.
    ui.messages.clear();
    EXPECT_FALSE(process());
    EXPECT_EQ(dump(id), before);
    ASSERT_FALSE(ui.texts(core::Icon::Critical).isEmpty());
    // The error text is prefixed with the procedure name.
    EXPECT_TRUE(ui.texts(core::Icon::Critical)[0].startsWith(u"Procedura MnuElabora - "_qs));

    // A truncated archive.
    QStringList lines = archiveLines(id);
    core::TextFile().lines(lines.mid(0, lines.size() - 3)).save(archivePath(id));
    EXPECT_FALSE(process());
    EXPECT_EQ(dump(id), before);
}

TEST_F(ProcessingTest, KeysAndLookupsStayInTheProject) {
    // A second project is processed first, so that both projects hold a Clienti table in the same
    // repository.
    const int other = project(u"Altro"_qs);
    writeArchive(other, fatture());
    ASSERT_TRUE(process());
    // The other project's Clienti has a field named like this project's key.
    access::Catalogue cat;
    // Here Clienti.Nome is 80 long and is the key, while the other project's Clienti.Nome is 50
    // long and its key is Id.
    cat.tables.push_back(table(u"Clienti"_qs, {field(u"Nome"_qs, access::dbText, 80), field(u"Id"_qs, access::dbLong, 4)},
                               {u"Nome"_qs}));
    cat.queries.push_back(query(u"Q"_qs, u"SELECT Clienti.Nome FROM Clienti;\r\n"_qs));
    const QStringList otherBefore = dump(other);
    const int id = project(u"Mio"_qs);
    writeArchive(id, cat);
    ASSERT_TRUE(process());
    // Processing this project leaves every row of the other project unchanged.
    EXPECT_EQ(dump(other), otherBefore);
    const std::vector<repo::Tabella> rows = repo.tabelle(id);
    const std::vector<repo::Campo> q = repo.campi(row(rows, u"Q"_qs)->ID);
    ASSERT_EQ(q.size(), 1u);
    // A size of 80 shows that the query column was looked up in this project's Clienti; a lookup
    // across projects would have given 50.
    EXPECT_EQ(q[0].Size, 80);
}

TEST_F(ProcessingTest, ColumnBlocksAreNotQueryText) {
    const int id = project(u"Fatture"_qs);
    access::Catalogue cat = fatture();
    // A column with no table part and no FROM table that holds it: the block tells.
    cat.queries.push_back(query(u"Esterna"_qs, u"SELECT Importo FROM Collegata;\r\n"_qs, access::dbQSelect,
                                {{u"Importo"_qs, access::dbDouble, 8, u"Collegata"_qs}}));
    cat.queries.push_back(query(u"Azzera"_qs, u"UPDATE Clienti SET Nome = '';\r\n"_qs, access::dbQUpdate));
    // true writes the column blocks into the archive, which must not end up in any query's text.
    writeArchive(id, cat, true);
    ASSERT_TRUE(process());
    EXPECT_EQ(ui.texts(core::Icon::Critical), QStringList());
    const std::vector<repo::Tabella> rows = repo.tabelle(id);
    EXPECT_EQ(row(rows, u"Con alias"_qs)->MyQuery.count(u"QUERY|"_qs), 0);
    // The update query's text is still folded onto one line with a leading blank, and it gets no
    // column rows.
    EXPECT_EQ(row(rows, u"Azzera"_qs)->MyQuery, u" UPDATE Clienti SET Nome = '';"_qs);
    EXPECT_TRUE(repo.campi(row(rows, u"Azzera"_qs)->ID).empty());
    const std::vector<repo::Campo> est = repo.campi(row(rows, u"Esterna"_qs)->ID);
    ASSERT_EQ(est.size(), 1u);
    // The type and source come from the column block: Double, Collegata.
    EXPECT_EQ(est[0].Tipo, u"Double"_qs);
    EXPECT_EQ(est[0].TabellaQuery, u"Collegata"_qs);
}

TEST_F(ProcessingTest, MissingArchiveIsOfferedToBeWritten) {
    const int id = project(u"Fatture"_qs);
    int written = 0;
    schema::ElaboraHooks hooks;
    // creaLog is the hook that writes the missing archive; it only counts calls here.
    hooks.creaLog = [&] { ++written; };
    // A No to the offer to recreate the archive ends the run with false, and the hook is never
    // called.
    ui.answers = {false};
    EXPECT_FALSE(schema::ElaboraLog(*app, repo, ui, hooks).MnuElabora_Click());
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, u"Attenzione il file "_qs + archivePath(id) + u" non esiste, lo vuoi ricreare?"_qs);
    EXPECT_EQ(ui.questions[0].title, u"Tabella Database"_qs);
    EXPECT_EQ(written, 0);
    // Yes: the archive is written, then processed.
    hooks.creaLog = [&] {
        ++written;
        schema::archivioStruttura(fatture(), false).save(archivePath(id));
    };
    // The first Yes accepts recreating the archive and the second confirms the deletion; the run
    // then processes what the hook wrote.
    ui.answers = {true, true};
    EXPECT_TRUE(schema::ElaboraLog(*app, repo, ui, hooks).MnuElabora_Click());
    EXPECT_EQ(written, 1);
    // Eight rows: five tables (CONFIGCAMPI has no row) plus three queries.
    EXPECT_EQ(repo.tabelle(id).size(), 8u);
}

TEST_F(ProcessingTest, ArchiveWithoutQueriesEndsInTheKeySection) {
    const int id = project(u"Fatture"_qs);
    access::Catalogue cat = fatture();
    cat.queries.clear();
    writeArchive(id, cat);
    ASSERT_TRUE(process());
    // Without queries the archive ends after the key section; the five tables are still written,
    // with the usual single success message.
    EXPECT_EQ(repo.tabelle(id).size(), 5u);
    EXPECT_EQ(ui.texts(core::Icon::Information).size(), 1);
}

TEST_F(ProcessingTest, NorthwindArchive) {
    SKIP_WITHOUT_FIXTURES();
    const int id = project(u"Northwind"_qs, fixture("northwind.mdb"));
    // The archive is written from the real database first, and then processed.
    schema::StructureLog log(*app, repo, ui);
    ASSERT_TRUE(log.scriviArchivio(fixture("northwind.mdb"), false));
    ASSERT_TRUE(process());
    EXPECT_EQ(ui.texts(core::Icon::Critical), QStringList());
    const access::Catalogue cat = access::readCatalogue(fixture("northwind.mdb"));
    const std::vector<repo::Tabella> rows = repo.tabelle(id);
    // i walks the rows across both loops: user tables in catalogue order first, then saved
    // queries, so row order must follow the catalogue.
    std::size_t i = 0;
    for (const access::Table& t : cat.tables) {
        // Only tables that tabellaUtente accepts get a row.
        if (!schema::tabellaUtente(t))
            continue;
        ASSERT_LT(i, rows.size());
        EXPECT_EQ(rows[i].NomeTabella, t.name);
        EXPECT_FALSE(rows[i].Query);
        const std::vector<repo::Campo> fields = repo.campi(rows[i].ID);
        ASSERT_EQ(fields.size(), t.fields.size()) << t.name.toStdString();
        const QStringList key = t.primaryKey();
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // The field name is stored trimmed.
            EXPECT_EQ(fields[f].Campo, t.fields[f].name.trimmed());
            EXPECT_EQ(fields[f].Tipo, schema::ParolaTipo(t.fields[f].type));
            EXPECT_EQ(fields[f].Size, t.fields[f].size);
            // A field is marked as key exactly when its untrimmed name is in the table's primary
            // key.
            EXPECT_EQ(fields[f].Index, key.contains(t.fields[f].name)) << t.name.toStdString() << "."
                                                                      << fields[f].Campo.toStdString();
        }
        ++i;
    }
    // Northwind yields eight user tables.
    EXPECT_EQ(i, 8u);
    for (const access::Query& q : cat.queries) {
        // Only queries that querySalvata accepts get a row.
        if (!schema::querySalvata(q))
            continue;
        ASSERT_LT(i, rows.size());
        EXPECT_EQ(rows[i].NomeTabella, q.name);
        EXPECT_TRUE(rows[i].Query);
        EXPECT_TRUE(rows[i].MyQuery.startsWith(u' ')) << q.name.toStdString();
        EXPECT_FALSE(rows[i].MyQuery.contains(u'\n') || rows[i].MyQuery.contains(u'\r'));
        // Apart from blanks and line breaks, the stored text is the query's own SQL.
        EXPECT_EQ(rows[i].MyQuery.simplified(), q.sql.simplified()) << q.name.toStdString();
        for (const repo::Campo& c : repo.campi(rows[i].ID)) {
            EXPECT_EQ(c.Campo, c.Campo.toLower());
            EXPECT_EQ(c.TabQuery_As, c.TabQuery_As.toLower());
        }
        ++i;
    }
    // Every row is either a user table or a saved query; there are no extras.
    EXPECT_EQ(i, rows.size());
    // A column of a table field gets its type word and size.
    const repo::Tabella* list = row(rows, u"Current Product List"_qs);
    ASSERT_TRUE(list);
    const std::vector<repo::Campo> cols = repo.campi(list->ID);
    ASSERT_EQ(cols.size(), 2u);
    // The query's second column is Products.ProductName: Testo, size 40.
    EXPECT_EQ(cols[1].Campo, u"productname"_qs);
    EXPECT_EQ(cols[1].Tipo, u"Testo"_qs);
    EXPECT_EQ(cols[1].Size, 40);
}

TEST_F(ProcessingTest, LinesOfUnknownTablesAreReportedAndSkipped) {
    const int id = project(u"Fatture"_qs);
    // A hand-written archive with sections for tables, fields and keys and an end marker; it
    // contains an unknown table Fantasma and a field line without type and size.
    core::TextFile()
        .lines({u"** Tabelle :"_qs, u"'tabella *Clienti"_qs, u""_qs, u"** CAMPI"_qs, u"Clienti|Id|Long|4"_qs,
                u"Fantasma|X|Long|4"_qs, u"Clienti|senza tipo"_qs, u"Clienti|Nome|Testo|50"_qs, u""_qs,
                u"** Campi PrimaryKey"_qs, u"Clienti|Id"_qs, u"Fantasma|X"_qs, u""_qs, u"**fine**"_qs})
        .save(archivePath(id));
    ASSERT_TRUE(process());
    const QStringList errors = ui.texts(core::Icon::Critical);
    // Two critical messages: the first names Fantasma, the second quotes the line without a type.
    // The run still returns true.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(u"Procedura MnuElabora - "_qs));
    EXPECT_TRUE(errors[0].contains(u"Fantasma"_qs));
    EXPECT_TRUE(errors[1].contains(u"Clienti|senza tipo"_qs));
    const std::vector<repo::Tabella> rows = repo.tabelle(id);
    // Only Clienti gets a row; its fields are Id, marked as key, and Nome, while the line without
    // a type is skipped.
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<repo::Campo> fields = repo.campi(rows[0].ID);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_TRUE(fields[0].Index);
    EXPECT_EQ(fields[1].Campo, u"Nome"_qs);
    // No field row without its table.
    QSqlQuery orphans = repo.exec(u"SELECT COUNT(*) FROM Campi WHERE IdTabella IS NULL OR IdTabella = 0"_qs);
    ASSERT_TRUE(orphans.next());
    EXPECT_EQ(orphans.value(0).toInt(), 0);
}

TEST_F(ProcessingTest, GeneraNuovoProgettoWritesThenProcesses) {
    const QString db = home.filePath(u"Fatture.mdb"_qs);
    core::TextFile().line(u"x"_qs).save(db); // the dialog proposes an existing file only
    const int id = project(u"Fatture"_qs, db);
    // The dialog is cancelled and no archive exists: the processing offers to write it,
    // and that dialog is cancelled too; nothing changes.
    ui.files = {std::nullopt, std::nullopt};
    ui.answers = {true};
    EXPECT_FALSE(schema::GeneraNuovoProgetto(*app, repo, ui));
    EXPECT_TRUE(repo.tabelle(id).empty());
    EXPECT_TRUE(ui.messages.empty());
    // An older archive is processed when the dialog is cancelled.
    schema::archivioStruttura(fatture(), false).save(archivePath(id));
    // One cancelled dialog, and one Yes for the deletion question.
    ui.files = {std::nullopt};
    ui.answers = {true};
    ui.questions.clear();
    EXPECT_TRUE(schema::GeneraNuovoProgetto(*app, repo, ui));
    EXPECT_EQ(repo.tabelle(id).size(), 8u);
    // No file was opened.
    EXPECT_TRUE(ui.opened.isEmpty());
}

TEST_F(ProcessingTest, KeyFieldsWithAPlusInTheirNameAreNotSplit) {
    // The archive joins the fields of a key with "+": a field whose name holds "+" must come
    // back as one field, with or without namesakes of its parts.
    const struct {
        const char16_t* table;
        QStringList fields;
        QStringList key;
    } cases[] = {
        {u"Uno", {u"A"_qs, u"B"_qs, u"A+B"_qs}, {u"A+B"_qs}},
        {u"Due", {u"A"_qs, u"B+C"_qs, u"C"_qs}, {u"A"_qs, u"B+C"_qs}},
        {u"Tre", {u"A+"_qs, u"B"_qs}, {u"A+"_qs, u"B"_qs}},
        {u"Quattro", {u"Prezzo+IVA"_qs, u"Riga"_qs}, {u"Prezzo+IVA"_qs}},
    };
    access::Catalogue cat;
    // Every field is Text of size 10, so only the names and keys differ from case to case.
    for (const auto& c : cases) {
        std::vector<access::Field> fields;
        for (const QString& f : c.fields)
            fields.push_back(field(f, access::dbText, 10));
        cat.tables.push_back(table(QString::fromUtf16(c.table), fields, c.key));
    }
    const int id = project(u"Chiavi"_qs);
    writeArchive(id, cat);
    ASSERT_TRUE(process());
    EXPECT_EQ(ui.texts(core::Icon::Critical), QStringList());
    const std::vector<repo::Tabella> rows = repo.tabelle(id);
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.table).toStdString());
        const repo::Tabella* t = row(rows, QString::fromUtf16(c.table));
        ASSERT_NE(t, nullptr);
        QStringList names, marked;
        for (const repo::Campo& f : repo.campi(t->ID)) {
            names << f.Campo;
            if (f.Index)
                marked << f.Campo;
        }
        // In Due the key is archived as "A+B+C" while a field C exists. The expected split is A
        // and B+C, not A, B and C.
        EXPECT_EQ(names, c.fields);
        EXPECT_EQ(marked, c.key);
    }
}

TEST_F(ProcessingTest, ImportAsksEverythingBeforeItWritesTheArchive) {
    const int id = project(u"Fatture"_qs);
    writeArchive(id, fatture());
    ASSERT_TRUE(process());
    const QStringList rowsBefore = dump(id);
    const QStringList archiveBefore = archiveLines(id);

    // The file now gives one table less (damaged or not).
    access::Catalogue smaller = fatture();
    smaller.tables.erase(smaller.tables.begin());
    schema::ElaboraHooks hooks;
    // lettore stands in for reading the database file and returns the smaller catalogue.
    hooks.lettore = [&smaller](const QString&) { return smaller; };
    const QString file = home.filePath(u"Fatture.mdb"_qs);
    // Each case must end with importa returning false and with the archive and the rows untouched;
    // questions is the number of questions asked before the refusal.
    const struct {
        const char* what;
        std::deque<bool> answers;
        std::size_t questions;
    } refusals[] = {
        {"smaller catalogue refused", {false}, 1},
        {"smaller catalogue taken, rewriting refused", {true, false}, 2},
        {"unscripted: the default answers", {}, 1},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        ui.questions.clear();
        ui.answers = r.answers;
        EXPECT_FALSE(schema::ElaboraLog(*app, repo, ui, hooks).importa(file));
        EXPECT_EQ(ui.questions.size(), r.questions);
        // The question cites the project's counts: 5 tables, 11 fields (3+3+3+1+1, since
        // CONFIGCAMPI is not counted) and 3 queries.
        EXPECT_TRUE(ui.questions[0].text.contains(u"il progetto ne ha 5, 11 e 3"_qs)) << ui.questions[0].text.toStdString();
        EXPECT_EQ(archiveLines(id), archiveBefore);
        EXPECT_EQ(dump(id), rowsBefore);
    }
    // A file that cannot be read changes nothing either.
    schema::ElaboraHooks broken;
    // A reader that throws AccessError, so the import fails before any question matters.
    broken.lettore = [](const QString& path) -> access::Catalogue {
        throw access::AccessError(path + u": il file è danneggiato o non è un database Access"_qs);
    };
    ui.answers = {true, true};
    EXPECT_FALSE(schema::ElaboraLog(*app, repo, ui, broken).importa(file));
    EXPECT_EQ(archiveLines(id), archiveBefore);
    EXPECT_EQ(dump(id), rowsBefore);
    // Both answered Yes: the archive and the catalogue are the new reading's.
    ui.answers = {true, true};
    // Two Yes answers: the archive is rewritten without Clienti, and the rows become 4 tables plus
    // 3 queries, 7 in all.
    ASSERT_TRUE(schema::ElaboraLog(*app, repo, ui, hooks).importa(file));
    EXPECT_NE(archiveLines(id), archiveBefore);
    EXPECT_FALSE(archiveLines(id).contains(u"'tabella *Clienti"_qs));
    EXPECT_EQ(repo.tabelle(id).size(), 7u);
    // A reading as large as the catalogue asks only whether to rewrite it.
    ui.questions.clear();
    ui.answers = {true};
    ASSERT_TRUE(schema::ElaboraLog(*app, repo, ui, hooks).importa(file));
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].title, u"Cancellazione dati da tabelle Campi e Tabella"_qs);
}
