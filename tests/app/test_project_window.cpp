// The project window over a real repository file, with the recording Ui where dialogs appear.

#include "app_fixture.h"

#include "app/project_commands.h"
#include "app/project_window.h"
#include "app/start.h"
#include "core/text_file.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>

using namespace zolvent;
using app::ProjectWindow;

namespace {

// Status-line text expected whenever the project list has no rows; it is compared verbatim, so
// blanks and punctuation count.
const QString kEmpty = QStringLiteral("F1 Help   *  RecordSet Vuoto!!");
// Window title expected after a project that has no tables is refused on selection.
const QString kVuoto = QStringLiteral("Progetto è vuoto, menu: REcord -> Genera nuovo Progetto");

} // namespace

// The two helpers reach the window's controls by object name, the same names the window itself
// gives them, so a renamed widget breaks these lookups.
class ProjectWindowTest : public AppFixture {
protected:
    // Clicks the push button with the given object name, as a mouse click would.
    static void click(ProjectWindow& w, const char* name) {
        w.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }
    // Triggers the named action, as choosing it from the menu would.
    static void trigger(ProjectWindow& w, const char* name) {
        w.findChild<QAction*>(QString::fromLatin1(name))->trigger();
    }
};

TEST_F(ProjectWindowTest, EmptyProgettiShowsEmptyStatusClearsProjectAndRefusesOpening) {
    auto w = openProjectWindow();
    EXPECT_EQ(w->status(), kEmpty);
    // Seeds the shared state with a non-zero ID and a name, so the checks below show that
    // navigating over an empty set resets them to 0 and empty.
    app->state.myStruct.ID = 7;
    app->state.myStruct.Nomeprogetto = QStringLiteral("vecchio");
    // Every navigation button must leave the empty status; the button name goes into the failure
    // message to tell which one failed.
    for (const char* nav : {"cmdFirst", "cmdPrevious", "cmdNext", "cmdLast"}) {
        click(*w, nav);
        EXPECT_EQ(w->status(), kEmpty) << nav;
    }
    EXPECT_EQ(app->state.myStruct.ID, 0);
    EXPECT_TRUE(app->state.myStruct.Nomeprogetto.isEmpty());

    // Selecting with no current row opens nothing and records exactly one Information message
    // titled "OK".
    trigger(*w, "mnuSeleziona");
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Devi selezionare un nuovo progetto"));
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Information);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("OK"));
    EXPECT_FALSE(w->isSelectable());
}

