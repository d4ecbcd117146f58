#include "start.h"

#include "core/procedure.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QStringList>

#include <vector>

namespace zolvent::app {

void avvio(Context& ctx) {
    core::Procedure main(ctx.ui, QStringLiteral("Procedura MAIN - "));
    main.step([&] { ctx.repo.open(ctx.app.folder.repositoryFile()); });
    main.step([&] { util::FaiBackup(ctx.app); });
    // Two programs may work on one repository; a save that meets a row changed by the other
    // asks which version to keep.
    const std::vector<long long> others =
        util::RepositoryLock::otherHolders(util::lockFilePath(ctx.app.folder));
    if (!others.empty()) {
        QStringList ids;
        for (long long pid : others)
            ids << QString::number(pid);
        ctx.ui.message(
            QStringLiteral(
                "Un altro programma zolvent sta usando il repository (processo %1).\r\n"
                "Se salva gli stessi progetti, al salvataggio verrà chiesto quale versione tenere.")
                .arg(ids.join(QStringLiteral(", "))),
            core::Icon::Exclamation, QStringLiteral("Zolvent"));
    }
}

} // namespace zolvent::app
