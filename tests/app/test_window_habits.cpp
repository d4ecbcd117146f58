// What users of a desktop program expect from both windows: keys that change nothing by
// surprise, edits that are never lost without a question, the keyboard reaching every
// command, Qt's own dialogs in Italian, small screens, two programs on one repository.

#include "../support/process_run.h"
#include "app_fixture.h"

#include "app/main_window.h"
#include "app/project_window.h"
#include "app/qt_ui.h"
#include "app/start.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zolvent;
using app::MainWindow;
using app::ProjectWindow;

namespace {

// The letter after "&" in a caption, lower case; 0 without one.
QChar mnemonic(const QString& text) {
    // Takes the character right after the first ampersand: "&Record" gives 'r', while an ampersand
    // at the end gives a null QChar because i + 1 equals the size.
    const qsizetype i = text.indexOf(u'&');
    return i >= 0 && i + 1 < text.size() ? text[i + 1].toLower() : QChar();
}

// Every visible entry of a menu bar and of its menus has a mnemonic of its own there.
void expectMnemonics(const QMenuBar* bar) {
    // Checks one list of actions: hidden, disabled and separator entries are skipped, and each
    // remaining entry needs a mnemonic not already used in the same list.
    auto check = [](const QList<QAction*>& actions, const QString& where) {
        QList<QChar> letters;
        for (const QAction* a : actions) {
            if (!a->isVisible() || a->isSeparator() || !a->isEnabled())
                continue;
            const QChar m = mnemonic(a->text());
            EXPECT_FALSE(m.isNull()) << qPrintable(where) << ": " << qPrintable(a->text());
            EXPECT_FALSE(letters.contains(m)) << qPrintable(where) << ": " << qPrintable(a->text());
            letters << m;
        }
    };
    // The menu bar is checked as one list, then each menu whose own entry is visible; findChildren
    // also returns nested menus, and each of those is checked on its own list.
    check(bar->actions(), QStringLiteral("menu bar"));
    for (const QMenu* menu : bar->findChildren<QMenu*>()) {
        if (menu->menuAction()->isVisible())
            check(menu->actions(), menu->title());
    }
}

// QTest sends keys to the active window's focus widget, so the window is shown, activated and
// waited for first; on failure the ASSERT returns only from this helper.
void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

class WindowHabitsTest : public AppFixture {};

// --- Enter

TEST_F(WindowHabitsTest, EnterInTheMainWindowClicksNoHiddenButton) {
    const int id = addProject(QStringLiteral("Invio"), 3);
    // One table marked as selected, so the last checks can show that no Enter press changed the
    // selection.
    repo.setSelezionaPerNome(id, QStringLiteral("Invio_T1"), true);
    auto w = openMainWindow(id);
    showActive(*w);
    // The queued folder is used up only if a folder dialog opens; the size check below proves none
    // did.
    ui.folders.push_back(dir.path()); // what "Scegli" would take, were it clicked
    const QString caption = w->command5()->text();
    // Return and keypad Enter on both grids and two text fields must leave the Command5 caption
    // unchanged.
    for (QWidget* target :
         std::initializer_list<QWidget*>{w->grid(1), w->text(5), w->text(3), w->grid(2)}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(w->command5()->text(), caption) << qPrintable(target->objectName());
    }
    EXPECT_EQ(repo.tabelleSelezionate(id), QStringList{QStringLiteral("Invio_T1")});
    EXPECT_EQ(ui.folders.size(), 1u);
    EXPECT_TRUE(w->isVisible());
    // No button may be default or auto-default, so Enter never finds a button to press.
    for (const QPushButton* b : w->findChildren<QPushButton*>())
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << qPrintable(b->objectName());
}

TEST_F(WindowHabitsTest, EnterInTheProjectWindowOpensNoFileDialog) {
    addProject(QStringLiteral("Invio"), 1);
    auto w = openProjectWindow();
    showActive(*w);
    // A file that a file dialog would take; it must still be queued at the end.
    ui.files.push_back(dir.path() + QStringLiteral("/altro.mdb"));
    const QString dest = w->fieldText(6);
    // Return in fields 2, 3, 4, 5, 7 and 8 must open no file dialog and change neither the
    // destination in field 6 nor the name in field 3.
    for (int n : {2, 3, 4, 5, 7, 8}) {
        w->text(n)->setFocus();
        QTest::keyClick(w->text(n), Qt::Key_Return);
    }
    EXPECT_EQ(ui.files.size(), 1u); // no "Apri file"
    EXPECT_EQ(w->fieldText(6), dest);
    EXPECT_EQ(w->fieldText(3), QStringLiteral("Invio.mdb"));
    EXPECT_TRUE(w->isVisible());
}

// --- Unsaved edits

TEST_F(WindowHabitsTest, ClosingWithAnEditAsksToSave) {
    // Nine cases, three ways of closing times three answers; nullopt stands for Annulla.
    struct Case {
        const char* how;
        std::optional<bool> answer; // Sì, No, Annulla
        bool saved;
        bool closed;
    };
    const Case cases[] = {
        {"esc", true, true, true},
        {"esc", false, false, true},
        {"esc", std::nullopt, false, false},
        {"close", true, true, true},
        {"close", false, false, true},
        {"close", std::nullopt, false, false},
        {"mnuEsci", true, true, true},
        {"mnuEsci", false, false, true},
        {"mnuEsci", std::nullopt, false, false},
    };
    const int id = addProject(QStringLiteral("Modifica"), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.answer ? (*c.answer ? " Sì" : " No") : " Annulla"));
        // The stored author is reset before each case, so a save in an earlier case cannot change
        // the expected value.
        auto saved = *repo.progetto(id);
        saved.Autore = QStringLiteral("Mario");
        repo.updateProgetto(saved);
        ui.questions.clear();
        auto w = openProjectWindow();
        showActive(*w);
        w->text(7)->setText(QStringLiteral("Nuovo autore"));
        // ui.choices answers the three-way question in order: true, false or nullopt.
        ui.choices.push_back(c.answer);
        if (std::string(c.how) == "esc")
            QTest::keyClick(w.get(), Qt::Key_Escape);
        else if (std::string(c.how) == "close")
            w->close();
        else
            child<QAction>(*w, "mnuEsci")->trigger();
        QTest::qWait(20); // "Esci" closes once the menu bar has let the keyboard go
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0].text, QStringLiteral("Salvare le modifiche?"));
        EXPECT_EQ(repo.progetto(id)->Autore,
                  c.saved ? QStringLiteral("Nuovo autore") : QStringLiteral("Mario"));
        // Annulla keeps the window open with the edit still in the form; Sì and No both close it.
        EXPECT_EQ(w->isVisible(), !c.closed);
        if (!c.closed)
            EXPECT_EQ(w->fieldText(7), QStringLiteral("Nuovo autore"));
        // Hidden so the next case's window is the only one visible.
        w->hide();
    }
}

