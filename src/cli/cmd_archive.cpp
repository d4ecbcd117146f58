// zolvent archive PROJECT [--with-queries] [--show]: the structure archive of a project's
// database.

#include "command.h"

#include "schema/structure_log.h"

namespace zolvent::cli {

namespace {

int runArchive(CommandContext& ctx) {
    Args args(ctx.args);
    // Both flags are read before the single positional argument is taken.
    const bool withQueries = args.flag(QStringLiteral("with-queries"));
    const bool show = args.flag(QStringLiteral("show"));
    const QString project = args.onlyPositional(QStringLiteral("archive vuole un progetto"));
    const repo::Progetto p = showProject(ctx, project);
    // Without a source database there is nothing to archive. The error names the project's ID and
    // points to the command that sets the source.
    if (p.DirDBLocale.isEmpty())
        throw UsageError(
            QStringLiteral("il progetto %1 non indica il database sorgente (project set --source)")
                .arg(p.ID));
    schema::StructureLog log(ctx.app, ctx.repo, ctx.ui);
    // The query variant also rewrites the project's tables and fields, as the help text states,
    // while the plain variant only writes the archive. The show flag opens the written archive.
    const bool ok = withQueries ? log.ScriviTabelleCampiQuery(p.DirDBLocale, show)
                                : log.scriviArchivio(p.DirDBLocale, show);
    // The exit status is 1 when writing fails.
    return ok ? 0 : 1;
}

// This registers the archive command at load with its usage, summary, handler and option help.
const CommandRegistrar reg(
    {QStringLiteral("archive"), QStringLiteral("archive PROGETTO [--with-queries] [--show]"),
     QStringLiteral(
         "scrive l'archivio di struttura LOG/ArchivioTabelleCampi(ID).txt del database del "
         "progetto "
         "(--with-queries: con le colonne delle query, e riscrive tabelle e campi del progetto)"),
     true, runArchive,
     QStringLiteral("  PROGETTO          ID o nome del progetto\n"
                    "  --with-queries    con le colonne delle query\n"
                    "  --show            apre l'archivio scritto")});

} // namespace
} // namespace zolvent::cli
