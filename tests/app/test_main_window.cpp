// The main window over a real repository file, with the recording Ui where dialogs appear.

#include "app_fixture.h"

#include "app/main_commands.h"
#include "app/main_window.h"
#include "core/text_file.h"
#include "generator/common/site_snapshot.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

using namespace zolvent;
using app::MainWindow;

// Main window tests; each one starts from the empty repository and folder prepared by the fixture.
class MainWindowTest : public AppFixture {
protected:
    // Relative path of the per-project settings file under LOG that the main window restores its
    // check boxes from.
    QString logo(int id) const { return QStringLiteral("LOG/LogoZolvent(%1).txt").arg(id); }
};

// With three tables, the first row is current: the status reads row 1 of 3 and the field list
// shows the single ID field of Clienti_T0.
TEST_F(MainWindowTest, LoadsCatalogueCaptionsAndLabels) {
    const int id = addProject(QStringLiteral("Clienti"), 3);
    auto w = openMainWindow(id);
    EXPECT_EQ(w->tabs()->tabText(0),
              QStringLiteral("APPLICAZIONE -> Clienti IdProgetto %1").arg(id));
    EXPECT_EQ(w->tables().rowCount(), 3);
    // The C++ literal holds a single backslash between the current row and the total.
    EXPECT_EQ(child<QLabel>(*w, "lblStatus")->text(), QStringLiteral("Tabelle Record: (1\\3)"));
    EXPECT_EQ(child<QLabel>(*w, "Elenco")->text(),
              QStringLiteral("Elenco Campi Tabella Clienti_T0"));
    EXPECT_EQ(w->fields().rowCount(), 1);
    EXPECT_EQ(child<QLabel>(*w, "Label8")->text(), QStringLiteral("IdProgetto = %1").arg(id));
    EXPECT_EQ(
        child<QLabel>(*w, "Label7")->text(),
        QStringLiteral("IdProgetto : %1     -      Progetto : Clienti     - Database: Clienti.mdb")
            .arg(id));
    EXPECT_EQ(w->text(3)->text(), app->state.myStruct.DirDestinazioneAsp);
    EXPECT_EQ(w->text(5)->text(), QStringLiteral("Mario"));
    EXPECT_EQ(app->state.DatabaseCorrente, QStringLiteral("Clienti.mdb"));
    // The version caption is indented by 25 spaces and cannot be clicked.
    EXPECT_TRUE(child<QAction>(*w, "mnuversione")
                    ->text()
                    .startsWith(QString(25, u' ') + QStringLiteral("Versione : ")));
    EXPECT_FALSE(child<QAction>(*w, "mnuversione")->isEnabled());
    EXPECT_FALSE(child<QAction>(*w, "mnuSelezionaDatabase")->isVisible());
    EXPECT_FALSE(child<QAction>(*w, "mnuScritturaCampi")->isVisible());
    EXPECT_TRUE(w->queryText()->isHidden());
    // The database under examination is remembered for the project.
    EXPECT_EQ(core::readTextLines(path(QStringLiteral("LOG/LogMdb(%1).txt").arg(id))),
              QStringList{app->state.myStruct.DirDBLocale});
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(u'|').toStdString();
}

// With no table to pick, the field list caption carries no table name.
TEST_F(MainWindowTest, ProjectWithoutTablesLeavesBothListsEmpty) {
    const int id = addProject(QStringLiteral("Vuoto"));
    auto w = openMainWindow(id);
    EXPECT_EQ(w->tables().rowCount(), 0);
    EXPECT_EQ(w->fields().rowCount(), 0);
    EXPECT_TRUE(w->queryText()->isHidden());
    EXPECT_EQ(child<QLabel>(*w, "Elenco")->text(), QStringLiteral("Elenco Campi"));
}

