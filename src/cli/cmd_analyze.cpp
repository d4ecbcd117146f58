// zolvent analyze FILE [--project ID]

#include "command.h"

#include "generator/single/analysis.h"

#include <QFileInfo>

namespace zolvent::cli {

namespace {

const QString kUsage = QStringLiteral("analyze FILE [--project PROGETTO]");

int runAnalyze(CommandContext& ctx) {
    Args args(ctx.args);
    const std::optional<QString> project = args.option(QStringLiteral("project"));
    const QString file = args.onlyPositional(QStringLiteral("analyze vuole un file"));
    // Anything that is not a regular file is rejected, including directories.
    if (!QFileInfo(file).isFile())
        throw UsageError(QStringLiteral("il file %1 non esiste").arg(file));
    // An ID of 0 means no project, so the primary keys are written to the log without being marked
    // in any project's fields.
    int id = 0;
    if (project)
        id = showProject(ctx, *project).ID;
    // The analysis receives an absolute path whatever the working directory.
    const single::AnalisiResult r = single::mnuSeleziona_Click(
        ctx.app, ctx.repo, ctx.ui, QFileInfo(file).absoluteFilePath(), id);
    // Each written file is printed on its own line on ctx.out.
    for (const QString& f : r.written)
        ctx.out << f << "\n";
    // Any failure makes the exit status 1.
    return r.failures == 0 ? 0 : 1;
}

// This static object registers the command when the program loads, with its name, usage, summary,
// handler and help text.
const CommandRegistrar reg(
    {QStringLiteral("analyze"), kUsage,
     QStringLiteral("documenta i campi e le chiavi di un database Access nei log"), true,
     runAnalyze,
     QStringLiteral("Documenta il database Access FILE in LOG/<file>.txt, LOG/<file>SenzaLen.txt "
                    "e\nLOG/<file>ConLen.txt, scrive le chiavi primarie in LOG/PrimaryKey.txt e "
                    "le segna nei campi\ndel progetto indicato (nessuno senza --project).")});

} // namespace
} // namespace zolvent::cli
