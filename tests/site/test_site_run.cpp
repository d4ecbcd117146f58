// The generation run over real folders: selection check, question, settings log, folder
// tree, manual, pictures, writers and table pages, messages.

#include "../support/process_run.h"
#include "site_fixture.h"

#include "generator/site/run.h"

#include "core/format.h"
#include "core/resources.h"
#include "core/text_file.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <set>

using namespace zolvent;
using namespace zolvent::site;
using namespace zolvent::site::testing;

namespace {

// Drives whole generation runs into a real destination folder and inspects the files, folders,
// settings log and messages they leave. Each test sets up tables and project fields through
// SiteFixture, calls run or MnuNuovoGenera, then reads files back and checks ui.messages.
// expectFailureMessage holds the shape of the single message that closes a failed run. Cases cover
// an empty or unreadable selection, the full tree and its write order, the settings log, copying
// pictures and the manual, creating the destination, per-writer failure labels, reads that fail
// mid-run, and database parts left unread. kSuccess is the exact success text, which a failed
// message must never contain.
const QString kSuccess = u"Compilazione moduli e creazione Progetto effettuato con successo"_qs;

class SiteRun : public SiteFixture {
protected:
    // The project's destination is home/sito, which is also the path the settings log records;
    // destFile resolves a relative path against it.
    QString dest() const { return home.filePath(u"sito"_qs); }
    QString destFile(const QString& rel) const { return core::resolvePath(dest(), rel); }

    // A file that cannot be opened reads as an empty array, so a missing file compares as empty
    // instead of aborting the test.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Parent folders are created first. A failed ASSERT here returns only from this helper, not
    // from the calling test.
    static void put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every file under the destination with its content.
    QMap<QString, QByteArray> files() const {
        QMap<QString, QByteArray> out;
        // Hidden files are included so that a leftover temporary would show up among the keys.
        // QMap keeps the keys sorted, so comparing key lists compares sets of paths.
        QDirIterator it(dest(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out[QDir(dest()).relativeFilePath(path)] = read(path);
        }
        return out;
    }
    // The one message of a run that failed: its failures counted and listed.
    void expectFailureMessage(const RunResult& r) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].icon, core::Icon::Critical);
        EXPECT_EQ(ui.messages[0].title, u"Errore"_qs);
        // The count takes the singular wording for exactly one failure, and otherwise the plural
        // with the number, for example "2 passi non riusciti".
        const QString count = r.failures.size() == 1
                                  ? u"1 passo non riuscito"_qs
                                  : QStringLiteral("%1 passi non riusciti").arg(r.failures.size());
        EXPECT_TRUE(
            ui.messages[0].text.startsWith(u"Creazione Progetto non completata: "_qs + count))
            << ui.messages[0].text.toStdString();
        for (const QString& f : r.failures)
            EXPECT_TRUE(ui.messages[0].text.contains(f)) << f.toStdString();
        EXPECT_FALSE(ui.messages[0].text.contains(kSuccess));
    }
};

// A lone unselected table stops the run before anything is touched: no destination folder and no
// settings log are created.
TEST_F(SiteRun, NothingSelectedWritesNothing) {
    addTable(u"Clienti"_qs, false);
    const RunResult r = run();
    EXPECT_FALSE(r.generated);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, u"Nessuna Tabella selezionata ... nessun elemento creato\r\n"
                                   u"-->>  Seleziona prima le tabelle da generare  <<--"_qs);
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Critical);
    EXPECT_EQ(ui.messages[0].title, u"OK"_qs);
    EXPECT_FALSE(QFileInfo::exists(dest()));
    EXPECT_FALSE(app->folder.exists(u"LOG/LogoZolvent(1).txt"));
}

// Closing the repository makes loading the selection fail. The read error is reported first, with
// an empty NomeFile, then the run goes on as if nothing were selected.
TEST_F(SiteRun, UnreadableSelectionIsReportedThenTheRunStops) {
    const core::MyStruct p = project();
    repo.close();
    const RunResult r =
        run(gen::loadSite(repo, p, app->settings, RunOptions::forProject(p), QDate(2026, 3, 5)));
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(u"Procedura MnuNuovoGenera - "_qs));
    EXPECT_TRUE(ui.messages[0].text.endsWith(u"\r\nNomeFile = "_qs));
    EXPECT_TRUE(ui.messages[1].text.startsWith(u"Nessuna Tabella selezionata"_qs));
    EXPECT_FALSE(QFileInfo::exists(dest()));
}

