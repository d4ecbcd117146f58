#include "start.h"

#include "core/procedure.h"
#include "features.h"

namespace zolvent::app {

void avvio(Context& ctx) {
    core::Procedure main(ctx.ui, QStringLiteral("Procedura MAIN - "));
    main.step([&] { ctx.repo.open(ctx.app.folder.repositoryFile()); });
    main.step([&] { FaiBackup(ctx); });
}

} // namespace zolvent::app