TEST_F(WindowHabitsTest, AnUnsavedNewRowIsNotLostOnClosingOrMoving) {
    addProject(QStringLiteral("Primo"), 1);
    auto w = openProjectWindow();
    showActive(*w);
    child<QAction>(*w, "mnuNew")->trigger();
    w->text(2)->setText(QStringLiteral("Secondo"));
    // Moving asks too; Annulla stays on the new row.
    ui.choices.push_back(std::nullopt);
    // Moving from the unsaved row asks first; Annulla keeps the row in the form and the repository
    // unchanged.
    child<QPushButton>(*w, "cmdFirst")->click();
    EXPECT_EQ(w->fieldText(2), QStringLiteral("Secondo"));
    EXPECT_EQ(repo.progetti().size(), 1u);
    // No drops it.
    ui.choices.push_back(false);
    child<QPushButton>(*w, "cmdFirst")->click();
    EXPECT_EQ(w->fieldText(2), QStringLiteral("Primo"));
    // No drops the new row from the model too, leaving one row.
    EXPECT_EQ(w->model().rowCount(), 1);
    // Sì on closing saves it.
    child<QAction>(*w, "mnuNew")->trigger();
    w->text(2)->setText(QStringLiteral("Terzo"));
    ui.choices.push_back(true);
    w->close();
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(repo.progetti().size(), 2u);
    EXPECT_EQ(repo.progetti()[1].Nomeprogetto, QStringLiteral("Terzo"));
    // Three questions in all: two from the moves and one from closing.
    EXPECT_EQ(ui.questions.size(), 3u);
}