TEST_F(SiteRun, WholeRunWritesTheTreeAndTablesInNameOrder) {
    for (const QString& t : {u"Ordini"_qs, u"Clienti"_qs, u"Articoli"_qs})
        addTable(t, true, {{u"ID"_qs, u"Long"_qs, 4, true}});
    addTable(u"Scartata"_qs, false);
    put(app->folder.path(u"LOG/PaginaUnica.ini"), "Pagina\r\n");

    const RunResult r = run();
    EXPECT_TRUE(r.ok());
    // Tables are processed in name order, whatever the order they were added in, and the
    // unselected one is left out.
    EXPECT_EQ(r.tables, (QStringList{u"Articoli"_qs, u"Clienti"_qs, u"Ordini"_qs}));
    EXPECT_GE(ui.eventsProcessed, 3);
    EXPECT_TRUE(ui.questions.empty()); // the Aruba answer is an option of the run

    ASSERT_EQ(ui.messages.size(), 1u) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[0].text, kSuccess);
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Information);
    EXPECT_EQ(ui.messages[0].title, u"OK!!"_qs);
    EXPECT_TRUE(ui.opened.isEmpty());

    // Each selected table gets its page and its Cnf page next to the site-wide files.
    for (const QString& f :
         {u"Include/Config.inc"_qs, u"Include/Common.inc"_qs, u"Default.asp"_qs, u"Index.asp"_qs,
          u"Login.asp"_qs, u"Logout.asp"_qs, u"Menu.asp"_qs, u"Registra.asp"_qs,
          u"js/VerificaSfondo.js"_qs, u"Articoli.asp"_qs, u"ArticoliCnf.asp"_qs, u"Ordini.asp"_qs,
          u"ClientiCnf.asp"_qs, u"web.config"_qs, u"App_Data/Chiave.txt"_qs})
        EXPECT_TRUE(QFileInfo(destFile(f)).isFile()) << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(destFile(u"Scartata.asp"_qs)));
    for (const QString& d : {u"Include"_qs, u"Js"_qs, u"Picture"_qs, u"Log"_qs, u"App_Data"_qs})
        EXPECT_TRUE(QFileInfo(dest() + u'/' + d).isDir()) << d.toStdString();
    // CR LF after every line, UTF-8: the encoding the pages declare.
    const QByteArray common = read(destFile(u"Include/Common.inc"_qs));
    EXPECT_TRUE(common.endsWith("%> \r\n"));
    // Non-ASCII text is checked as raw UTF-8 bytes, not as decoded text.
    EXPECT_TRUE(common.contains("utilit\xc3\xa0 varie. \r\n"));
    // A PaginaUnica.ini left in the application's LOG folder is removed by the run.
    EXPECT_FALSE(app->folder.exists(u"LOG/PaginaUnica.ini"));

    // web.config is well-formed XML for an independent parser and denies what must never be served.
    const zolvent::tests::ProcessRun xmllint = zolvent::tests::runProcess(
        QStringLiteral(ZOLVENT_XMLLINT), {u"--noout"_qs, destFile(u"web.config"_qs)});
    EXPECT_EQ(xmllint.exitCode, 0) << xmllint.report();
    const QByteArray webConfig = read(destFile(u"web.config"_qs));
    // Each folder segment and file extension that holds configuration, logs or the database must
    // appear as a denial in the request filtering rules.
    for (const char* denied :
         {"<add segment=\"Include\" />", "<add segment=\"Log\" />", "<add segment=\"App_Data\" />",
          "<add segment=\"CampiSelezionati.ini\" />",
          "<add fileExtension=\".inc\" allowed=\"false\" />",
          "<add fileExtension=\".ini\" allowed=\"false\" />",
          "<add fileExtension=\".mdb\" allowed=\"false\" />",
          "<add fileExtension=\".ldb\" allowed=\"false\" />"})
        EXPECT_TRUE(webConfig.contains(denied)) << denied;
}

