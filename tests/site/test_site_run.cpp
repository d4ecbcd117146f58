// The generation run over real folders: selection check, question, settings log, folder
// tree, manual, pictures, writers and table pages, messages.

#include "site_fixture.h"

#include "generator/site/run.h"

#include "core/format.h"
#include "core/resources.h"
#include "core/text_file.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace zolvent;
using namespace zolvent::site;
using namespace zolvent::site::testing;

namespace {

const QString kSuccess = u"Compilazione moduli e creazione Progetto effettuato con successo"_qs;

class SiteRun : public SiteFixture {
protected:
    QString dest() const { return app->state.myStruct.DirDestinazioneAsp; }
    QString destFile(const QString& rel) const { return core::resolvePath(dest(), rel); }

    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    RunResult run(const RunOptions& o) { return MnuNuovoGenera(*app, repo, ui, o, QDate(2026, 3, 5)); }
    RunResult run() { return run(RunOptions::forProject(app->state.myStruct)); }
};

TEST_F(SiteRun, NothingSelectedWritesNothing) {
    addTable(u"Clienti"_qs, false);
    const RunResult r = run();
    EXPECT_FALSE(r.generated);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, u"Nessuna Tabella selezionata ... nessun elemento creato\r\n"
                                   u"-->>  Seleziona prima le tabelle da generare  <<--"_qs);
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Critical);
    EXPECT_EQ(ui.messages[0].title, u"OK"_qs);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_FALSE(QFileInfo::exists(dest()));
    EXPECT_FALSE(app->folder.exists(u"LOG/LogoZolvent(1).txt"));
}

TEST_F(SiteRun, UnreadableSelectionIsReportedThenTheRunStops) {
    repo.close();
    run();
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
    app->state.DatabaseCorrente = u"vecchio"_qs;
    ui.answers = {false};

    const RunResult r = run();
    EXPECT_TRUE(r.generated);
    EXPECT_EQ(r.tables, (QStringList{u"Articoli"_qs, u"Clienti"_qs, u"Ordini"_qs}));
    EXPECT_EQ(ui.eventsProcessed >= 3, true);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, u"Vuoi generare i file per il SERVER ARUBA?"_qs);
    EXPECT_EQ(ui.questions[0].icon, core::Icon::Information);
    EXPECT_EQ(ui.questions[0].title, u"Compilazione per Pendrano o Locale"_qs);
    EXPECT_FALSE(app->state.FlagAruba);
    EXPECT_EQ(app->state.DatabaseCorrente, u"Esempio.mdb"_qs);
    EXPECT_EQ(app->state.AutoreCorrente, u"Mario Rossi"_qs);

    ASSERT_EQ(ui.messages.size(), 1u) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[0].text, kSuccess);
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Information);
    EXPECT_EQ(ui.messages[0].title, u"OK!!"_qs);
    EXPECT_TRUE(ui.opened.isEmpty());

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
    EXPECT_TRUE(common.contains("utilit\xc3\xa0 varie. \r\n"));
    EXPECT_FALSE(app->folder.exists(u"LOG/PaginaUnica.ini"));

    // web.config is well-formed XML for an independent parser and denies what must never be served.
    QProcess xmllint;
    xmllint.start(QStringLiteral(ZOLVENT_XMLLINT), {u"--noout"_qs, destFile(u"web.config"_qs)});
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    const QByteArray webConfig = read(destFile(u"web.config"_qs));
    for (const char* denied :
         {"<add segment=\"Include\" />", "<add segment=\"Log\" />", "<add segment=\"App_Data\" />",
          "<add segment=\"CampiSelezionati.ini\" />",
          "<add fileExtension=\".inc\" allowed=\"false\" />",
          "<add fileExtension=\".ini\" allowed=\"false\" />",
          "<add fileExtension=\".mdb\" allowed=\"false\" />",
          "<add fileExtension=\".ldb\" allowed=\"false\" />"})
        EXPECT_TRUE(webConfig.contains(denied)) << denied;
}

TEST_F(SiteRun, ArubaAnswerChoosesTheDatabaseVariant) {
    addTable(u"Clienti"_qs, true);
    ui.answers = {true};
    run();
    EXPECT_TRUE(app->state.FlagAruba);
    EXPECT_TRUE(read(destFile(u"Include/Config.inc"_qs)).contains("DB_PATH = Server.MapPath(\"/mdb-database/Esempio.mdb\") \r\n"));
}

