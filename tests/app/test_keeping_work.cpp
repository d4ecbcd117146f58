// What a user's work and first steps may count on: a program folder that is not ready is
// offered to be prepared, typed text and ticks are not lost without a word, and the keys of
// the windows and of their questions do what they say.

#include "app_fixture.h"

#include "app/main_commands.h"
#include "app/main_window.h"
#include "app/project_commands.h"
#include "app/project_window.h"
#include "app/qt_ui.h"
#include "app/start.h"
#include "app/widgets.h"
#include "repository/repository.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zolvent;
using app::MainWindow;
using app::ProjectWindow;

namespace {

void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

class KeepingWorkTest : public AppFixture {
protected:
    // The sample database made by our own writer during the build.
    static QString sample() { return QStringLiteral(ZOLVENT_SAMPLE_MDB); }
};

// --- A program folder without its repository

TEST_F(KeepingWorkTest, AFolderWithoutRepositoryIsOfferedToBePrepared) {
    struct Case {
        const char* what;
        bool repositoryThere;
        std::optional<bool> answer; // to "Prepararla ora?"
        bool prepareFails;
        bool open;      // the windows may open
        bool prepared;  // the preparation ran
        bool namesInit; // a message names the command that prepares the folder
    };
    const Case cases[] = {
        {"ready", true, std::nullopt, false, true, false, false},
        {"no", false, false, false, false, false, true},
        {"yes, failing", false, true, true, false, true, true},
        {"yes", false, true, false, true, true, false},
    };
    repo.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(app->folder.repositoryFile());
        if (c.repositoryThere)
            repo::Repository::create(app->folder.repositoryFile());
        ui.messages.clear();
        ui.questions.clear();
        if (c.answer)
            ui.answers.push_back(*c.answer);
        bool ran = false;
        app::Context ctx{*app, repo, ui};
        const bool open = app::preparaCartella(ctx, [&] {
            ran = true;
            if (c.prepareFails)
                throw core::IoError(QStringLiteral("Impossibile creare la cartella /x"));
            repo::Repository::create(app->folder.repositoryFile());
            return QStringLiteral("Password iniziale dei siti generati: segreta");
        });
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(ran, c.prepared);
        EXPECT_EQ(ui.questions.size(), c.repositoryThere ? 0u : 1u);
        const QString init = app::comandoInit(dir.path());
        EXPECT_EQ(ui.texts().join(u'|').contains(init), c.namesInit) << qPrintable(ui.texts().join(u'|'));
        if (c.prepared && !c.prepareFails)
            EXPECT_TRUE(ui.texts().contains(QStringLiteral("Password iniziale dei siti generati: segreta")));
    }
    // Opened after the preparation, the repository takes a project at once.
    ASSERT_TRUE(QFileInfo::exists(app->folder.repositoryFile()));
    app::Context ctx{*app, repo, ui};
    app::avvio(ctx);
    EXPECT_TRUE(app::repositoryPronto(ctx));
}

TEST_F(KeepingWorkTest, ARepositoryThatDoesNotOpenClosesTheWindowsSayingWhatToDo) {
    repo.close();
    QFile f(app->folder.repositoryFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '\x5a'));
    f.close();
    app::Context ctx{*app, repo, ui};
    EXPECT_TRUE(app::preparaCartella(ctx, [] { return QString(); })); // the file is there
    EXPECT_TRUE(ui.questions.empty());
    app::avvio(ctx);
    ui.messages.clear();
    EXPECT_FALSE(app::repositoryPronto(ctx));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Critical);
    EXPECT_TRUE(ui.messages[0].text.contains(app::comandoInit(dir.path())));
}

// --- Typed text and closing

