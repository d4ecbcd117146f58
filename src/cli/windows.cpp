// zolvent-windows: the program's windows. `zolvent` with no command and a display starts it in
// its own place, so that the command line loads no GUI library. The repository is opened, the
// self-backup runs when enabled, and the project window is shown modally.
//
//   zolvent-windows [--home DIR]
//   zolvent-windows --help | --version      (no display needed)

#include "app/context.h"
#include "app/project_window.h"
#include "app/qt_ui.h"
#include "app/start.h"
#include "core/application.h"
#include "core/procedure.h"
#include "core/site_secrets.h"
#include "program_setup.h"
#include "repository/repository.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace zolvent::cli {

namespace {

int runWindows(int argc, char** argv, const QString& home) {
    const QDateTime avvio = QDateTime::currentDateTime();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolvent"));
    app::installItalianTranslation();
    const QString folder =
        QDir(home.isEmpty() ? core::ProgramFolder::executableFolder() : home).absolutePath();

    app::QtUi ui;
    // A settings file that cannot be read ends the program with a message, not a crash.
    std::unique_ptr<core::Application> owned;
    try {
        owned = std::make_unique<core::Application>(folder);
    } catch (const std::exception& e) {
        ui.message(QString::fromUtf8(e.what()), core::Icon::Critical, QStringLiteral("Errore"));
        return 1;
    }
    core::Application& application = *owned;
    repo::Repository repo;
    app::Context ctx{application, repo, ui};

    // A folder never prepared: offered to be prepared here, or the command that does it.
    if (!app::preparaCartella(ctx, [&application] {
            const FolderSetup done = prepareProgramFolder(application);
            QString report =
                QStringLiteral("Cartella del programma pronta: %1").arg(application.folder.root());
            if (done.secretsRenewed)
                report += QStringLiteral("\r\nPassword iniziale dei siti generati: %1\r\n"
                                         "(annotarla: non viene più mostrata; resta in "
                                         "Zolvent.ini)")
                              .arg(done.initialPassword);
            if (!done.missing.isEmpty())
                report += QStringLiteral("\r\nMancano nell'installazione (%1): %2")
                              .arg(done.installation, done.missing.join(QStringLiteral(", ")));
            return report;
        }))
        return 1;
    app::avvio(ctx);
    if (!app::repositoryPronto(ctx))
        return 1;
    // The first start, or settings still holding the shipped site secrets: new random ones.
    core::renewSiteSecretsAtStart(application.settings, application.folder, ui);
    // While the windows are open the repository is marked as in use (Database/Zolvent.ldb).
    std::optional<util::RepositoryLock> lock;
    if (repo.isOpen()) {
        // Unregistered, the windows would be invisible to a compaction's guard: they do not open.
        core::Procedure main(ui, QStringLiteral("Procedura MAIN - "));
        if (!main.step([&] { lock.emplace(util::lockFilePath(application.folder)); }))
            return 1;
        try {
            util::RimuoviAvanzi(application.folder, repo, avvio);
        } catch (const std::exception&) {
        }
    }

    app::ProjectWindow window(application, repo, ui);
    window.setWindowState(Qt::WindowNoState);
    window.raise();
    window.exec();
    return 0;
}

} // namespace
} // namespace zolvent::cli

int main(int argc, char** argv) {
    QString home;
    for (int i = 1; i < argc; ++i) {
        // Answered before any window library is asked for a display.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Uso: zolvent-windows [--home DIR]\n\n"
                        "Apre le finestre di zolvent (la finestra \"Nuovo Progetto\") sulla "
                        "cartella del programma\nDIR (predefinita: quella dell'eseguibile). "
                        "Serve uno schermo (DISPLAY o WAYLAND_DISPLAY);\nsenza, tutto il lavoro "
                        "si fa da riga di comando: zolvent --help.\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zolvent-windows %s\n", ZOLVENT_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--home") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "[Errore] manca la cartella dopo --home\n");
                return 2;
            }
            home = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strncmp(argv[i], "--home=", 7) == 0) {
            home = QString::fromLocal8Bit(argv[i] + 7);
        }
    }
    // Without a display Qt would end the program with its own English text.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "[Errore] nessuno schermo (DISPLAY non impostato): le finestre non "
                             "si possono aprire. Da riga di comando: zolvent --help\n");
        return 1;
    }
    return zolvent::cli::runWindows(argc, argv, home);
}