TEST_F(WindowHabitsTest, NothingEditedClosesWithoutAQuestion) {
    addProject(QStringLiteral("Fermo"), 1);
    auto w = openProjectWindow();
    showActive(*w);
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui.questions.empty());
}

// --- Keyboard

TEST_F(WindowHabitsTest, MenusHaveMnemonicsAndAltAndF10OpenThem) {
    const int id = addProject(QStringLiteral("Tasti"), 1);
    auto p = openProjectWindow();
    // Checked from the widget tree before the window is shown.
    expectMnemonics(p->findChild<QMenuBar*>());
    showActive(*p);
    // Alt+R must open the menu named mnuRecord as the active popup.
    QTest::keyClick(p.get(), Qt::Key_R, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), QStringLiteral("mnuRecord"));
    popup->close();
    // F10 must open a menu, whichever one.
    QTest::keyClick(p.get(), Qt::Key_F10);
    popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    popup->close();
    p->hide();

    // The main window's menu bar must follow the same rule.
    auto m = openMainWindow(id);
    expectMnemonics(m->findChild<QMenuBar*>());
}

TEST_F(WindowHabitsTest, TabWalksTheProjectFormAndReachesSelezionaProgettoCorrente) {
    const int id = addProject(QStringLiteral("Tab"), 1);
    auto w = openProjectWindow();
    showActive(*w);
    w->text(2)->setFocus();
    QStringList walked;
    // Sixteen Tab presses from field 2 record each focused widget: every field is followed by its
    // button where it has one, then come the navigation buttons, Label2 and Command6.
    for (int i = 0; i < 16; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(walked, QStringList({"Text3", "Command5", "Text4", "Command2", "Text5", "Command3",
                                   "Text6", "Command4", "Text7", "Text8", "cmdFirst", "cmdPrevious",
                                   "cmdNext", "cmdLast", "Label2", "Command6"}));
    // Back-tab returns to Label2, and Space on it opens the current project, so Label2 both takes
    // focus and acts as a button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Label2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(opened, std::vector<int>{id});
}

TEST_F(WindowHabitsTest, TabLeavesTheGridAndCtrlEndReachesTheLastRowNotYetFetched) {
    // 600 tables, more than the model holds at first, as the ASSERT_LT checks.
    const int id = addProject(QStringLiteral("Lunga"), 600);
    auto w = openMainWindow(id);
    showActive(*w);
    w->grid(1)->setFocus();
    ASSERT_LT(w->tables().rowCount(), 600);
    // Ctrl+End lands on row 599, the 600th counted from zero, and the status shows 600 of 600, so
    // the missing rows were fetched.
    QTest::keyClick(w->grid(1), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w->currentTableRow(), 599);
    EXPECT_EQ(child<QLabel>(*w, "lblStatus")->text(), QStringLiteral("Tabelle Record: (600\\600)"));
    // Tab leaves the grid for Command5 instead of moving between cells.
    QTest::keyClick(w->grid(1), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w->grid(1));
    EXPECT_EQ(QApplication::focusWidget(), w->command5());
}

TEST_F(WindowHabitsTest, FieldListFollowsTheRowMovedWithTheArrows) {
    const int id = addProject(QStringLiteral("Frecce"), 3);
    auto w = openMainWindow(id);
    showActive(*w);
    w->grid(1)->setFocus();
    QLabel* elenco = child<QLabel>(*w, "Elenco");
    EXPECT_EQ(elenco->text(), QStringLiteral("Elenco Campi Tabella Frecce_T0"));
    // Two Down presses move from T0 to T2; the label may follow only after events are processed,
    // hence the wait.
    QTest::keyClick(w->grid(1), Qt::Key_Down);
    QTest::keyClick(w->grid(1), Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return elenco->text() == QStringLiteral("Elenco Campi Tabella Frecce_T2");
    })) << qPrintable(elenco->text());
    // Each table of this project has one field.
    EXPECT_EQ(w->fields().rowCount(), 1);
    // The double click still picks.
    w->setCurrentTableRow(1);
    w->pickTable();
    EXPECT_EQ(elenco->text(), QStringLiteral("Elenco Campi Tabella Frecce_T1"));
}

