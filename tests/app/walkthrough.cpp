// The typical use on the bundled sample, through the real windows and their commands, with
// the dialogs answered from a script: a new project, its structure read from the sample
// database, the main window on it, every table selected, the site generated, the local
// site opened. Saves a picture of each window (run it under Xvfb for the README pictures)
// and prints every message the program showed.
//
//   app_walkthrough PROGRAM_FOLDER SAMPLE.mdb PICTURE_FOLDER

#include "app/main_window.h"
#include "app/project_commands.h"
#include "app/project_window.h"
#include "core/recording_ui.h"
#include "core/text_file.h"
#include "repository/repository.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {
template <class T> T* child(const QObject& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}
} // namespace

using namespace zolvent;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void save(QWidget* w, const QString& file) {
    settle();
    if (!w->grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

void printMessages(core::RecordingUi& ui, const char* step) {
    std::printf("== %s\n", step);
    for (const auto& q : ui.questions)
        std::printf(
            "  domanda [%s]: %s\n", qPrintable(q.title),
            qPrintable(QString(q.text).replace(QStringLiteral("\r\n"), QStringLiteral(" / "))));
    for (const auto& m : ui.messages)
        std::printf(
            "  messaggio [%s]: %s\n", qPrintable(m.title),
            qPrintable(QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral(" / "))));
    for (const auto& o : ui.opened)
        std::printf("  aperto: %s\n", qPrintable(o));
    ui.questions.clear();
    ui.messages.clear();
    ui.opened.clear();
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr,
                     "uso: app_walkthrough CARTELLA_PROGRAMMA ESEMPIO.mdb CARTELLA_IMMAGINI\n");
        return 2;
    }
    const QString home = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString sample = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QString pictures = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    QDir().mkpath(home + QStringLiteral("/Database"));
    QDir().mkpath(home + QStringLiteral("/LOG"));
    QDir().mkpath(pictures);
    core::TextFile()
        .lines({QStringLiteral("[Web]"),
                QStringLiteral("Radice = ") + home + QStringLiteral("/wwwroot"),
                QStringLiteral("[Backup]"),
                QStringLiteral("Radice = ") + home + QStringLiteral("/backup")})
        .save(home + QStringLiteral("/Zolvent.ini"));

    core::Application app(home);
    if (!QFileInfo::exists(app.folder.repositoryFile()))
        repo::Repository::create(app.folder.repositoryFile());
    repo::Repository repo;
    repo.open(app.folder.repositoryFile());
    core::RecordingUi ui;

    // Steps 1-2: the project window, a new project, the sample picked with "...", saved.
    app::ProjectWindow project(app, repo, ui);
    project.show();
    printMessages(ui, "finestra progetto aperta");
    project.findChild<QAction*>(QStringLiteral("mnuNew"))->trigger();
    project.text(2)->setText(QStringLiteral("Esempio Northwind"));
    ui.files.push_back(sample);
    project.findChild<QPushButton*>(QStringLiteral("Command5"))->click();
    project.text(6)->setText(home + QStringLiteral("/wwwroot/Northwind"));
    project.text(7)->setText(QStringLiteral("Mario Rossi"));
    project.findChild<QAction*>(QStringLiteral("mnuSalva"))->trigger();
    printMessages(ui, "nuovo progetto salvato");

    // Step 3: "Genera nuovo Progetto": the structure archive, then its processing.
    ui.files.push_back(sample);
    ui.answers.push_back(true); // yes, rebuild the project's tables and fields
    project.findChild<QAction*>(QStringLiteral("mnuNewprogetto"))->trigger();
    printMessages(ui, "Genera nuovo Progetto");
    save(&project, pictures + QStringLiteral("/project-window.png"));

    // Step 4: "Seleziona Progetto corrente" opens the main window; steps 5-7 happen there.
    project.setMainWindowOpener([&](app::Context& ctx, QWidget*) {
        app::MainWindow main(ctx.app, ctx.repo, ctx.ui);
        main.show();
        printMessages(ui, "finestra principale aperta");
        child<QPushButton>(main, "Command5")->click();
        settle();
        save(&main, pictures + QStringLiteral("/main-window.png"));
        ui.answers.push_back(false); // not for Aruba
        child<QAction>(main, "mnuNuovoGenera")->trigger();
        printMessages(ui, "Genera progetto ASP ( con piu pagine ASP)");
        child<QPushButton>(main, "Command3")->click();
        printMessages(ui, "LocalHost ...");
        main.close();
    });
    project.findChild<QAction*>(QStringLiteral("mnuSeleziona"))->trigger();
    printMessages(ui, "ritorno alla finestra progetto");
    const QStringList site =
        QDir(home + QStringLiteral("/wwwroot/Northwind")).entryList(QDir::Files);
    std::printf("== sito generato: %s\n", qPrintable(site.join(QStringLiteral(", "))));
    return site.contains(QStringLiteral("Default.asp")) ? 0 : 1;
}
