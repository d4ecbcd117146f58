// zolvent process PROJECT: rebuilds a project's tables and fields from its structure archive.

#include "catalogue_progress.h"
#include "command.h"

#include "schema/processing.h"
#include "schema/structure_log.h"

namespace zolvent::cli {

namespace {

int runProcess(CommandContext& ctx) {
    Args args(ctx.args);
    const QString project = args.onlyPositional(QStringLiteral("process vuole un progetto"));
    const repo::Progetto p = showProject(ctx, project);
    schema::StructureLog log(ctx.app, ctx.repo, ctx.ui);
    schema::ElaboraHooks hooks;
    hooks.creaLog = [&] { log.scriviArchivio(p.DirDBLocale, false); };
    CatalogueProgress progress(ctx.ui, schema::percorsoArchivio(ctx.app.folder, p.ID));
    hooks.titolo = progress.titolo();
    schema::ElaboraLog elabora(ctx.app, ctx.repo, ctx.ui, hooks);
    // Refused at a question, the work is not done; lines of the archive left out make a
    // catalogue that is not the archive's whole.
    return elabora.MnuElabora_Click() && elabora.scartate().isEmpty() ? kSuccess : kFailed;
}

const CommandRegistrar reg(
    {QStringLiteral("process"), QStringLiteral("process PROGETTO"),
     QStringLiteral(
         "ricostruisce tabelle, campi, chiavi e query del progetto dal suo archivio di struttura "
         "(chiede conferma: --yes)"),
     true, runProcess,
     QStringLiteral("  PROGETTO   ID o nome del progetto\n"
                    "Chiede conferma prima di riscrivere tabelle e campi (predefinito: No).")});

} // namespace
} // namespace zolvent::cli