// A sink that notes the order of what it is given.
class OrderSink : public gen::MemorySink {
public:
    // Records the path before passing it on, so contents and folders are still stored by
    // MemorySink.
    void write(const QString& path, const QStringList& lines) override {
        order << path;
        MemorySink::write(path, lines);
    }
    QStringList order;
};

// Site-wide files come first, in a fixed order, and then each table's page and Cnf page in
// table-name order, so Clienti precedes Ordini although it was added later. The sink also collects
// the folders the run asks for.
TEST_F(SiteRun, WritesTheSiteFilesThenThePagesOfEachTable) {
    addTable(u"Ordini"_qs, true);
    addTable(u"Clienti"_qs, true);
    OrderSink sink;
    const RunResult r = MnuNuovoGenera(app->folder, site(), ui, sink);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(sink.order,
              (QStringList{u"js/VerificaSfondo.js"_qs, u"Include/CNF_Template.inc"_qs,
                           u"Include/Config.inc"_qs, u"Include/Common.inc"_qs,
                           u"App_Data/Chiave.txt"_qs, u"Include/Table_template.inc"_qs,
                           u"Default.asp"_qs, u"Index.asp"_qs, u"Login.asp"_qs, u"Logout.asp"_qs,
                           u"Menu.asp"_qs, u"Registra.asp"_qs, u"web.config"_qs, u"Clienti.asp"_qs,
                           u"ClientiCnf.asp"_qs, u"Ordini.asp"_qs, u"OrdiniCnf.asp"_qs}));
    EXPECT_EQ(sink.folders, (std::set<QString>{u"App_Data"_qs, u"Include"_qs, u"Js"_qs,
                                               u"Picture"_qs, u"Log"_qs}));
}

// Setting this run option switches DB_PATH in Config.inc to a path mapped on the server.
TEST_F(SiteRun, ArubaAnswerChoosesTheDatabaseVariant) {
    addTable(u"Clienti"_qs, true);
    Site s = site();
    s.options.aruba = true;
    run(s);
    EXPECT_TRUE(read(destFile(u"Include/Config.inc"_qs))
                    .contains("DB_PATH = Server.MapPath(\"/mdb-database/Esempio.mdb\") \r\n"));
}

// The log holds sixteen lines. Numeric check values are printed with a space on each side, and
// enabled states are printed as True or False.
TEST_F(SiteRun, SettingsLogLinesAndTheirReadBack) {
    RunOptions o = RunOptions::forProject(project());
    o.check1 = 1;
    o.check2 = 1;
    o.check5 = 1;
    o.check5Enabled = true;
    o.check6Enabled = true;
    o.check10 = 2;
    o.check11 = 1;
    o.text1 = u"capo"_qs;
    const QStringList lines = settingsLogLines(o);
    EXPECT_EQ(lines, (QStringList{u" 1 "_qs, u"capo"_qs, u""_qs, dest(), u" 1 "_qs, u" 1 "_qs,
                                  u" 0 "_qs, u"True"_qs, u"True"_qs, u" 0 "_qs, u" 0 "_qs,
                                  u" 2 "_qs, u" 0 "_qs, u" 1 "_qs, u" 0 "_qs, u"Mario Rossi"_qs}));
    // Read back: the check boxes as printed, the words of the enabled states as 0.
    const RunOptions back = recordedOptions(lines, RunOptions::forProject(project()));
    // Reading back keeps the check values, but the enabled states come back false and the second
    // line returns to the project's own value, so a round trip is not an identity.
    EXPECT_EQ(settingsLogLines(back),
              (QStringList{u" 1 "_qs, u"admin"_qs, u""_qs, dest(), u" 1 "_qs, u" 1 "_qs, u" 0 "_qs,
                           u"False"_qs, u"False"_qs, u" 0 "_qs, u" 0 "_qs, u" 2 "_qs, u" 0 "_qs,
                           u" 1 "_qs, u" 0 "_qs, u"Mario Rossi"_qs}));

    addTable(u"Clienti"_qs, true);
    run(site(o));
    // The log goes to LOG/LogoZolvent(<project id>).txt, and its lines, read back, equal the ones
    // computed, each ending in CR LF.
    const QString path = settingsLogPath(app->folder, projectId);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/LOG/LogoZolvent(%1).txt").arg(projectId)));
    EXPECT_EQ(core::readTextLines(path), lines);
    EXPECT_TRUE(read(path).endsWith("Mario Rossi\r\n"));
}

