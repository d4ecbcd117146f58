// zolvent import PROJECT: reads a project's database into its catalogue, as "Genera nuovo
// Progetto" does: the structure archive and the catalogue, written once every question is
// answered.

#include "catalogue_progress.h"
#include "command.h"

#include "schema/processing.h"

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
    // Every question is asked before the archive and the catalogue are written: a database that
    // cannot be read, or a reading refused at a question, leaves both as they were.
    CatalogueProgress progress(ctx.ui, schema::percorsoArchivio(ctx.app.folder, p.ID));
    schema::ElaboraHooks hooks;
    hooks.titolo = progress.titolo();
    return schema::ElaboraLog(ctx.app, ctx.repo, ctx.ui, hooks).importa(p.DirDBLocale) ? kSuccess
                                                                                       : kFailed;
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