TEST_F(MainWindowTest, SettingsLogRestoreRules) {
    struct Case {
        const char* what;
        QStringList lines;        // the sixteen lines
        std::vector<int> checked; // check boxes checked afterwards
        std::vector<int> unchecked;
    };
    auto logLines = [](int c1, int c2, int c5, int c6, int c3, int c9, int c10, int c7, int c11,
                       int c12) {
        // Each number is padded with a space on both sides, so the restore is exercised on padded
        // values.
        auto n = [](int v) { return QStringLiteral(" %1 ").arg(v); };
        return QStringList{n(c1),
                           QStringLiteral("admin"),
                           QStringLiteral("pw"),
                           QStringLiteral("/x"),
                           n(c2),
                           n(c5),
                           n(c6),
                           QStringLiteral("True"),
                           QStringLiteral("True"),
                           n(c3),
                           n(c9),
                           n(c10),
                           n(c7),
                           n(c11),
                           n(c12),
                           QStringLiteral("Mario")};
    };
    // In the first case Check2, Check5 and Check6 are all 1 and only Check6 survives with Check2;
    // in the second Check9 and Check10 are both 1 and only Check10 survives.
    const Case cases[] = {
        {"both column options keep only Su 2 colonne",
         logLines(0, 1, 1, 1, 0, 0, 0, 0, 0, 0),
         {2, 6},
         {5}},
        {"both page options keep only Pagine selezionate",
         logLines(0, 0, 0, 0, 0, 1, 1, 0, 0, 0),
         {10},
         {9}},
        {"plain options",
         logLines(1, 0, 0, 0, 1, 1, 0, 1, 1, 1),
         {1, 3, 9, 7, 11, 12},
         {2, 5, 6, 10}},
    };
    for (const Case& c : cases) {
        // Each case gets its own project, and so its own ID and settings file; the first ten
        // characters of the case text differ between cases.
        const int id = addProject(QString::fromLatin1(c.what).left(10));
        writeFile(logo(id), c.lines);
        auto w = openMainWindow(id);
        for (int n : c.checked)
            EXPECT_TRUE(w->check(n)->isChecked()) << c.what << ": Check" << n;
        for (int n : c.unchecked)
            EXPECT_FALSE(w->check(n)->isChecked()) << c.what << ": Check" << n;
        // "True" in lines 8 and 9 reads as zero; the menu option then decides.
        EXPECT_EQ(w->check(5)->isEnabled(), w->check(2)->isChecked()) << c.what;
        EXPECT_EQ(w->check(6)->isEnabled(), w->check(2)->isChecked()) << c.what;
        // The options read by the commands mirror Check6 as 1 or 0.
        EXPECT_EQ(w->options().check6, w->check(6)->isChecked() ? 1 : 0);
    }
}

// The button toggles between selecting and clearing every table of the current project and changes
// its caption each time; the second project's tables stay untouched.
TEST_F(MainWindowTest, Command5TogglesCaptionAndSelectsOnlyThisProject) {
    const int id = addProject(QStringLiteral("Uno"), 3);
    const int other = addProject(QStringLiteral("Due"), 2);
    auto w = openMainWindow(id);
    QPushButton* command5 = child<QPushButton>(*w, "Command5");
    EXPECT_EQ(command5->text(), QStringLiteral("Seleziona tutte le tabelle"));

    command5->click();
    EXPECT_EQ(command5->text(), QStringLiteral("DeSeleziona tutte le tabelle"));
    EXPECT_EQ(repo.tabelleSelezionate(id).size(), 3);
    EXPECT_TRUE(repo.tabelleSelezionate(other).isEmpty());
    for (int r = 0; r < w->tables().rowCount(); ++r)
        EXPECT_EQ(w->tables().index(r, app::TabelleModel::Stampa).data(Qt::CheckStateRole).toInt(),
                  Qt::Checked);

    command5->click();
    EXPECT_EQ(command5->text(), QStringLiteral("Seleziona tutte le tabelle"));
    EXPECT_TRUE(repo.tabelleSelezionate(id).isEmpty());
    EXPECT_EQ(w->tables().index(0, app::TabelleModel::Stampa).data(Qt::CheckStateRole).toInt(),
              Qt::Unchecked);
}