// --- Small screens and the progress bar

TEST_F(WindowHabitsTest, StampaStaysVisibleOnSmallScreensAndLongNamesHaveTooltips) {
    const int id = addProject(QStringLiteral("NomeDiProgettoMoltoLungoPerUnoSchermoPiccolo"), 3);
    auto w = openMainWindow(id);
    w->show();
    // Checked at 1024x768 and at the smallest size the layout asks for.
    for (const QSize size : {QSize(1024, 768), w->minimumSizeHint()}) {
        w->resize(size);
        QApplication::processEvents();
        QTableView* g = w->grid(1);
        for (int column : {int(app::TabelleModel::Stampa), int(app::TabelleModel::Query)}) {
            // The right edge of the Stampa and Query columns must fall inside the viewport, so
            // both show without horizontal scrolling.
            const int right = g->columnViewportPosition(column) + g->columnWidth(column);
            EXPECT_GE(g->columnViewportPosition(column), 0) << size.width();
            EXPECT_LE(right, g->viewport()->width())
                << size.width() << "x" << size.height() << " column " << column;
        }
        QTableView* fields = w->grid(2);
        // The last column of the field grid must fit too.
        const int last = app::CampiModel::Seleziona;
        EXPECT_LE(fields->columnViewportPosition(last) + fields->columnWidth(last),
                  fields->viewport()->width())
            << size.width();
        EXPECT_LE(w->width(), 1024);
    }
    // A table name too long for its column carries the full name as its tooltip.
    const QModelIndex name = w->tables().index(0, app::TabelleModel::NomeTabella);
    EXPECT_EQ(w->tables().data(name, Qt::ToolTipRole).toString(),
              QStringLiteral("NomeDiProgettoMoltoLungoPerUnoSchermoPiccolo_T0"));
}

TEST_F(WindowHabitsTest, ProgressBarShowsOnlyWhileWorkRuns) {
    const int id = addProject(QStringLiteral("Barra"), 1);
    auto w = openMainWindow(id);
    w->show();
    EXPECT_FALSE(w->progressBar()->isVisible());
    // progress(3, 100) shows the bar with value 3; progress(0, 0) hides it again.
    app::BarProgressUi bar(ui, w->progressBar());
    bar.progress(3, 100);
    EXPECT_TRUE(w->progressBar()->isVisible());
    EXPECT_EQ(w->progressBar()->value(), 3);
    bar.progress(0, 0);
    EXPECT_FALSE(w->progressBar()->isVisible());
}

TEST_F(WindowHabitsTest, EmptyProjectCaptionGoesOnceTheProjectHasTables) {
    const int id = addProject(QStringLiteral("Vuoto"), 0);
    auto w = openProjectWindow();
    w->show();
    child<QAction>(*w, "mnuSeleziona")->trigger();
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("Progetto è vuoto, menu: REcord -> Genera nuovo Progetto"));
    // A table added behind the window's back; cmdFirst reloads the row, the caption goes back to
    // "Nuovo Progetto", and selecting now opens the project.
    repo::Tabella t;
    t.IdProgetto = id;
    t.NomeTabella = QStringLiteral("Arrivata");
    repo.addTabella(t);
    child<QPushButton>(*w, "cmdFirst")->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nuovo Progetto"));
    child<QAction>(*w, "mnuSeleziona")->trigger();
    EXPECT_EQ(opened, std::vector<int>{id});
}

// --- Two programs on one repository

