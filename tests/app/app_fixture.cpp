/*
 * Builds a throwaway program folder for the app tests: a temporary directory with Database and LOG
 * folders, a Zolvent.ini whose web and backup roots point inside it, an Application on that folder
 * and a freshly created repository opened in `repo`. SetUp must run before any helper, since every
 * helper writes under `dir` or into `repo`. addProject fills the repository, openMainWindow copies
 * a project into the application state before building the window, and openProjectWindow swaps the
 * main-window opener for one that only records the requested project ID in `opened`.
 */
#include "app_fixture.h"

#include "app/main_commands.h"
#include "app/main_window.h"
#include "app/project_window.h"
#include "core/app_state.h"
#include "core/program_folder.h"
#include "core/text_file.h"

#include <QDir>
#include <QFileInfo>

using namespace zolvent;

void AppFixture::SetUp() {
    // Everything below writes inside the temporary directory, so the test stops here if it could
    // not be made.
    ASSERT_TRUE(dir.isValid());
    // "LocalHost ..." finds a web server at localhost (no preview is started).
    app::localWebServerAnswers = [](const QUrl&) { return true; };
    QDir(dir.path()).mkpath(QStringLiteral("Database"));
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    writeFile(QStringLiteral("Zolvent.ini"),
              {QStringLiteral("[Web]"),
               QStringLiteral("Radice = ") + dir.path() + QStringLiteral("/wwwroot"),
               QStringLiteral("IndirizzoAruba = https://aruba.example/"),
               QStringLiteral("[Backup]"),
               QStringLiteral("Radice = ") + dir.path() + QStringLiteral("/backup")});
    // The ini file is written first, so it is already in place when the Application is constructed
    // on the folder.
    app = std::make_unique<core::Application>(dir.path());
    // The repository file is created empty and then opened, so each test starts with no projects.
    repo::Repository::create(app->folder.repositoryFile());
    repo.open(app->folder.repositoryFile());
}

int AppFixture::addProject(const QString& name, int tables) {
    repo::Progetto p;
    p.Nomeprogetto = name;
    p.Database = name + QStringLiteral(".mdb");
    p.DirDBLocale = dir.path() + QStringLiteral("/src/") + name + QStringLiteral(".mdb");
    p.ServerMaphPath = dir.path() + QStringLiteral("/wwwroot/Mdb-Database");
    p.DirDestinazioneAsp = dir.path() + QStringLiteral("/wwwroot/") + name;
    p.Autore = QStringLiteral("Mario");
    p.GridNRow = 20;
    // The project row goes in first because its ID is needed as IdProgetto for every table and
    // field.
    const int id = repo.addProgetto(p);
    // All tables and their fields are committed together at the end of the loop.
    repo::Transaction t(repo);
    for (int i = 0; i < tables; ++i) {
        repo::Tabella tab;
        tab.IdProgetto = id;
        // Tables are named after the project with a running index, e.g. "Uno" with two tables
        // gives "Uno_T0" and "Uno_T1".
        tab.NomeTabella = QStringLiteral("%1_T%2").arg(name).arg(i);
        const int idTab = repo.addTabella(tab);
        repo::Campo c;
        c.IdTabella = idTab;
        c.IdProgetto = id;
        c.Campo = QStringLiteral("ID");
        c.Tipo = QStringLiteral("Long");
        c.Size = 4;
        c.Index = true;
        repo.addCampo(c);
    }
    t.commit();
    return id;
}

void AppFixture::writeFile(const QString& relative, const QStringList& lines) {
    const QString p = path(relative);
    // The parent folder is made first so nested paths such as "wwwroot/Sito/Default.asp" can be
    // saved.
    QDir().mkpath(QFileInfo(p).absolutePath());
    core::TextFile().lines(lines).save(p);
}

// Matched without regard to case, as the program does ("Log" is the folder LOG).
QString AppFixture::path(const QString& relative) const {
    return core::joinPath(dir.path(), relative);
}

std::unique_ptr<app::MainWindow> AppFixture::openMainWindow(int id) {
    const auto p = repo.progetto(id);
    // The project row is copied into the shared state before the window is built, since the window
    // reads the current project from there.
    core::SettaVariabili(app->state.myStruct, p->ID, p->Nomeprogetto, p->Database, p->DirDBLocale,
                         p->DirDestinazioneAsp, p->ServerMaphPath, p->Autore, p->GridNRow);
    auto w = std::make_unique<app::MainWindow>(*app, repo, ui);
    w->showSteps();
    return w;
}

std::unique_ptr<app::ProjectWindow> AppFixture::openProjectWindow() {
    auto w = std::make_unique<app::ProjectWindow>(*app, repo, ui);
    // Instead of building a main window, the opener records the project ID that the context's
    // state holds at that moment.
    w->setMainWindowOpener(
        [this](app::Context& ctx, QWidget*) { opened.push_back(ctx.app.state.myStruct.ID); });
    return w;
}
