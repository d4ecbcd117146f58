// zolvent-windows: the program's windows. `zolvent` with no command and a display starts it in
// its own place, so that the command line loads no GUI library. The repository is opened, the
// self-backup runs when enabled, and the project window is shown modally.
//
//   zolvent-windows [--home DIR]

#include "app/context.h"
#include "app/project_window.h"
#include "app/qt_ui.h"
#include "app/start.h"
#include "core/application.h"
#include "core/procedure.h"
#include "core/site_secrets.h"
#include "repository/repository.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>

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

    app::avvio(ctx);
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
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--home") == 0)
            home = QString::fromLocal8Bit(argv[i + 1]);
    return zolvent::cli::runWindows(argc, argv, home);
}
