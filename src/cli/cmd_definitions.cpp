// zolvent definitions PROJECT

#include "command.h"

#include "generator/single/definitions.h"

namespace zolvent::cli {

namespace {

const QString kUsage = QStringLiteral("definitions PROGETTO");

// Needs exactly one positional argument, the project's ID or name, which showProject is given
// before GeneraDefinizioni works from ctx.app.state.myStruct.
int runDefinitions(CommandContext& ctx) {
    Args args(ctx.args);
    const QString project = args.onlyPositional(QStringLiteral("definitions vuole un progetto"));
    showProject(ctx, project);
    // A false result from the generator ends with exit code 1 and no output. On success, stdout
    // gets only the path of the written file, which scripts can read.
    if (!single::GeneraDefinizioni(ctx.app, ctx.repo, ctx.ui, ctx.app.state.myStruct))
        return 1;
    ctx.out << ctx.app.folder.path(u"Log/MyInclude.txt") << "\n";
    return 0;
}

const CommandRegistrar
    reg({QStringLiteral("definitions"), kUsage,
         QStringLiteral("scrive le definizioni dei campi di tabelle e query in Log/MyInclude.txt"),
         true, runDefinitions,
         QStringLiteral("Scrive in Log/MyInclude.txt le definizioni VBScript (DefTabella, qTitolo, "
                        "qCampi, ...) delle\ntabelle e delle query selezionate del progetto, lette "
                        "dal suo database sorgente.")});

} // namespace
} // namespace zolvent::cli