// Each picture in core::kPictures that exists is copied, and the expected img0 shows that
// BADDOG.ICO is the first one copied. Rettangolo.jpg is also copied to the root of the site. The
// manual is copied into the Log folder.
TEST_F(SiteRun, PicturesInOrderManualOnlyIntoANewLogFolder) {
    addTable(u"Clienti"_qs, true);
    int n = 0;
    for (const char16_t* p : core::kPictures) {
        if (QStringView(p) == u"ok.png")
            continue; // a missing picture is skipped without a message
        put(app->folder.path(QStringLiteral("Picture/") + QString::fromUtf16(p)),
            QByteArray("img") + QByteArray::number(n++));
    }
    put(app->folder.path(u"Log/Manuale_Installazione_IIS.docx"), "manuale 1");

    run();
    ASSERT_EQ(ui.messages.size(), 1u) << ui.messages[0].text.toStdString();
    EXPECT_EQ(read(destFile(u"Picture/Rettangolo.jpg"_qs)),
              read(app->folder.path(u"Picture/Rettangolo.jpg")));
    EXPECT_EQ(read(destFile(u"Rettangolo.jpg"_qs)),
              read(app->folder.path(u"Picture/Rettangolo.jpg")));
    EXPECT_EQ(read(destFile(u"Picture/BADDOG.ICO"_qs)), "img0");
    EXPECT_FALSE(QFileInfo::exists(destFile(u"Picture/ok.png"_qs)));
    EXPECT_EQ(read(destFile(u"Log/Manuale_Installazione_IIS.docx"_qs)), "manuale 1");

    // A second run replaces generated files and pictures, not the manual.
    put(app->folder.path(u"Log/Manuale_Installazione_IIS.docx"), "manuale 2");
    put(app->folder.path(u"Picture/users.png"), "nuova");
    put(destFile(u"Menu.asp"_qs), "rovinato");
    put(destFile(u"Altro.txt"_qs), "mio");
    ui.messages.clear();
    run();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(read(destFile(u"Picture/users.png"_qs)), "nuova");
    EXPECT_TRUE(
        read(destFile(u"Menu.asp"_qs)).startsWith("<%@ Language=\"VBScript\" CodePage=65001 %>"));
    EXPECT_EQ(read(destFile(u"Log/Manuale_Installazione_IIS.docx"_qs)), "manuale 1");
    EXPECT_EQ(read(destFile(u"Altro.txt"_qs)), "mio");
}

TEST_F(SiteRun, OpensTheSiteFolderWhenAsked) {
    addTable(u"Clienti"_qs, true);
    RunOptions o = RunOptions::forProject(project());
    // check7 set to 1 makes the run ask the UI to open the destination folder.
    o.check7 = 1;
    run(site(o));
    EXPECT_EQ(ui.opened, QStringList{dest()});
}

TEST_F(SiteRun, DestinationIsCreatedWithItsMissingParents) {
    addTable(u"Clienti"_qs, true);
    // Every missing level of a/b/c is created before any file is written.
    changeProject([&](repo::Progetto& p) { p.DirDestinazioneAsp = home.filePath(u"a/b/c"_qs); });
    const RunResult r = run();
    EXPECT_TRUE(r.ok()) << r.failures.join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo(home.filePath(u"a/b/c/Include/Config.inc"_qs)).isFile());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kSuccess);
}

TEST_F(SiteRun, DestinationThatCannotBeCreatedEndsTheRunWithOneFailure) {
    addTable(u"Clienti"_qs, true);
    // A file named "file" blocks creating file/sito. The run still counts as generated, but it
    // reports exactly this one failure, although a picture is available to copy.
    put(home.filePath(u"file"_qs), "x"); // a file where a folder should be
    changeProject(
        [&](repo::Progetto& p) { p.DirDestinazioneAsp = home.filePath(u"file/sito"_qs); });
    put(app->folder.path(u"Picture/home.jpg"), "h");

    const RunResult r = run();
    EXPECT_TRUE(r.generated);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(
        r.failures[0].startsWith(u"Procedura MnuNuovoGenera - Impossibile creare la cartella "_qs));
    expectFailureMessage(r);
}

