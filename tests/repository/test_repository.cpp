/*
 * Tests the Repository over a temporary file. Names with quotes, brackets, SQL text and accents
 * are stored and found as they are, and name lookups and ordering ignore case. Other tests check
 * that selection stays within one project, deletions take dependent rows with them, identifiers
 * are never reused and transactions roll back unless committed. File handling, the version upgrade
 * that first copies the file into a Backup folder beside it, and the per-project property rows
 * written by CatalogoWriter and read by readMetadata are covered too.
 */
#include "repository/repository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent::repo;

namespace {

// Each test gets a freshly created and opened repository file. The helpers add a project or a
// table and return the new row's ID.
class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath(QStringLiteral("Zolvent.MDB"));
        Repository::create(path);
        repo.open(path);
    }

    int project(const QString& name) {
        Progetto p;
        p.Nomeprogetto = name;
        // Only the name and the grid row count are set, and every other member keeps Progetto's
        // default.
        p.GridNRow = 20;
        return repo.addProgetto(p);
    }

    int table(int idProgetto, const QString& name) {
        Tabella t;
        t.IdProgetto = idProgetto;
        t.NomeTabella = name;
        return repo.addTabella(t);
    }

    // Members are destroyed in reverse order, so repo goes before dir and the file is closed
    // before its folder is removed.
    QTemporaryDir dir;
    QString path;
    Repository repo;
};

// Each name holds a character that breaks naive quoting (quotes, brackets, an injection attempt)
// or non-ASCII letters, and each must round-trip unchanged.
const QString kHostile[] = {u"L'Esempio"_qs,
                            u"Nome \"doppio\""_qs,
                            u"[Parentesi]"_qs,
                            u"a]b[c"_qs,
                            u"x'; DROP TABLE Progetti; --"_qs,
                            u"Città è"_qs};

} // namespace

TEST_F(RepositoryTest, HostileNamesAreStoredAndFoundAsTheyAre) {
    const int id = project(u"P"_qs);
    for (const QString& name : kHostile) {
        const int t = table(id, name);
        Campo c;
        c.IdTabella = t;
        c.IdProgetto = id;
        c.Campo = name;
        c.Tipo = u"Testo"_qs;
        c.Size = 50;
        repo.addCampo(c);
        // The name is embedded unescaped in the query text, which is only stored here.
        repo.setQuery(t, u"SELECT \"x\" FROM ["_qs + name + u"];"_qs);
        // The return value is the number of rows changed, so exactly one table must match each
        // name.
        EXPECT_EQ(repo.setSelezionaPerNome(id, name, true), 1) << name.toStdString();
        EXPECT_EQ(repo.campi(t).at(0).Campo, name);
    }
    // All six tables must end up selected.
    EXPECT_EQ(repo.tabelleSelezionate(id).size(), std::size(kHostile));
    Progetto p = *repo.progetto(id);
    p.Nomeprogetto = kHostile[0];
    p.Autore = kHostile[1];
    repo.updateProgetto(p);
    EXPECT_EQ(repo.progetto(id)->Nomeprogetto, kHostile[0]);
    // The injection text did not drop Progetti, because a single project is still there.
    EXPECT_EQ(repo.progetti().size(), 1u); // nothing was dropped
}

TEST_F(RepositoryTest, TextComparisonsIgnoreCase) {
    const int id = project(u"P"_qs);
    table(id, u"Clienti"_qs);
    table(id, u"articoli"_qs);
    table(id, u"Ordini"_qs);
    // An uppercase argument still selects the mixed-case row, with one row changed.
    EXPECT_EQ(repo.setSelezionaPerNome(id, u"CLIENTI"_qs, true), 1);
    EXPECT_EQ(repo.setSelezionaPerNome(id, u"ordini"_qs, true), 1);
    EXPECT_EQ(repo.setSelezionaPerNome(id, u"Articoli"_qs, true), 1);
    // Name order ignores case too.
    EXPECT_EQ(repo.tabelleSelezionate(id),
              (QStringList{u"articoli"_qs, u"Clienti"_qs, u"Ordini"_qs}));
}