// Three projects, each added with a second argument of 1, so the window starts on the first row
// with no message.
TEST_F(ProjectWindowTest, NavigationWrapsAtBothEnds) {
    addProject(QStringLiteral("Primo"), 1);
    addProject(QStringLiteral("Secondo"), 1);
    addProject(QStringLiteral("Terzo"), 1);
    auto w = openProjectWindow();
    // The status reads "Record: current\total"; the backslash is doubled only in the literal.
    EXPECT_EQ(w->status(), QStringLiteral("F1 Help   *  Record: 1\\3"));
    EXPECT_EQ(w->fieldText(2), QStringLiteral("Primo"));

    struct Step {
        const char* button;
        const char* name;
        const char* status;
    };
    // Trace from row 1: Previous wraps to 3, Next wraps from 3 to 1, Next gives 2, Last gives 3,
    // Next wraps to 1, and First stays on 1.
    const Step steps[] = {
        {"cmdPrevious", "Terzo", "F1 Help   *  Record: 3\\3"},
        {"cmdNext", "Primo", "F1 Help   *  Record: 1\\3"},
        {"cmdNext", "Secondo", "F1 Help   *  Record: 2\\3"},
        {"cmdLast", "Terzo", "F1 Help   *  Record: 3\\3"},
        {"cmdNext", "Primo", "F1 Help   *  Record: 1\\3"},
        {"cmdFirst", "Primo", "F1 Help   *  Record: 1\\3"},
    };
    for (const Step& s : steps) {
        click(*w, s.button);
        EXPECT_EQ(w->fieldText(2), QString::fromLatin1(s.name)) << s.button;
        EXPECT_EQ(w->status(), QString::fromLatin1(s.status)) << s.button;
        // Each move also copies the row's name into the shared state.
        EXPECT_EQ(app->state.myStruct.Nomeprogetto, QString::fromLatin1(s.name));
    }
    // Wrapping at either end is silent, with no message box.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ProjectWindowTest, ProjectWithoutTablesIsRefusedUnlessCreatedHere) {
    // Added without a second argument, so this project has no tables.
    const int id = addProject(QStringLiteral("Vuoto"));
    auto w = openProjectWindow();
    // The normal caption; it changes to kVuoto only once selection is refused.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nuovo Progetto"));
    trigger(*w, "mnuSeleziona");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(w->windowTitle(), kVuoto);
    EXPECT_FALSE(w->isSelectable());
    // The project was remembered even so, as the number between blanks.
    EXPECT_EQ(core::readTextLines(path(QStringLiteral("Log/FileAperto.txt"))),
              QStringList{QStringLiteral(" %1 ").arg(id)});

    // "New Progetto": the new row is saved by "Salva Modifiche" and may be opened without tables.
    trigger(*w, "mnuNew");
    // After mnuNew the ID field stays empty until saved, field 8 gets 20, and the new row is
    // already counted, giving 2 of 2.
    EXPECT_TRUE(w->fieldText(1).isEmpty());
    EXPECT_EQ(w->fieldText(8), QStringLiteral("20"));
    EXPECT_EQ(w->status(), QStringLiteral("F1 Help   *  Record: 2\\2"));
    w->text(2)->setText(QStringLiteral("Nuovo"));
    trigger(*w, "mnuSalva");
    // The save fills field 1 with the ID given by the repository, which is then used to read the
    // stored row back.
    ASSERT_FALSE(w->fieldText(1).isEmpty());
    const int newId = w->fieldText(1).toInt();
    ASSERT_TRUE(repo.progetto(newId).has_value());
    EXPECT_EQ(repo.progetto(newId)->Nomeprogetto, QStringLiteral("Nuovo"));
    // Unlike the project added above, the row created in this window may be opened although it has
    // no tables.
    trigger(*w, "mnuSeleziona");
    EXPECT_EQ(opened, std::vector<int>{newId});
    EXPECT_TRUE(w->isSelectable());
    EXPECT_EQ(w->windowTitle(), kVuoto); // still a project without tables
}

TEST_F(ProjectWindowTest, FileApertoReopensTheLastProject) {
    addProject(QStringLiteral("Primo"), 1);
    const int second = addProject(QStringLiteral("Secondo"), 1);
    addProject(QStringLiteral("Terzo"), 1);
    // FileAperto.txt holds the project id with one blank on each side, the same form the window
    // writes back.
    writeFile(QStringLiteral("Log/FileAperto.txt"), {QStringLiteral(" %1 ").arg(second)});
    auto w = openProjectWindow();
    EXPECT_EQ(w->fieldText(1), QString::number(second));
    EXPECT_EQ(w->status(), QStringLiteral("F1 Help   *  Record: 2\\3"));

    // Opening it from the window writes the same line back.
    QFile::remove(path(QStringLiteral("Log/FileAperto.txt")));
    w->show();
    trigger(*w, "mnuSeleziona");
    // The recreated file must name the same project, since the next window starts on Secondo.
    EXPECT_EQ(opened, std::vector<int>{second});
    auto w2 = openProjectWindow();
    EXPECT_EQ(w2->fieldText(2), QStringLiteral("Secondo"));

    // A line naming no project leaves the window on the first row.
    writeFile(QStringLiteral("Log/FileAperto.txt"), {QStringLiteral(" 999 ")});
    auto w3 = openProjectWindow();
    EXPECT_EQ(w3->fieldText(2), QStringLiteral("Primo"));
}