TEST_F(SiteRun, SettingsLogLinesAndTheirReadBack) {
    RunOptions o = RunOptions::forProject(app->state.myStruct);
    o.check1 = 1;
    o.check2 = 1;
    o.check5 = 1;
    o.check5Enabled = true;
    o.check6Enabled = true;
    o.check10 = 2;
    o.check11 = 1;
    o.text1 = u"capo"_qs;
    const QStringList lines = settingsLogLines(o);
    EXPECT_EQ(lines, (QStringList{u" 1 "_qs, u"capo"_qs, u""_qs, dest(), u" 1 "_qs, u" 1 "_qs, u" 0 "_qs, u"True"_qs,
                                  u"True"_qs, u" 0 "_qs, u" 0 "_qs, u" 2 "_qs, u" 0 "_qs, u" 1 "_qs, u" 0 "_qs,
                                  u"Mario Rossi"_qs}));
    // Read back: numbers as printed, words as 0.
    EXPECT_EQ(core::readNumber(lines[5]), 1);
    EXPECT_EQ(core::readNumber(lines[7]), 0);
    EXPECT_EQ(core::readNumber(lines[11]), 2);

    addTable(u"Clienti"_qs, true);
    run(o);
    const QString path = settingsLogPath(*app, projectId);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/LOG/LogoZolvent(%1).txt").arg(projectId)));
    EXPECT_EQ(core::readTextLines(path), lines);
    EXPECT_TRUE(read(path).endsWith("Mario Rossi\r\n"));
}

TEST_F(SiteRun, PicturesInOrderManualOnlyIntoANewLogFolder) {
    addTable(u"Clienti"_qs, true);
    int n = 0;
    for (const char16_t* p : core::kPictures) {
        if (QStringView(p) == u"ok.png")
            continue; // a missing picture is skipped without a message
        put(app->folder.path(QStringLiteral("Picture/") + QString::fromUtf16(p)), QByteArray("img") + QByteArray::number(n++));
    }
    put(app->folder.path(u"Log/Manuale_Installazione_IIS.docx"), "manuale 1");

    run();
    ASSERT_EQ(ui.messages.size(), 1u) << ui.messages[0].text.toStdString();
    EXPECT_EQ(read(destFile(u"Picture/Rettangolo.jpg"_qs)), read(app->folder.path(u"Picture/Rettangolo.jpg")));
    EXPECT_EQ(read(destFile(u"Rettangolo.jpg"_qs)), read(app->folder.path(u"Picture/Rettangolo.jpg")));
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
    EXPECT_TRUE(read(destFile(u"Menu.asp"_qs)).startsWith("<%@ Language=\"VBScript\" CodePage=65001 %>"));
    EXPECT_EQ(read(destFile(u"Log/Manuale_Installazione_IIS.docx"_qs)), "manuale 1");
    EXPECT_EQ(read(destFile(u"Altro.txt"_qs)), "mio");
}

TEST_F(SiteRun, OpensTheSiteFolderWhenAsked) {
    addTable(u"Clienti"_qs, true);
    RunOptions o = RunOptions::forProject(app->state.myStruct);
    o.check7 = 1;
    run(o);
    EXPECT_EQ(ui.opened, QStringList{dest()});
}

TEST_F(SiteRun, DestinationThatCannotBeCreatedIsReportedAndTheRunEnds) {
    addTable(u"Clienti"_qs, true);
    repo::Progetto p = *repo.progetto(projectId);
    p.DirDestinazioneAsp = home.filePath(u"manca/sito"_qs);
    repo.updateProgetto(p);
    openProject(projectId);
    put(app->folder.path(u"Picture/home.jpg"), "h");

    run();
    ASSERT_GE(ui.messages.size(), 3u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(u"Procedura MnuNuovoGenera - "_qs));
    bool sawPicture = false, sawWriter = false;
    for (const auto& m : ui.messages) {
        if (m.text.startsWith(u"Procedura MnuNuovoGenera - "_qs) &&
            m.text.endsWith(u"NomeFile = "_qs + app->folder.path(u"Picture/home.jpg")))
            sawPicture = true;
        if (m.text.startsWith(u"Procedura CreaConfig - "_qs))
            sawWriter = true;
    }
    EXPECT_TRUE(sawPicture);
    EXPECT_TRUE(sawWriter);
    EXPECT_EQ(ui.messages.back().text, kSuccess);
    EXPECT_FALSE(QFileInfo::exists(dest()));
}

TEST_F(SiteRun, WriterTableKeepsThePlacesOfTheTemplateWriters) {
    ASSERT_EQ(kWriters.size(), 10u);
    EXPECT_EQ(QStringView(kWriters[1].files), u"Include/CNF_Template.inc");
    EXPECT_EQ(QStringView(kWriters[4].files), u"Include/Table_template.inc");
    EXPECT_EQ(QStringView(kWriters[0].files), u"js/VerificaSfondo.js");
    EXPECT_EQ(QStringView(kWriters[8].files), u"Registra.asp");
    EXPECT_EQ(QStringView(kWriters[9].files), u"web.config");
}

} // namespace