TEST_F(RepositoryTest, SelectionChangesOnlyTheGivenProject) {
    const int a = project(u"A"_qs);
    const int b = project(u"B"_qs);
    table(a, u"T"_qs);
    table(b, u"T"_qs);
    // Both projects have a table named T, and only project a's table may change.
    repo.setSelezionaTutte(a, true);
    EXPECT_EQ(repo.tabelleSelezionate(a).size(), 1);
    EXPECT_TRUE(repo.tabelleSelezionate(b).isEmpty());
    // New rows start unselected, not a query, not a key.
    const Tabella t = repo.tabelle(b).at(0);
    // A freshly added table must have Seleziona and Query false.
    EXPECT_FALSE(t.Seleziona);
    EXPECT_FALSE(t.Query);
    Campo c;
    c.IdTabella = t.ID;
    // This field has only its table set, so every flag checked below is a default.
    repo.addCampo(c);
    EXPECT_FALSE(repo.campi(t.ID).at(0).Index);
    EXPECT_FALSE(repo.campi(t.ID).at(0).Seleziona);
}

TEST_F(RepositoryTest, IdentifiersAreNeverReused) {
    const int first = project(u"A"_qs);
    const int second = project(u"B"_qs);
    // After the highest project is deleted, the next one must get an ID above it rather than
    // reusing it.
    repo.deleteProgetto(second);
    EXPECT_GT(project(u"C"_qs), second);
    const int t = table(first, u"T"_qs);
    // The same holds for tables, after all of the project's tables are deleted.
    repo.deleteTabelle(first);
    EXPECT_GT(table(first, u"U"_qs), t);
}

TEST_F(RepositoryTest, DeletingAProjectRemovesItsRows) {
    const int keep = project(u"Keep"_qs);
    const int gone = project(u"Gone"_qs);
    for (int id : {keep, gone}) {
        const int t = table(id, u"T"_qs);
        Campo c;
        c.IdTabella = t;
        c.IdProgetto = id;
        c.Campo = u"F"_qs;
        repo.addCampo(c);
        // Each of the two projects gets one menu row, so the counts below can tell which rows
        // survived.
        repo.addMenu({id, u"Pagina.asp"_qs, u"/www"_qs});
    }
    repo.deleteProgetto(gone);
    // The counts are taken with raw SQL over whole tables, so rows left behind by any project
    // would show up.
    auto count = [&](const char* table) {
        QSqlQuery q =
            repo.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table));
        q.next();
        return q.value(0).toInt();
    };
    // Only the kept project's table, field and menu row remain.
    EXPECT_EQ(count("Tabelle"), 1);
    EXPECT_EQ(count("Campi"), 1);
    EXPECT_EQ(count("menu"), 1);
    EXPECT_EQ(repo.menu(keep).size(), 1u);
    // A table's fields go with the table.
    repo.deleteTabelle(keep);
    // Deleting the kept project's tables took their fields with them.
    EXPECT_EQ(count("Campi"), 0);
    // Deleting a project that no longer exists throws rather than passing silently.
    EXPECT_THROW(repo.deleteProgetto(gone), RepositoryError);
}

TEST_F(RepositoryTest, TransactionRollsBackUnlessCommitted) {
    const int id = project(u"P"_qs);
    {
        // This transaction is destroyed without commit, so the insert is rolled back.
        Transaction tx(repo);
        table(id, u"Lost"_qs);
    }
    EXPECT_FALSE(repo.hasTabelle(id));
    {
        Transaction tx(repo);
        table(id, u"Kept"_qs);
        tx.commit();
    }
    EXPECT_TRUE(repo.hasTabelle(id));
}

TEST(RepositoryFile, CreateRefusesToReplaceAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Zolvent.MDB"));
    Repository::create(path);
    {
        // r is closed at the end of this scope, before create is tried on the same path.
        Repository r;
        r.open(path);
        Progetto p;
        p.Nomeprogetto = u"Resta"_qs;
        r.addProgetto(p);
    }
    // create refuses to overwrite the file, and reopening shows the project is still there.
    EXPECT_THROW(Repository::create(path), RepositoryError);
    Repository r;
    r.open(path);
    EXPECT_EQ(r.progetti().size(), 1u);
}