TEST_F(ProjectWindowTest, DatabaseButtonFillsFieldsOnlyForAChosenExistingFile) {
    addProject(QStringLiteral("Primo"), 1);
    auto w = openProjectWindow();
    // Snapshot of the eight fields, compared after each attempt that must change nothing.
    QStringList before;
    for (int i = 1; i <= 8; ++i)
        before << w->fieldText(i);
    auto fields = [&] {
        QStringList now;
        for (int i = 1; i <= 8; ++i)
            now << w->fieldText(i);
        return now;
    };

    // No file is queued, so the recording Ui answers the file dialog as cancelled: no field
    // changes and Dialog.ini is not written.
    click(*w, "Command5"); // cancelled
    EXPECT_EQ(fields(), before);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Dialog.ini"))));

    // A chosen path that does not exist is ignored as well.
    ui.files.push_back(path(QStringLiteral("manca.mdb"))); // a file that does not exist
    click(*w, "Command5");
    EXPECT_EQ(fields(), before);

    writeFile(QStringLiteral("src/Esempio.mdb"), {QStringLiteral("x")});
    const QString chosen = path(QStringLiteral("src/Esempio.mdb"));
    // Both proposals are built under the fixture's temporary folder.
    const QString proposedServer = dir.path() + QStringLiteral("/wwwroot/Mdb-Database");
    const QString proposedDest = dir.path() + QStringLiteral("/wwwroot/...(inserisci Directory)...");
    // The folders the user typed stay; an empty one (or one still proposed) gets the proposal.
    struct Case {
        QString server, dest;     // typed before "..."
        QString wantServer, wantDest;
    };
    // Four cases: typed folders stay; an empty server folder gets the proposal; a destination of
    // only two blanks counts as empty; values already proposed stay as they are.
    const Case cases[] = {
        {QStringLiteral("/srv/mio/db"), QStringLiteral("/srv/mio/sito"), QStringLiteral("/srv/mio/db"),
         QStringLiteral("/srv/mio/sito")},
        {QString(), QStringLiteral("/srv/mio/sito"), proposedServer, QStringLiteral("/srv/mio/sito")},
        {QStringLiteral("/srv/mio/db"), QStringLiteral("  "), QStringLiteral("/srv/mio/db"), proposedDest},
        {proposedServer, proposedDest, proposedServer, proposedDest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.server + u'|' + c.dest));
        w->text(5)->setText(c.server);
        w->text(6)->setText(c.dest);
        ui.files.push_back(chosen);
        click(*w, "Command5");
        // Whatever the folders, field 3 takes the bare file name and field 4 the full chosen path.
        EXPECT_EQ(w->fieldText(3), QStringLiteral("Esempio.mdb"));
        EXPECT_EQ(w->fieldText(4), chosen);
        EXPECT_EQ(w->fieldText(5), c.wantServer);
        EXPECT_EQ(w->fieldText(6), c.wantDest);
    }
    // Dialog.ini ends up with a single line, the last chosen path; the cancelled and missing picks
    // left nothing in it.
    EXPECT_EQ(core::readTextLines(path(QStringLiteral("Dialog.ini"))), QStringList{chosen});
}

TEST_F(ProjectWindowTest, FailedSaveKeepsWhatWasTypedAndNavigationSavesANewRow) {
    addProject(QStringLiteral("Primo"), 1);
    auto w = openProjectWindow();
    trigger(*w, "mnuNew");
    w->text(2)->setText(QStringLiteral("Scritto a mano"));
    // "venti" is not a number for the row-count field, so saving fails with a Critical message
    // while the typed name stays in the form and out of the repository.
    w->text(8)->setText(QStringLiteral("venti"));
    trigger(*w, "mnuSalva");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Critical);
    EXPECT_EQ(w->fieldText(2), QStringLiteral("Scritto a mano"));
    EXPECT_EQ(repo.progetti().size(), 1u);

    // Moving away tries the save again: refused, the window stays on the typed row.
    click(*w, "cmdNext");
    EXPECT_EQ(w->fieldText(2), QStringLiteral("Scritto a mano"));
    // The second refusal, on moving away, is recorded with icon None.
    EXPECT_EQ(ui.messages.back().icon, core::Icon::None);

    // With a valid number the move saves the row as the second project with GridNRow 30, then
    // wraps from the last row to the first.
    w->text(8)->setText(QStringLiteral("30"));
    click(*w, "cmdNext");
    ASSERT_EQ(repo.progetti().size(), 2u);
    EXPECT_EQ(repo.progetti()[1].Nomeprogetto, QStringLiteral("Scritto a mano"));
    EXPECT_EQ(repo.progetti()[1].GridNRow, 30);
    EXPECT_EQ(w->fieldText(2), QStringLiteral("Primo")); // wrapped to the first row
}

