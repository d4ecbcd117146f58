// zolvent import PROJECT: reads a project's database into its catalogue, as "Genera nuovo
// Progetto" does: the structure archive, then its processing.

#include "catalogue_progress.h"
#include "command.h"

#include "schema/processing.h"
#include "schema/structure_log.h"

namespace zolvent::cli {

namespace {

int runImport(CommandContext& ctx) {
    Args args(ctx.args);
    const QString project = args.onlyPositional(QStringLiteral("import vuole un progetto"));
    const repo::Progetto p = showProject(ctx, project);
    if (p.DirDBLocale.isEmpty())
        throw UsageError(
            QStringLiteral("il progetto %1 non indica il database sorgente (project set --source)")
                .arg(p.ID));
    schema::StructureLog log(ctx.app, ctx.repo, ctx.ui);
    // A database that cannot be read leaves the catalogue alone: an older archive is not
    // processed in its place.
    if (!log.scriviArchivio(p.DirDBLocale, false))
        return 1;
    // The rebuild asks before it replaces the catalogue, as in the windows.
    const int before = ctx.ui.criticalCount();
    CatalogueProgress progress(ctx.ui, schema::percorsoArchivio(ctx.app.folder, p.ID));
    schema::ElaboraHooks hooks;
    hooks.titolo = progress.titolo();
    const bool done = schema::ElaboraLog(ctx.app, ctx.repo, ctx.ui, hooks).MnuElabora_Click();
    return done && ctx.ui.criticalCount() == before ? kSuccess : kFailed;
}

const CommandRegistrar
    reg({QStringLiteral("import"), QStringLiteral("import PROGETTO"),
         QStringLiteral("legge la struttura del database del progetto (archivio di struttura ed "
                        "elaborazione): tabelle, campi, chiavi, query"),
         true, runImport,
         QStringLiteral("  PROGETTO   ID o nome del progetto\n"
                        "Chiede conferma prima di riscrivere tabelle e campi (predefinito: No;\n"
                        "--yes per rispondere Sì senza terminale).")});

} // namespace
} // namespace zolvent::cli
