// zolvent process PROJECT: rebuilds a project's tables and fields from its structure archive.

#include "command.h"

#include "schema/processing.h"
#include "schema/structure_log.h"

namespace zolvent::cli {

namespace {

int runProcess(CommandContext& ctx) {
    Args args(ctx.args);
    const QStringList pos = args.positional();
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("process vuole un progetto"));
    const repo::Progetto p = showProject(ctx, pos[0]);
    ctx.app.state.IdProgettoCorrente = p.ID;
    schema::StructureLog log(ctx.app, ctx.repo, ctx.ui);
    schema::ElaboraHooks hooks;
    hooks.creaLog = [&] { log.scriviArchivio(p.DirDBLocale, false); };
    const int before = ctx.ui.criticalCount();
    schema::ElaboraLog(ctx.app, ctx.repo, ctx.ui, hooks).MnuElabora_Click();
    return ctx.ui.criticalCount() > before ? 1 : 0;
}

const CommandRegistrar reg(
    {QStringLiteral("process"), QStringLiteral("process PROGETTO"),
     QStringLiteral(
         "ricostruisce tabelle, campi, chiavi e query del progetto dal suo archivio di struttura "
         "(chiede conferma: --yes)"),
     true, runProcess});

} // namespace
} // namespace zolvent::cli