TEST(RepositoryFile, MissingOrDamagedFilesAreReportedWithoutACrash) {
    QTemporaryDir dir;
    // Five bad inputs are built: 4096 bytes of one repeated value, an empty file, the first 1000
    // bytes of a valid repository, a missing file and a directory.
    const QString garbage = dir.filePath(QStringLiteral("garbage.MDB"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5A'));
    }
    const QString empty = dir.filePath(QStringLiteral("empty.MDB"));
    // Opening for writing creates the empty file, and the temporary QFile closes at the end of the
    // statement.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString truncated = dir.filePath(QStringLiteral("truncated.MDB"));
    Repository::create(dir.filePath(QStringLiteral("whole.MDB")));
    {
        QFile whole(dir.filePath(QStringLiteral("whole.MDB")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile t(truncated);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(whole.read(1000));
    }
    for (const QString& path :
         {dir.filePath(QStringLiteral("none.MDB")), garbage, empty, truncated, dir.path()}) {
        Repository r;
        try {
            r.open(path);
            FAIL() << "opened " << path.toStdString();
        } catch (const RepositoryError& e) {
            // The error message must name the path that failed.
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
        // A failed open leaves the repository closed, and a later call throws instead of crashing.
        EXPECT_FALSE(r.isOpen());
        EXPECT_THROW(r.progetti(), RepositoryError);
    }
    // Opening a missing file does not create it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.MDB"))));
}

namespace {

// A repository file made by running a SQL script (one statement per ";" at a line's end).
void repositoryFromScript(const QString& script, const QString& path, int userVersion) {
    // Statements are split at a semicolon followed by a newline, so a semicolon within a line
    // stays in its statement. Blank pieces, such as the one after the last separator, are skipped.
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << script.toStdString();
    // A named connection keeps the default one untouched. It is removed only after db and q leave
    // the inner scope, so no object still refers to it.
    const QString name = u"script"_qs;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& statement : QString::fromUtf8(f.readAll()).split(u";\n"_qs)) {
            if (!statement.trimmed().isEmpty())
                ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
        }
        // user_version is set independently of the script's schema, so the test for a later
        // repository can label the version 0 schema with a higher number.
        ASSERT_TRUE(q.exec(u"PRAGMA user_version = %1"_qs.arg(userVersion)));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

TEST(RepositoryVersion, AnEarlierRepositoryIsUpgradedOnceAfterABackupAndKeepsItsProjects) {
    QTemporaryDir dir;
    // The file sits in a Database folder, and the backup is expected in Database/Backup beside it.
    const QString path = dir.filePath(u"Database/Zolvent.MDB"_qs);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"Database"_qs)));
    repositoryFromScript(QStringLiteral(ZOLVENT_REPOSITORY_V0), path, 0);
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The raw bytes from before the upgrade are kept, so the backup can be compared with them byte
    // for byte.
    const QByteArray before = original.readAll();
    original.close();

    Repository repo;
    repo.open(path);
    EXPECT_EQ(repo.version(), Repository::kVersione);
    const QDir backups(dir.filePath(u"Database/Backup"_qs));
    const QStringList copies = backups.entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    // The backup's name starts with "Zolvent-versione" followed by the version it was upgraded
    // from.
    EXPECT_TRUE(copies[0].startsWith(u"Zolvent-versione0-"_qs)) << copies[0].toStdString();
    QFile copy(backups.filePath(copies[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), before);

    // The projects, their tables, fields, queries and pages as they were; new rows go on.
    const std::vector<Progetto> projects = repo.progetti();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].Nomeprogetto, u"Esempio"_qs);
    EXPECT_EQ(projects[0].Autore, u"Mario"_qs);
    EXPECT_EQ(projects[0].GridNRow, 25);
    const std::vector<Tabella> tables = repo.tabelle(1);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_TRUE(tables[0].Seleziona);
    // The leading space of the stored query text survives the upgrade.
    EXPECT_EQ(tables[1].MyQuery, u" SELECT Nome FROM Clienti;"_qs);
    const std::vector<Campo> fields = repo.campi(tables[0].ID);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_TRUE(fields[0].Index);
    EXPECT_EQ(repo.menu(1).size(), 1u);
    Progetto p;
    p.Nomeprogetto = u"Nuovo"_qs;
    // Project IDs continue after the upgraded project's 1, so the new one gets 2.
    EXPECT_EQ(repo.addProgetto(p), 2);

    // Opened again: nothing more to upgrade, no second copy.
    repo.close();
    // On reopening the repository is already current, so no second backup is made.
    repo.open(path);
    EXPECT_EQ(backups.entryList(QDir::Files).size(), 1);
    EXPECT_EQ(repo.progetti().size(), 2u);
}

TEST(RepositoryVersion, ALaterRepositoryIsRefusedAndLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Zolvent.MDB"_qs);
    // The version 0 schema is labelled one version above the current one.
    repositoryFromScript(QStringLiteral(ZOLVENT_REPOSITORY_V0), path, Repository::kVersione + 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    Repository repo;
    try {
        repo.open(path);
        FAIL() << "a repository of a later version was opened";
    } catch (const RepositoryError& e) {
        EXPECT_TRUE(e.message().contains(u"più recente"_qs)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_FALSE(repo.isOpen());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The refusal comes before any backup, so no Backup folder appears.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"Backup"_qs)));
}

TEST(RepositoryVersion, ANewRepositoryIsOfTheCurrentVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Zolvent.MDB"_qs);
    Repository::create(path);
    Repository repo;
    repo.open(path);
    EXPECT_EQ(repo.version(), Repository::kVersione);
    // A newly created repository needs no upgrade and makes no backup.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"Backup"_qs)));
}

TEST(RepositoryVersion, AVersion1RepositoryGainsThePropertyTablesAndKeepsEveryProject) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Database/Zolvent.MDB"_qs);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"Database"_qs)));
    repositoryFromScript(QStringLiteral(ZOLVENT_REPOSITORY_V1), path, 1);
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    Repository repo;
    repo.open(path);
    EXPECT_EQ(repo.version(), Repository::kVersione);
    const QDir backups(dir.filePath(u"Database/Backup"_qs));
    const QStringList copies = backups.entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies[0].startsWith(u"Zolvent-versione1-"_qs)) << copies[0].toStdString();
    QFile copy(backups.filePath(copies[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), before);

    // Projects, tables with their ticks, fields with their key flags and query columns, pages.
    const std::vector<Progetto> projects = repo.progetti();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[1].Nomeprogetto, u"Città d'arte"_qs);
    EXPECT_EQ(projects[0].GridNRow, 30);
    for (const Progetto& p : projects)
        EXPECT_TRUE(p.useMetadata) << "a project from before the option uses the properties";
    EXPECT_EQ(repo.tabelleSelezionate(1), (QStringList{u"Clienti"_qs, u"OrdiniAperti"_qs}));
    EXPECT_EQ(repo.tabelleSelezionate(2), QStringList{u"Opere"_qs});
    const std::vector<Tabella> tables = repo.tabelle(1);
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_TRUE(tables[2].Query);
    EXPECT_EQ(tables[2].MyQuery, u" SELECT Ordini.Numero AS n FROM Ordini;"_qs);
    const std::vector<Campo> clienti = repo.campi(tables[0].ID);
    ASSERT_EQ(clienti.size(), 2u);
    EXPECT_TRUE(clienti[0].Index);
    EXPECT_FALSE(clienti[1].Index);
    EXPECT_EQ(clienti[1].Campo, u"Ragione sociale"_qs);
    const std::vector<Campo> colonne = repo.campi(tables[2].ID);
    ASSERT_EQ(colonne.size(), 1u);
    EXPECT_EQ(colonne[0].TabQuery_As, u"n"_qs);
    EXPECT_EQ(colonne[0].TabellaQuery, u"Ordini"_qs);
    const std::vector<Campo> opere = repo.campi(repo.tabelle(2).at(0).ID);
    ASSERT_EQ(opere.size(), 1u);
    EXPECT_TRUE(opere[0].Seleziona);
    EXPECT_EQ(repo.menu(2).size(), 1u);

    // Nothing is recorded of the properties until the catalogue is read again; then they are.
    const ProjectMeta none = readMetadata(repo, 1);
    EXPECT_TRUE(none.tables.empty());
    EXPECT_TRUE(none.relations.empty());
    EXPECT_TRUE(none.unread.isEmpty());
    {
        ProjectMeta meta;
        meta.tables.push_back({u"Clienti"_qs, u"Anagrafica"_qs, {}, {}, {}});
        meta.unread << u"campo Foto della tabella Clienti: tipo 18 non supportato"_qs;
        Transaction tx(repo);
        // The properties are written inside a transaction and committed, so the read below sees
        // them.
        CatalogoWriter(repo).setMetadata(1, meta);
        tx.commit();
    }
    EXPECT_EQ(readMetadata(repo, 1).tables.at(0).description, u"Anagrafica"_qs);

    // The option is a project value like the others.
    Progetto off = projects[1];
    // Only project 2 turns the option off. After reopening, that change has persisted, project 1
    // keeps the option, and no new backup is made.
    off.useMetadata = false;
    repo.updateProgetto(off);
    repo.close();
    repo.open(path);
    EXPECT_EQ(backups.entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(repo.progetto(2)->useMetadata);
    EXPECT_TRUE(repo.progetto(1)->useMetadata);
    EXPECT_EQ(readMetadata(repo, 1).unread.size(), 1);
}