TEST_F(KeepingWorkTest, ANameTypedBeforeAnyProjectExistsIsNotLostOnLeaving) {
    struct Case {
        const char* how;
        std::optional<bool> answer;
        bool saved;
        bool closed;
    };
    const Case cases[] = {
        {"alt+e", true, true, true},      {"alt+e", std::nullopt, false, false},
        {"alt+e", false, false, true},    {"esc", true, true, true},
        {"titlebar", true, true, true},   {"esc", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.answer ? (*c.answer ? " Sì" : " No") : " Annulla"));
        for (const auto& p : repo.progetti())
            repo.deleteProgetto(p.ID);
        ui.questions.clear();
        auto w = openProjectWindow();
        showActive(*w);
        ASSERT_EQ(w->model().rowCount(), 0);
        w->text(2)->setFocus();
        QTest::keyClicks(w->text(2), QStringLiteral("P"));
        ui.choices.push_back(c.answer);
        if (std::string(c.how) == "alt+e")
            QTest::keyClick(w->text(2), Qt::Key_E, Qt::AltModifier);
        else if (std::string(c.how) == "esc")
            QTest::keyClick(w->text(2), Qt::Key_Escape);
        else
            w->close();
        QTest::qWait(20);
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0].text, QStringLiteral("Salvare le modifiche?"));
        const auto rows = repo.progetti();
        EXPECT_EQ(rows.size(), c.saved ? 1u : 0u);
        if (c.saved && !rows.empty()) {
            EXPECT_EQ(rows[0].Nomeprogetto, QStringLiteral("P"));
            EXPECT_EQ(rows[0].GridNRow, 20);
        }
        EXPECT_EQ(w->isVisible(), !c.closed);
        if (!c.closed)
            EXPECT_EQ(w->fieldText(2), QStringLiteral("P"));
        w->hide();
    }
}

TEST_F(KeepingWorkTest, EscClosesAFreshWindowWhereverTheFocusIs) {
    addProject(QStringLiteral("Fresco"), 1); // its destination folder does not exist
    for (int field : {0, 1, 2, 6, 8}) {
        SCOPED_TRACE(field);
        auto w = openProjectWindow();
        showActive(*w);
        QWidget* target = field == 0 ? static_cast<QWidget*>(w.get()) : w->text(field);
        if (field)
            target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(ui.questions.empty());
    }
    // The same with no project at all.
    for (const auto& p : repo.progetti())
        repo.deleteProgetto(p.ID);
    auto w = openProjectWindow();
    showActive(*w);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui.questions.empty());
}

// --- Questions answer to their letters

TEST_F(KeepingWorkTest, QuestionsAnswerToTheirLetters) {
    app::QtUi qtUi;
    struct Case {
        Qt::Key key;
        bool cancel; // the question has Annulla
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {Qt::Key_S, true, true},  {Qt::Key_N, true, false}, {Qt::Key_A, true, std::nullopt},
        {Qt::Key_S, false, true}, {Qt::Key_N, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + (c.cancel ? " 3" : " 2"));
        QTimer::singleShot(50, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                QTest::keyClick(box, c.key);
        });
        // The default button is the other answer: the letter, not Enter, decides.
        std::optional<bool> got;
        if (c.cancel)
            got = qtUi.askOrCancel(QStringLiteral("Salvare le modifiche?"), core::Icon::Question,
                                   QStringLiteral("t"), c.expected != true);
        else
            got = qtUi.ask(QStringLiteral("Vuoi procedere?"), core::Icon::Question, QStringLiteral("t"),
                           c.expected != true);
        EXPECT_EQ(got, c.expected);
    }
}

// --- The main window from the keyboard