TEST_F(WindowHabitsTest, SaveMeetsARowChangedByAnotherProgram) {
    const int id = addProject(QStringLiteral("Conteso"), 1);
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "keep theirs");
        auto w = openProjectWindow();
        w->show();
        // The other program (its own connection to the file) saves first.
        {
            // The inner scope closes this second connection before the window saves.
            repo::Repository other;
            other.open(app->folder.repositoryFile());
            auto p = *other.progetto(id);
            p.Autore = QStringLiteral("Altro programma");
            other.updateProgetto(p);
        }
        w->text(7)->setText(QStringLiteral("Questa finestra"));
        ui.questions.clear();
        // true overwrites with this window's value; false keeps the other program's value and puts
        // it into field 7.
        ui.answers.push_back(overwrite);
        child<QAction>(*w, "mnuSalva")->trigger();
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0].title, QStringLiteral("Conflitto di scrittura"));
        const QString expected =
            overwrite ? QStringLiteral("Questa finestra") : QStringLiteral("Altro programma");
        EXPECT_EQ(repo.progetto(id)->Autore, expected);
        EXPECT_EQ(w->fieldText(7), expected);
        // Without another change the next save asks nothing.
        ui.questions.clear();
        w->text(7)->setText(QStringLiteral("Di nuovo"));
        child<QAction>(*w, "mnuSalva")->trigger();
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_EQ(repo.progetto(id)->Autore, QStringLiteral("Di nuovo"));
        // Puts back the stored value, so the next pass starts from a form that matches the
        // repository.
        w->text(7)->setText(repo.progetto(id)->Autore);
    }
}

TEST_F(WindowHabitsTest, SaveMeetsARowChangedByProjectSetOnTheCommandLine) {
    // ZOLVENT_BIN is a macro naming the built program; without an executable there the test is
    // skipped.
    const QString zolvent = QStringLiteral(ZOLVENT_BIN);
    if (!QFileInfo(zolvent).isExecutable())
        GTEST_SKIP() << "zolvent not built";
    const int id = addProject(QStringLiteral("Riga"), 1);
    auto w = openProjectWindow();
    w->show();
    // Runs the command-line program on the same home folder to change the author of this project.
    const tests::ProcessRun set = tests::runProcess(
        zolvent, {QStringLiteral("--home"), dir.path(), QStringLiteral("project"), QStringLiteral("set"),
                  QString::number(id), QStringLiteral("--author"), QStringLiteral("Da terminale")});
    ASSERT_EQ(set.exitCode, 0) << set.report();
    w->text(2)->setText(QStringLiteral("Riga rinominata"));
    // No keeps the other write: the author set from the terminal stays and the rename typed here
    // is not stored.
    ui.answers.push_back(false);
    child<QAction>(*w, "mnuSalva")->trigger();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(repo.progetto(id)->Autore, QStringLiteral("Da terminale"));
    EXPECT_EQ(repo.progetto(id)->Nomeprogetto, QStringLiteral("Riga"));
}

TEST_F(WindowHabitsTest, StartTellsWhenAnotherProgramUsesTheRepository) {
    app::Context ctx{*app, repo, ui};
    repo.close();
    // With no lock file, start-up records no Exclamation message.
    app::avvio(ctx);
    EXPECT_TRUE(ui.texts(core::Icon::Exclamation).isEmpty());

    QProcess other; // stands for another zolvent program holding the repository
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    // The lock file holds the identity of a live process, so start-up warns once and names that
    // process id.
    writeFile(QStringLiteral("Database/Zolvent.ldb"),
              {*util::RepositoryLock::identity(other.processId())});
    repo.close();
    app::avvio(ctx);
    const QStringList warnings = ui.texts(core::Icon::Exclamation);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(
        QStringLiteral("Un altro programma zolvent sta usando il repository (processo %1)")
            .arg(other.processId())));
    // Killed and waited for, so no process outlives the test.
    other.kill();
    other.waitForFinished();
}

// --- Dialogs

