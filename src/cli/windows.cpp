// With no command and a display, the program opens its windows: the repository is opened,
// the self-backup runs when enabled, and the project window is shown modally.

#include "app/context.h"
#include "app/project_window.h"
#include "app/qt_ui.h"
#include "app/start.h"
#include "core/application.h"
#include "core/procedure.h"
#include "repository/repository.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QApplication>
#include <QDir>

#include <optional>

namespace zolvent::cli {

int runWindows(int argc, char** argv, const QString& home) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolvent"));
    app::installItalianTranslation();
    const QString folder =
        QDir(home.isEmpty() ? core::ProgramFolder::executableFolder() : home).absolutePath();

    core::Application application(folder);
    app::QtUi ui;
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
    }

    app::ProjectWindow window(application, repo, ui);
    window.setWindowState(Qt::WindowNoState);
    window.raise();
    window.exec();
    return 0;
}

} // namespace zolvent::cli