// Ticking Stampa through the model writes to the repository at once, without any save command; row
// 1 is "Uno_T1".
TEST_F(MainWindowTest, StampaCheckIsSavedToTheRepository) {
    const int id = addProject(QStringLiteral("Uno"), 2);
    auto w = openMainWindow(id);
    const QModelIndex stampa = w->tables().index(1, app::TabelleModel::Stampa);
    ASSERT_TRUE(w->tables().setData(stampa, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(repo.tabelleSelezionate(id), QStringList{QStringLiteral("Uno_T1")});
}

// Command3 opens the local address of the destination folder: the page named in
// LOG/PaginaUnica.ini first, then Default.asp, then index.asp, opened as "Index.asp", and nothing
// when none exists. The fixture makes the local web server check always succeed.
TEST_F(MainWindowTest, LocalHostPrefersTheSinglePage) {
    const int id = addProject(QStringLiteral("Sito"), 1);
    const QString dest = dir.path() + QStringLiteral("/wwwroot/Sito");
    struct Case {
        const char* what;
        QStringList files; // under the destination
        const char* singlePage;
        QStringList expected;
    };
    const Case cases[] = {
        {"single page wins over Default.asp",
         {QStringLiteral("Default.asp")},
         "Pagina123.asp",
         {QStringLiteral("http://localhost/Sito/Pagina123.asp")}},
        {"Default.asp",
         {QStringLiteral("Default.asp"), QStringLiteral("index.asp")},
         nullptr,
         {QStringLiteral("http://localhost/Sito/Default.asp")}},
        {"index.asp only",
         {QStringLiteral("index.asp")},
         nullptr,
         {QStringLiteral("http://localhost/Sito/Index.asp")}},
        {"nothing to open", {}, nullptr, {}},
    };
    auto w = openMainWindow(id);
    for (const Case& c : cases) {
        // The destination and the single-page file are reset on each case so files from an earlier
        // case do not decide the next.
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        QFile::remove(path(QStringLiteral("LOG/PaginaUnica.ini")));
        for (const QString& f : c.files)
            writeFile(QStringLiteral("wwwroot/Sito/") + f, {QStringLiteral("x")});
        if (c.singlePage)
            writeFile(QStringLiteral("LOG/PaginaUnica.ini"), {QString::fromLatin1(c.singlePage)});
        ui.opened.clear();
        child<QPushButton>(*w, "Command3")->click();
        EXPECT_EQ(ui.opened, c.expected) << c.what;
    }
    ui.opened.clear();
    // Command4 opens the remote address from Zolvent.ini followed by the project name and
    // Default.asp.
    child<QPushButton>(*w, "Command4")->click();
    EXPECT_EQ(ui.opened, QStringList{QStringLiteral("https://aruba.example/Sito/Default.asp")});
}

// Asking for the data tab leaves the first tab current.
TEST_F(MainWindowTest, DataTabDoesNotStaySelectedAfterAPick) {
    const int id = addProject(QStringLiteral("Uno"), 2);
    auto w = openMainWindow(id);
    w->tabs()->setCurrentIndex(1);
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    EXPECT_EQ(w->tabs()->toolTip(), QStringLiteral("Query NON visualizzata per default "));
}

// The query row is added after Uno_T0, so it is row 1; its SQL box appears only once that row is
// picked.
TEST_F(MainWindowTest, QueryRowShowsItsSql) {
    const int id = addProject(QStringLiteral("Uno"), 1);
    repo::Tabella q;
    q.IdProgetto = id;
    q.NomeTabella = QStringLiteral("Elenco");
    q.Query = true;
    q.MyQuery = QStringLiteral("SELECT * FROM Uno_T0;");
    repo.addTabella(q);
    auto w = openMainWindow(id);
    EXPECT_TRUE(w->queryText()->isHidden());
    w->setCurrentTableRow(1);
    w->pickTable();
    EXPECT_FALSE(w->queryText()->isHidden());
    EXPECT_EQ(w->queryText()->toPlainText(), q.MyQuery);
}

// The first opening copies the local database into the site's Mdb-Database folder; the second
// opening, after the source has changed, leaves that copy as it was.
TEST_F(MainWindowTest, SiteCopyOfTheDatabaseIsMadeOnce) {
    const int id = addProject(QStringLiteral("Copia"), 1);
    writeFile(QStringLiteral("src/Copia.mdb"), {QStringLiteral("prima")});
    auto w = openMainWindow(id);
    const QString copy = dir.path() + QStringLiteral("/wwwroot/Mdb-Database/Copia.mdb");
    EXPECT_EQ(w->text(4)->text(), copy);
    EXPECT_EQ(core::readTextLines(copy), QStringList{QStringLiteral("prima")});
    writeFile(QStringLiteral("src/Copia.mdb"), {QStringLiteral("dopo")});
    auto w2 = openMainWindow(id);
    EXPECT_EQ(core::readTextLines(copy), QStringList{QStringLiteral("prima")});
}

// With 600 tables the model loads only one page at first, while the status already shows the full
// total; each fetchMore adds rows until canFetchMore turns false.
TEST_F(MainWindowTest, TablesAreFetchedAPageAtATime) {
    const int id = addProject(QStringLiteral("Grande"), 600);
    auto w = openMainWindow(id);
    EXPECT_EQ(w->tables().total(), 600);
    EXPECT_EQ(w->tables().rowCount(), app::TabelleModel::kPage);
    EXPECT_EQ(child<QLabel>(*w, "lblStatus")->text(), QStringLiteral("Tabelle Record: (1\\600)"));
    while (w->tables().canFetchMore({}))
        w->tables().fetchMore({});
    EXPECT_EQ(w->tables().rowCount(), 600);
    EXPECT_EQ(w->tables().at(599)->NomeTabella, QStringLiteral("Grande_T599"));
}

// Double-clicking the picture toggles Check8 and writes or removes the ScriviFaiBackup.TXT marker
// in the program folder.
TEST_F(MainWindowTest, SelfBackupSwitchWritesAndRemovesTheMarker) {
    const int id = addProject(QStringLiteral("Uno"), 1);
    auto w = openMainWindow(id);
    const QString marker = path(QStringLiteral("ScriviFaiBackup.TXT"));
    EXPECT_TRUE(child<QLabel>(*w, "Label3")->isHidden());
    w->commands().pictureDoubleClicked();
    EXPECT_TRUE(w->check(8)->isChecked());
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("FaiBackup OK"));
    // Enabling it made the copy, under the backup root of Zolvent.ini.
    EXPECT_TRUE(app->state.FlagBackupFatto);
    EXPECT_FALSE(child<QLabel>(*w, "Label3")->isHidden());
    // The copy is made under the backup root set in Zolvent.ini, which lies in the temporary
    // directory.
    EXPECT_FALSE(QDir(path(QStringLiteral("backup"))).isEmpty());
    w->commands().pictureDoubleClicked();
    EXPECT_FALSE(w->check(8)->isChecked());
    EXPECT_FALSE(QFile::exists(marker));
    // Turning the switch off reports with the title "KO".
    EXPECT_EQ(ui.messages.back().title, QStringLiteral("KO"));

    EXPECT_TRUE(child<QLabel>(*w, "Label3")->isHidden());

    // With the marker present, showing the window checks the box; the notice follows the
    // copy made during this run.
    writeFile(QStringLiteral("ScriviFaiBackup.TXT"), {QString()});
    // The second window shares the same Application, so FlagBackupFatto from the earlier copy
    // still shows the notice.
    auto w2 = openMainWindow(id);
    EXPECT_TRUE(w2->check(8)->isChecked());
    EXPECT_FALSE(child<QLabel>(*w2, "Label3")->isHidden());
}

TEST_F(MainWindowTest, GenerateAsksArubaFirstAndReportsFailuresInOneDialog) {
    const int id = addProject(QStringLiteral("Sito"), 2);
    // Every table is ticked, so the run has one page per table to write, including Sito_T0.asp.
    repo.setSelezionaTutte(id, true);
    auto w = openMainWindow(id);
    ui.messages.clear();
    // A single answer, true, is given to the one question the run asks before generating.
    ui.answers = {true};
    child<QAction>(*w, "mnuNuovoGenera")->trigger();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, QStringLiteral("Vuoi generare i file per il SERVER ARUBA?"));
    ASSERT_EQ(ui.messages.size(), 1u) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("OK!!"));
    QFile config(app->state.myStruct.DirDestinazioneAsp + QStringLiteral("/Include/Config.inc"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // The generated configuration file must refer to Server.MapPath.
    EXPECT_TRUE(config.readAll().contains("Server.MapPath"));

    // Two files that cannot be replaced: one dialog names both, no success message.
    for (const char* f : {"/Menu.asp", "/Sito_T0.asp"}) {
        const QString file = app->state.myStruct.DirDestinazioneAsp + QString::fromLatin1(f);
        QFile::remove(file);
        // A folder with the name of each file blocks its replacement, so both steps fail.
        ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/x")));
    }
    ui.messages.clear();
    ui.answers = {false};
    child<QAction>(*w, "mnuNuovoGenera")->trigger();
    ASSERT_EQ(ui.messages.size(), 1u) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Critical) << ui.messages[0].text.toStdString();
    // The failures are counted and named in one critical dialog, with no success message after it.
    EXPECT_TRUE(ui.messages[0].text.startsWith(
        QStringLiteral("Creazione Progetto non completata: 2 passi non riusciti.")));
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("Procedura CreaMenu - ")));
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("Procedura CreaTabella - ")));
}