TEST_F(KeepingWorkTest, MainWindowStartsOnTheTableListAndSpaceTicksTheCurrentRow) {
    const int id = addProject(QStringLiteral("Tasti"), 4);
    auto w = openMainWindow(id);
    w->hide();
    showActive(*w);
    EXPECT_EQ(QApplication::focusWidget(), w->grid(1));
    EXPECT_NE(qobject_cast<app::CurrentCellDelegate*>(w->grid(1)->itemDelegate()), nullptr);
    QTableView* grid = w->grid(1);
    // Space on any cell of the row ticks that row's "Stampa"; again clears it.
    for (int column : {int(app::TabelleModel::ID), int(app::TabelleModel::NomeTabella),
                       int(app::TabelleModel::Stampa)}) {
        SCOPED_TRACE(column);
        grid->setCurrentIndex(w->tables().index(1, column));
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_EQ(repo.tabelleSelezionate(id), QStringList{QStringLiteral("Tasti_T1")});
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_TRUE(repo.tabelleSelezionate(id).isEmpty());
    }
    // The arrows move the row that Space acts on.
    grid->setCurrentIndex(w->tables().index(0, app::TabelleModel::NomeTabella));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(repo.tabelleSelezionate(id), QStringList{QStringLiteral("Tasti_T2")});
    // Esc closes the main window.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// --- Reading the structure again keeps the ticks

TEST_F(KeepingWorkTest, ReadingTheStructureAgainKeepsTheTicksAndNamesTheDroppedOnes) {
    if (!QFileInfo::exists(sample()))
        GTEST_SKIP() << "sample database not built: " << qPrintable(sample());
    repo::Progetto p;
    p.Nomeprogetto = QStringLiteral("Esempio");
    p.Database = QStringLiteral("Esempio.mdb");
    p.DirDBLocale = sample();
    p.DirDestinazioneAsp = dir.path() + QStringLiteral("/wwwroot/Esempio");
    p.GridNRow = 20;
    const int id = repo.addProgetto(p);
    auto w = openProjectWindow();
    w->show();
    auto genera = [&](bool smaller = false) {
        ui.files.push_back(sample());
        if (smaller)
            ui.answers.push_back(true); // replace a catalogue larger than the file's
        ui.answers.push_back(true);     // rebuild the tables and fields
        w->findChild<QAction*>(QStringLiteral("mnuNewprogetto"))->trigger();
    };
    genera();
    const QStringList all = repo::nomiTabelle(repo, id);
    ASSERT_GT(all.size(), 3) << qPrintable(ui.texts().join(u'|'));
    ASSERT_TRUE(repo.tabelleSelezionate(id).isEmpty());
    // Two tables and a query ticked, and a ticked one the database no longer has.
    QStringList ticked;
    for (const QString& name : all) {
        if (name == u"Clienti" || name == u"Fatture" || name == u"Vendite")
            ticked << name;
    }
    ASSERT_EQ(ticked.size(), 3) << qPrintable(all.join(u','));
    for (const QString& name : ticked)
        repo.setSelezionaPerNome(id, name, true);
    repo::Tabella gone;
    gone.IdProgetto = id;
    gone.NomeTabella = QStringLiteral("Tolta dal database");
    gone.Seleziona = true;
    repo.addTabella(gone);

    // From the project window: the project now holds one table more than the file.
    ui.messages.clear();
    genera(true);
    ticked.sort(Qt::CaseInsensitive);
    QStringList after = repo.tabelleSelezionate(id);
    after.sort(Qt::CaseInsensitive);
    EXPECT_EQ(after, ticked);
    const QStringList warnings = ui.texts(core::Icon::Exclamation);
    ASSERT_EQ(warnings.size(), 1) << qPrintable(ui.texts().join(u'|'));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Tolta dal database")));
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Selezione mantenuta per 3 tabelle")));

    // From the main window ("Elabora LOG e crea nuovo Database"): the list shows the ticks.
    auto m = openMainWindow(id);
    ui.messages.clear();
    ui.answers.push_back(true);
    m->findChild<QAction*>(QStringLiteral("MNUeLABORA"))->trigger();
    after = repo.tabelleSelezionate(id);
    after.sort(Qt::CaseInsensitive);
    EXPECT_EQ(after, ticked);
    EXPECT_TRUE(ui.texts(core::Icon::Exclamation).isEmpty()); // nothing dropped this time
    int shownTicked = 0;
    for (int r = 0; r < m->tables().rowCount(); ++r)
        shownTicked += m->tables().index(r, app::TabelleModel::Stampa).data(Qt::CheckStateRole).toInt() ==
                       Qt::Checked;
    EXPECT_EQ(shownTicked, 3);
}