TEST_F(SiteRun, FailuresAreReportedUnderTheLabelOfTheirWriterInOneMessage) {
    addTable(u"Clienti"_qs, true);
    addTable(u"Nome \"doppio\""_qs, true);
    // Table names holding a double quote or a pipe make their pages fail, and a folder standing
    // where a file must go makes that file's final rename fail.
    addTable(u"a|b"_qs, true);
    // A folder in the way of some files: the rename fails.
    for (const QString& f :
         {u"Menu.asp/x"_qs, u"Include/Config.inc/x"_qs, u"Logout.asp/x"_qs, u"ClientiCnf.asp/x"_qs})
        QDir().mkpath(dest() + u'/' + f);

    const RunResult r = run();
    EXPECT_FALSE(r.ok());
    QStringList labels;
    for (const QString& f : r.failures)
        labels << f.section(u" - "_qs, 0, 0);
    // Each failure carries the label of the writer that owns the file, in writer order: Logout.asp
    // fails under CreaLogin, and three CreaTabella failures follow for Clienti's Cnf page and the
    // two names no file can hold. A failure does not stop the other files of the same writer.
    EXPECT_EQ(labels, (QStringList{u"Procedura CreaConfig"_qs, u"Procedura CreaLogin"_qs,
                                   u"Procedura CreaMenu"_qs, u"Procedura CreaTabella"_qs,
                                   u"Procedura CreaTabella"_qs, u"Procedura CreaTabella"_qs}));
    EXPECT_EQ(r.tables,
              QStringList{}); // Clienti lost its configuration page; the others no file can hold
    EXPECT_TRUE(QFileInfo(destFile(u"Clienti.asp"_qs)).isFile());
    EXPECT_TRUE(QFileInfo(destFile(u"Login.asp"_qs)).isFile());
    expectFailureMessage(r);
}

TEST_F(SiteRun, FailedReadsKeepTheOldFilesAndTheRunFails) {
    addTable(u"Clienti"_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}});
    put(app->folder.path(u"Picture/home.jpg"), "nuova");
    put(app->folder.path(u"Picture/login.jpg"), "nuova");
    ASSERT_TRUE(run().ok());
    put(destFile(u"Picture/home.jpg"_qs), "vecchia");
    const QMap<QString, QByteArray> before = files();

    // A picture whose read fails halfway (the kernel refuses reads of this file) and a
    // repository that has lost the fields' table since the project was opened.
    QFile::remove(app->folder.path(u"Picture/home.jpg"));
    // Reading through a link to /proc/self/mem fails on Linux, so the picture's copy fails after
    // the file has been opened.
    ASSERT_TRUE(QFile::link(u"/proc/self/mem"_qs, app->folder.path(u"Picture/home.jpg")));
    // Renaming the fields table makes the read behind CreaConfig fail.
    repo.exec(u"ALTER TABLE Campi RENAME TO CampiPersi"_qs);
    ui.messages.clear();
    const RunResult r = run();

    EXPECT_FALSE(r.ok());
    const QMap<QString, QByteArray> after = files();
    EXPECT_EQ(after.value(u"Picture/home.jpg"_qs), "vecchia");
    EXPECT_EQ(after.value(u"Include/Config.inc"_qs), before.value(u"Include/Config.inc"_qs));
    // A failed write leaves the previous file in place and no temporary behind, so the
    // destination's file list is unchanged.
    EXPECT_EQ(after.keys(), before.keys()); // no temporary left behind
    ASSERT_EQ(r.failures.size(), 2) << r.failures.join(u'\n').toStdString();
    EXPECT_TRUE(r.failures[0].startsWith(u"Procedura MnuNuovoGenera - Impossibile leggere "_qs));
    EXPECT_TRUE(r.failures[0].endsWith(u"NomeFile = "_qs + app->folder.path(u"Picture/home.jpg")));
    EXPECT_TRUE(r.failures[1].startsWith(u"Procedura CreaConfig - "_qs));
    expectFailureMessage(r);
}

