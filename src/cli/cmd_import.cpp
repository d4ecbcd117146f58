// zolvent import PROJECT: reads a project's database into its catalogue, as "Genera nuovo
// Progetto" does: the structure archive, then its processing.

#include "command.h"

#include "schema/processing.h"
#include "schema/structure_log.h"

namespace zolvent::cli {

namespace {

int runImport(CommandContext& ctx) {
    Args args(ctx.args);
    const QStringList pos = args.positional();
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("import vuole un progetto"));
    const repo::Progetto p = showProject(ctx, pos[0]);
    if (p.DirDBLocale.isEmpty())
        throw UsageError(
            QStringLiteral("il progetto %1 non indica il database sorgente (project set --source)")
                .arg(p.ID));
    schema::StructureLog log(ctx.app, ctx.repo, ctx.ui);
    // A database that cannot be read leaves the catalogue alone: an older archive is not
    // processed in its place.
    if (!log.scriviArchivio(p.DirDBLocale, false))
        return 1;
    const int before = ctx.ui.criticalCount();
    // The command is the user's confirmation.
    const std::optional<bool> answer = ctx.ui.forcedAnswer;
    ctx.ui.forcedAnswer = true;
    const bool done = schema::ElaboraLog(ctx.app, ctx.repo, ctx.ui).MnuElabora_Click();
    ctx.ui.forcedAnswer = answer;
    return done && ctx.ui.criticalCount() == before ? 0 : 1;
}

const CommandRegistrar
    reg({QStringLiteral("import"), QStringLiteral("import PROGETTO"),
         QStringLiteral("legge la struttura del database del progetto (archivio di struttura ed "
                        "elaborazione): tabelle, campi, chiavi, query"),
         true, runImport});

} // namespace
} // namespace zolvent::cli
