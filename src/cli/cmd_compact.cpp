// zolvent compact: compacts the repository after a backup copy.

#include "command.h"

#include "util/utilities.h"

namespace zolvent::cli {

namespace {

// Takes no arguments, then asks before compacting; any answer but yes returns kFailed before
// ResetContatore runs, so the repository is left untouched.
int runCompact(CommandContext& ctx) {
    Args args(ctx.args);
    if (!args.positional().isEmpty())
        throw UsageError(QStringLiteral("compact non accetta argomenti"));
    // The final true is the preselected answer, the Yes that the registered help text names;
    // project delete passes false for a default of No.
    if (!ctx.ui.ask(
            QStringLiteral(
                "Attenzione !!! \r\n * Operazione importante per la compattazione del Database:"
                "\r\n Controllare di NON avere aperto il database e se fosse aperto \r\n prima "
                "di eseguire questa operazione, chiuderlo\r\nVuoi procedere?"),
            core::Icon::Critical, QStringLiteral("ATTENZIONE"), true))
        return kFailed;
    // The boolean from ResetContatore, called with true, is the only thing that picks kSuccess or
    // kFailed for the exit code.
    return util::ResetContatore(ctx.app, ctx.repo, ctx.ui, true) ? kSuccess : kFailed;
}

const CommandRegistrar reg(
    {QStringLiteral("compact"), QStringLiteral("compact"),
     QStringLiteral("compatta il repository, dopo una copia in Database/Backup"), true, runCompact,
     QStringLiteral("Chiede conferma (predefinito: Sì); rifiuta mentre un altro programma zolvent\n"
                    "usa il repository.")});

} // namespace
} // namespace zolvent::cli
