// With no command and a display, the program opens its windows: the repository is opened,
// the self-backup runs when enabled, and the project window is shown modally.

#include "app/context.h"
#include "app/features.h"
#include "app/project_window.h"
#include "app/qt_ui.h"
#include "app/start.h"
#include "core/application.h"
#include "core/procedure.h"
#include "repository/repository.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>

#include <memory>
#include <optional>

namespace zolvent::cli {

int runWindows(int argc, char** argv, const QString& home) {
    const QDateTime avvio = QDateTime::currentDateTime();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolvent"));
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
    // While the windows are open the repository is marked as in use (Database/Zolvent.ldb).
    std::optional<util::RepositoryLock> lock;
    if (repo.isOpen()) {
        try {
            lock.emplace(util::lockFilePath(application.folder));
        } catch (const core::Error&) {
            // A folder that cannot take the mark: the windows still open.
        }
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

} // namespace zolvent::cli