TEST_F(WindowHabitsTest, FileFiltersOfTheProgramBecomeQtFilters) {
    struct Case {
        QString program;
        QStringList qt;
    };
    // "description|pattern" pairs become Qt filters: *.* becomes *, an mdb pattern in any case
    // gains *.accdb, patterns split by ";" are joined by a blank, a trailing odd pattern is
    // dropped and a filter already in Qt form passes unchanged.
    const Case cases[] = {
        {QStringLiteral("Database Access (*.mdb)|*.mdb|Tutti i file (*.*)|*.*"),
         {QStringLiteral("Database Access (*.mdb *.accdb)"), QStringLiteral("Tutti i file (*)")}},
        {QStringLiteral("Tutti i file (*.*)|*.*|Mdb files (*.Mdb)|*.Mdb|*.mdb"),
         {QStringLiteral("Tutti i file (*)"), QStringLiteral("Mdb files (*.Mdb *.accdb)")}},
        {QStringLiteral("Testo|*.txt;*.log"), {QStringLiteral("Testo (*.txt *.log)")}},
        {QStringLiteral("Immagini (*.png *.jpg)"), {QStringLiteral("Immagini (*.png *.jpg)")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::qtFileFilters(c.program), c.qt) << qPrintable(c.program);
}

TEST_F(WindowHabitsTest, TheStructureDialogListsEveryAccessDatabaseInAnyCase) {
    // Three database files in mixed case and one text file that must not be listed.
    for (const char* name : {"a.mdb", "B.MDB", "c.accdb", "nota.txt"})
        writeFile(QStringLiteral("dati/") + QString::fromLatin1(name), {QStringLiteral("x")});
    app::QtUi qtUi;
    QStringList filters;
    QString selected;
    QStringList listed;
    bool caseSensitive = true;
    // A zero timer runs once the modal dialog's event loop is going: it reads the filters, waits
    // for the file model to fill, collects what is listed and rejects, so chooseFile returns
    // nothing.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        caseSensitive = dialog->filter().testFlag(QDir::CaseSensitive);
        // What the dialog's list shows under the selected filter.
        QTest::qWait(300);
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (model) {
            const QModelIndex root = model->index(dir.path() + QStringLiteral("/dati"));
            (void)QTest::qWaitFor([&] { return model->rowCount(root) > 0; }, 3000);
            for (int r = 0; r < model->rowCount(root); ++r) {
                const QModelIndex i = model->index(r, 0, root);
                // Only enabled entries count as listed under the selected filter.
                if (model->flags(i) & Qt::ItemIsEnabled)
                    listed << model->fileName(i);
            }
        }
        dialog->reject();
    });
    const auto chosen =
        qtUi.chooseFile(QStringLiteral("Seleziona database Access (*.mdb)"),
                        QStringLiteral("Database Access (*.mdb)|*.mdb|Tutti i file (*.*)|*.*"),
                        dir.path() + QStringLiteral("/dati/a.mdb"));
    EXPECT_FALSE(chosen);
    EXPECT_EQ(filters, QStringList({"Database Access (*.mdb *.accdb)", "Tutti i file (*)"}));
    EXPECT_EQ(selected, QStringLiteral("Database Access (*.mdb *.accdb)"));
    EXPECT_FALSE(caseSensitive);
    // Sorted so the order does not depend on the model; "B.MDB" sorts before lower-case names.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"B.MDB", "a.mdb", "c.accdb"}));
}

TEST_F(WindowHabitsTest, QtDialogsSpeakItalian) {
    QTranslator* translator = app::installItalianTranslation();
    // When the Qt translation file is missing, the message names the package that provides it.
    ASSERT_NE(translator, nullptr) << "qtbase_it.qm missing: install qt6-translations-l10n";
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                    QMessageBox::Open | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(box.button(QMessageBox::Open)->text(), QStringLiteral("Apri"));
    QFileDialog dialog;
    // Qt's own dialog rather than the platform's, so its label comes from the Qt translation.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Ampersands are removed, since the label may carry a mnemonic.
    EXPECT_EQ(dialog.labelText(QFileDialog::FileName).remove(u'&'),
              QStringLiteral("Nome del file:"));
    // Removed and deleted so later tests run untranslated; the test deletes the translator it was
    // handed.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
