// zolvent rebuild PROJECT: the project window's "Crea New MDB vuoto" from the command line.

#include "command.h"

#include "schema/rebuild.h"

namespace zolvent::cli {

namespace {

int runRebuild(CommandContext& ctx) {
    Args args(ctx.args);
    const QString project = args.onlyPositional(QStringLiteral("rebuild vuole un progetto"));
    const repo::Progetto p = findProject(ctx.repo, project);
    return schema::creaNewMdbVuoto(ctx.app, ctx.repo, ctx.ui, p.ID, p.Database) ? 0 : 1;
}

const CommandRegistrar
    reg({QStringLiteral("rebuild"), QStringLiteral("rebuild PROGETTO"),
         QStringLiteral(
             "crea Database\\LOG\\<database> vuoto dalle tabelle e query selezionate del progetto"),
         true, runRebuild, QStringLiteral("  PROGETTO   ID o nome del progetto")});

} // namespace
} // namespace zolvent::cli