namespace {

// Properties with every member away from its default, and the awkward texts of real files.
ProjectMeta sampleMeta() {
    // Every member is set away from its default, so a member that is lost or mixed up fails the
    // comparison.
    ProjectMeta meta;
    TableMeta clienti;
    clienti.table = u"Clienti"_qs;
    clienti.description = u"Anagrafica dei clienti; \"attivi\" e no"_qs;
    clienti.validationRule = u"[Fine]>=[Inizio]"_qs;
    clienti.validationText = u"La fine precede l'inizio"_qs;
    FieldMeta id;
    id.field = u"IdCliente"_qs;
    id.required = true;
    id.decimalPlaces = 0;
    FieldMeta paese;
    paese.field = u"Paese"_qs;
    paese.caption = u"Paese / regione"_qs;
    paese.description = u"Dove ha sede\r\nil cliente"_qs;
    paese.allowZeroLength = true;
    paese.defaultValue = u"\"Italia\""_qs;
    paese.validationRule = u"<>'x'"_qs;
    paese.validationText = u"Non 'x'"_qs;
    paese.format = u">"_qs;
    paese.inputMask = u">L<??????"_qs;
    paese.displayControl = 111;
    paese.rowSourceType = u"Table/Query"_qs;
    paese.rowSource = u"SELECT Paesi.Id, Paesi.Nome FROM Paesi ORDER BY Paesi.Nome;"_qs;
    paese.boundColumn = 1;
    paese.columnCount = 2;
    paese.columnWidths = u"0;2880"_qs;
    paese.limitToList = true;
    clienti.fields = {id, paese};
    TableMeta ordini;
    ordini.table = u"Ordini"_qs;
    FieldMeta numero;
    numero.field = u"Numero"_qs;
    ordini.fields = {numero};
    meta.tables = {clienti, ordini};
    meta.relations.push_back({u"ClientiOrdini"_qs,
                              0x1000u | 0x100u,
                              u"Ordini"_qs,
                              {u"IdCliente"_qs, u"Paese"_qs},
                              u"Clienti"_qs,
                              {u"IdCliente"_qs, u"Paese"_qs}});
    // The unread parts are plain texts, and their order is part of what must round-trip.
    meta.unread << u"campo Foto della tabella Clienti: tipo 18 non supportato"_qs
                << u"indice Vecchio della tabella Ordini"_qs;
    return meta;
}

// The comparison goes member by member, and SCOPED_TRACE labels each field's failures. A fatal
// assertion here ends only this helper, not the calling test.
void expectSameMeta(const ProjectMeta& got, const ProjectMeta& want) {
    ASSERT_EQ(got.tables.size(), want.tables.size());
    for (std::size_t t = 0; t < want.tables.size(); ++t) {
        const TableMeta& g = got.tables[t];
        const TableMeta& w = want.tables[t];
        EXPECT_EQ(g.table, w.table);
        EXPECT_EQ(g.description, w.description);
        EXPECT_EQ(g.validationRule, w.validationRule);
        EXPECT_EQ(g.validationText, w.validationText);
        ASSERT_EQ(g.fields.size(), w.fields.size()) << w.table.toStdString();
        for (std::size_t f = 0; f < w.fields.size(); ++f) {
            const FieldMeta& a = g.fields[f];
            const FieldMeta& b = w.fields[f];
            SCOPED_TRACE(b.field.toStdString());
            EXPECT_EQ(a.field, b.field);
            EXPECT_EQ(a.caption, b.caption);
            EXPECT_EQ(a.description, b.description);
            EXPECT_EQ(a.required, b.required);
            EXPECT_EQ(a.allowZeroLength, b.allowZeroLength);
            EXPECT_EQ(a.defaultValue, b.defaultValue);
            EXPECT_EQ(a.validationRule, b.validationRule);
            EXPECT_EQ(a.validationText, b.validationText);
            EXPECT_EQ(a.format, b.format);
            EXPECT_EQ(a.inputMask, b.inputMask);
            EXPECT_EQ(a.decimalPlaces, b.decimalPlaces);
            EXPECT_EQ(a.displayControl, b.displayControl);
            EXPECT_EQ(a.rowSourceType, b.rowSourceType);
            EXPECT_EQ(a.rowSource, b.rowSource);
            EXPECT_EQ(a.boundColumn, b.boundColumn);
            EXPECT_EQ(a.columnCount, b.columnCount);
            EXPECT_EQ(a.columnWidths, b.columnWidths);
            EXPECT_EQ(a.limitToList, b.limitToList);
        }
    }
    ASSERT_EQ(got.relations.size(), want.relations.size());
    for (std::size_t r = 0; r < want.relations.size(); ++r) {
        EXPECT_EQ(got.relations[r].name, want.relations[r].name);
        EXPECT_EQ(got.relations[r].attributes, want.relations[r].attributes);
        EXPECT_EQ(got.relations[r].table, want.relations[r].table);
        EXPECT_EQ(got.relations[r].fields, want.relations[r].fields);
        EXPECT_EQ(got.relations[r].referencedTable, want.relations[r].referencedTable);
        EXPECT_EQ(got.relations[r].referencedFields, want.relations[r].referencedFields);
    }
    EXPECT_EQ(got.unread, want.unread);
}

} // namespace