TEST_F(SiteRun, ThePartsOfTheDatabaseLeftUnreadAreNamedAndTheRunStillSucceeds) {
    addTable(u"Clienti"_qs, true,
             {{u"ID"_qs, u"Long"_qs, 4, true}, {u"Nome"_qs, u"Testo"_qs, 50, false}});
    const QStringList parts = {u"campo Foto della tabella Clienti: tipo 18 non supportato"_qs,
                               u"indice Vecchio della tabella Ordini"_qs};
    repo::ProjectMeta meta;
    meta.tables.push_back({u"Clienti"_qs, u"Anagrafica"_qs, {}, {}, {repo::FieldMeta{u"ID"_qs}}});
    meta.unread = parts;
    {
        repo::Transaction tx(repo);
        repo::CatalogoWriter(repo).setMetadata(projectId, meta);
        tx.commit();
    }

    // The snapshot: the properties, used as the project says.
    const Site on = site();
    ASSERT_TRUE(on.metadata.ok()) << on.metadata.error().toStdString();
    EXPECT_TRUE(on.useMetadata);
    // metaOf finds a table regardless of case.
    ASSERT_NE(on.metaOf(u"CLIENTI"_qs), nullptr);
    EXPECT_EQ(on.metaOf(u"CLIENTI"_qs)->description, u"Anagrafica"_qs);
    changeProject([](repo::Progetto& p) { p.useMetadata = false; });
    const Site off = site();
    EXPECT_FALSE(off.useMetadata);
    // With properties switched off, metaOf finds nothing, but the list of unread parts is still
    // loaded.
    EXPECT_EQ(off.metaOf(u"Clienti"_qs), nullptr);
    EXPECT_EQ(off.metadata.get().unread, parts) << "the site lacks them either way";

    // Either way the run names each part, apart from its success.
    for (const Site& s : {on, off}) {
        ui.messages.clear();
        const RunResult r = run(s);
        EXPECT_TRUE(r.ok()) << r.failures.join(u'\n').toStdString();
        EXPECT_EQ(r.lacking, parts);
        // The warning about unread parts comes before the success message and does not make the
        // run fail.
        ASSERT_EQ(ui.messages.size(), 2u) << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(ui.messages[0].icon, core::Icon::Exclamation);
        EXPECT_TRUE(
            ui.messages[0].text.startsWith(u"Parti del database non lette, assenti dal sito:"_qs));
        for (const QString& part : parts)
            EXPECT_TRUE(ui.messages[0].text.contains(part)) << part.toStdString();
        EXPECT_EQ(ui.messages[1].text, kSuccess);
    }

    // Nothing left unread: no such message.
    meta.unread.clear();
    {
        repo::Transaction tx(repo);
        repo::CatalogoWriter(repo).setMetadata(projectId, meta);
        tx.commit();
    }
    ui.messages.clear();
    EXPECT_TRUE(run().lacking.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{kSuccess});

    // A record of them that cannot be read: what the site lacks cannot be told, and the run
    // does not call itself a success.
    repo.exec(u"ALTER TABLE UnreadParts RENAME TO UnreadPartsPersi"_qs);
    ui.messages.clear();
    const Site unreadable = site();
    EXPECT_FALSE(unreadable.metadata.ok());
    // With useMetadata false, the failed load stays hidden from metaOf, yet the run still fails
    // with one MnuNuovoGenera failure, because what the site lacks cannot be listed.
    EXPECT_EQ(unreadable.metaOf(u"Clienti"_qs), nullptr) << "the project does not use them";
    const RunResult r = run(unreadable);
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(r.failures.size(), 1) << r.failures.join(u'\n').toStdString();
    EXPECT_TRUE(r.failures[0].startsWith(u"Procedura MnuNuovoGenera - "_qs))
        << r.failures[0].toStdString();
    expectFailureMessage(r);

    // A project that uses them: the pages built from them are not written without them (built
    // so, they would drop their checks and lists over the files of the last run).
    changeProject([](repo::Progetto& p) { p.useMetadata = true; });
    ui.messages.clear();
    const Site unreadableUsed = site();
    // With useMetadata true, metaOf throws, and CreaConfig fails once instead of writing a file
    // that lacks the properties.
    EXPECT_THROW(unreadableUsed.metaOf(u"Clienti"_qs), core::Error);
    const RunResult used = run(unreadableUsed);
    EXPECT_FALSE(used.ok());
    EXPECT_EQ(used.failures.filter(u"Procedura CreaConfig - "_qs).size(), 1)
        << used.failures.join(u'\n').toStdString();
    expectFailureMessage(used);
}

} // namespace