TEST_F(ProjectWindowTest, CancellaAsksWithNoAsDefaultAndDeletesOnYes) {
    addProject(QStringLiteral("Primo"), 1);
    const int second = addProject(QStringLiteral("Secondo"), 2);
    auto w = openProjectWindow();
    // Moves to Secondo, so the question must name it after a CR LF pair.
    click(*w, "cmdNext");
    // With no answer queued the recording Ui takes the default button, No, and nothing is deleted.
    trigger(*w, "MnuCancella"); // unanswered: the default button, No
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text,
              QStringLiteral("Vuoi cancellare il presente Progetto \r\nSecondo"));
    EXPECT_EQ(ui.questions[0].title, QStringLiteral("Conferm cancellazione record in corso ..."));
    EXPECT_EQ(repo.progetti().size(), 2u);

    ui.answers.push_back(true);
    trigger(*w, "MnuCancella");
    // Yes removes the project and its tables, leaving one row, shown as 1\1.
    EXPECT_EQ(repo.progetti().size(), 1u);
    EXPECT_FALSE(repo.hasTabelle(second));
    EXPECT_EQ(w->fieldText(2), QStringLiteral("Primo"));
    EXPECT_EQ(w->status(), QStringLiteral("F1 Help   *  Record: 1\\1"));
    // The last recorded text is the confirmation, trailing blank included.
    EXPECT_EQ(ui.texts().back(), QStringLiteral("REcord progetto cancellato !! "));
}

TEST_F(ProjectWindowTest, LeavingDestinationOffersToCreateTheFolder) {
    addProject(QStringLiteral("Primo"), 1);
    auto w = openProjectWindow();
    const QString dest = dir.path() + QStringLiteral("/wwwroot/Nuovo/Sito");
    w->text(6)->setText(dest);
    ui.answers.push_back(true);
    // Called directly rather than through a focus change; with Yes queued, the missing folder is
    // created even though its parent is missing too.
    w->commands().lasciaDestinazione();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text,
              QStringLiteral("Directory ") + dest + QStringLiteral(" Non esiste, la vuoi creare?"));
    EXPECT_TRUE(QFileInfo(dest).isDir());
    // The folder exists now, so the second call adds no question.
    w->commands().lasciaDestinazione(); // exists now: no question
    EXPECT_EQ(ui.questions.size(), 1u);
}

TEST_F(ProjectWindowTest, StartUpReportsAMissingRepositoryOnceAndStillOpensTheWindow) {
    // Closing the repository and deleting its file makes opening it at start-up fail.
    repo.close();
    ASSERT_TRUE(QFile::remove(app->folder.repositoryFile()));
    app::Context ctx{*app, repo, ui};
    // Start-up records exactly one Critical message titled "Errore", whose text begins with the
    // procedure name, and still returns.
    app::avvio(ctx);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Procedura MAIN - ")));
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Critical);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Errore"));
    EXPECT_FALSE(app->state.FlagBackupFatto); // no marker: no backup

    // The repository is still missing, so the window shows the empty status.
    auto w = openProjectWindow(); // the window reports its own failure and shows no project
    EXPECT_EQ(w->status(), kEmpty);
}

TEST_F(ProjectWindowTest, StartUpMakesTheSelfBackupWhenEnabled) {
    repo.close();
    // A marker file holding one empty line enables the backup; start-up then reopens the
    // repository, sets the flag, fills the backup folder and records no message.
    writeFile(QStringLiteral("ScriviFaiBackup.TXT"), {QString()});
    app::Context ctx{*app, repo, ui};
    app::avvio(ctx);
    // On failure all recorded texts, joined with "|", are printed.
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(u'|').toStdString();
    EXPECT_TRUE(repo.isOpen());
    EXPECT_TRUE(app->state.FlagBackupFatto);
    EXPECT_FALSE(QDir(path(QStringLiteral("backup"))).isEmpty());
}