// The metadata box is stored per project as soon as it is clicked, both in the repository and in
// the current state.
TEST_F(MainWindowTest, TheUseOfTheDatabasesPropertiesIsAProjectValueRecordedAtOnce) {
    const int id = addProject(QStringLiteral("Clienti"), 1);
    const int other = addProject(QStringLiteral("Altro"), 1);
    {
        auto w = openMainWindow(id);
        QCheckBox* box = child<QCheckBox>(*w, "chkMetadati");
        EXPECT_TRUE(box->isChecked()) << "on for a new project";
        box->click();
        EXPECT_FALSE(repo.progetto(id)->useMetadata);
        EXPECT_FALSE(app->state.myStruct.useMetadata);
        EXPECT_TRUE(repo.progetto(other)->useMetadata);
        // What the generation run reads.
        EXPECT_FALSE(gen::loadSite(repo, app->state.myStruct, app->settings,
                                   gen::RunOptions::forProject(app->state.myStruct))
                         .useMetadata);
    }
    // Shown again, the window shows what the project records; the other project is its own.
    EXPECT_FALSE(child<QCheckBox>(*openMainWindow(id), "chkMetadati")->isChecked());
    // A new window shows the stored value of each project, unchanged for the other one.
    EXPECT_TRUE(child<QCheckBox>(*openMainWindow(other), "chkMetadati")->isChecked());

    // A project deleted meanwhile by another program: said, and the box shows it unchanged.
    auto w = openMainWindow(id);
    QCheckBox* box = child<QCheckBox>(*w, "chkMetadati");
    // Deleting through the same repository handle stands for another program removing the row
    // while the window is open.
    repo.deleteProgetto(id);
    box->click();
    // The click cannot be stored, so the box goes back to unchecked and one critical message names
    // the project ID.
    EXPECT_FALSE(box->isChecked());
    ASSERT_EQ(ui.texts(core::Icon::Critical).size(), 1) << ui.texts().join(u'|').toStdString();
    EXPECT_TRUE(ui.texts(core::Icon::Critical).front().contains(QString::number(id)));
}