TEST_F(RepositoryTest, PropertiesAreReplacedPerProjectAndGoWithTheProject) {
    const int a = project(u"A"_qs);
    const int b = project(u"B"_qs);
    const ProjectMeta meta = sampleMeta();
    {
        Transaction tx(repo);
        CatalogoWriter writer(repo);
        // The same properties are written for both projects in one transaction.
        writer.setMetadata(a, meta);
        writer.setMetadata(b, meta);
        tx.commit();
    }
    // Read back from the file by another connection.
    repo.close();
    repo.open(path);
    expectSameMeta(readMetadata(repo, a), meta);
    // The table and field lookups ignore case, because "clienti" and "PAESE" find the entries
    // written as Clienti and Paese.
    EXPECT_EQ(readMetadata(repo, a).table(u"clienti"_qs)->field(u"PAESE"_qs)->isList(), true);

    // Written again: the new properties replace the old ones, only for that project.
    ProjectMeta smaller;
    // The smaller set has one table with one field. Rewriting project a with it must drop a's
    // other tables, its relations and its unread parts.
    smaller.tables.push_back({u"Solo"_qs, {}, {}, {}, {FieldMeta{u"Uno"_qs}}});
    {
        Transaction tx(repo);
        CatalogoWriter(repo).setMetadata(a, smaller);
        tx.commit();
    }
    expectSameMeta(readMetadata(repo, a), smaller);
    expectSameMeta(readMetadata(repo, b), meta);

    // A written set that is not committed leaves the recorded one.
    {
        Transaction tx(repo);
        // This write is never committed, so project b must keep its earlier properties.
        CatalogoWriter(repo).setMetadata(b, smaller);
    }
    expectSameMeta(readMetadata(repo, b), meta);

    // A deleted project leaves no property rows behind.
    repo.deleteProgetto(b);
    // Each of the five property tables is checked for rows left under the deleted project's ID.
    for (const char* table : {"TableProperties", "FieldProperties", "Relationships",
                              "RelationshipFields", "UnreadParts"}) {
        QSqlQuery q = repo.exec(
            u"SELECT COUNT(*) FROM %1 WHERE IdProgetto = ?"_qs.arg(QString::fromLatin1(table)),
            {b});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0) << table;
    }
    // Deleting project b left project a's properties unchanged.
    expectSameMeta(readMetadata(repo, a), smaller);
}
