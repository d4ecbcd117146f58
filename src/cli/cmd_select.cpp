// zolvent select PROJECT --all | --none | NAME...

#include "command.h"

namespace zolvent::cli {

namespace {

int runSelect(CommandContext& ctx) {
    Args args(ctx.args);
    const bool all = args.flag(QStringLiteral("all"));
    const bool none = args.flag(QStringLiteral("none"));
    const bool verbose = args.flag(QStringLiteral("verbose"));
    QStringList pos = args.positional();
    if (pos.isEmpty())
        throw UsageError(QStringLiteral("select vuole un progetto"));
    const repo::Progetto p = findProject(ctx.repo, pos.takeFirst());
    if (int(all) + int(none) + int(!pos.isEmpty()) != 1)
        throw UsageError(QStringLiteral("select vuole --all, --none oppure i nomi delle tabelle"));
    if (all || none) {
        ctx.repo.setSelezionaTutte(p.ID, all);
    } else {
        QStringList missing;
        repo::Transaction t(ctx.repo);
        for (const QString& name : pos) {
            if (ctx.repo.setSelezionaPerNome(p.ID, name, true) == 0)
                missing << name;
        }
        if (!missing.isEmpty()) // nothing changed
            throw UsageError(QStringLiteral("tabelle non trovate nel progetto %1: %2")
                                 .arg(p.Nomeprogetto, missing.join(u", ")));
        t.commit();
    }
    const QStringList selected = ctx.repo.tabelleSelezionate(p.ID);
    QString line = QStringLiteral("%1 tabelle selezionate").arg(selected.size());
    if (verbose && !selected.isEmpty())
        line += QStringLiteral(": ") + selected.join(u", ");
    note(ctx, line);
    return kSuccess;
}

const CommandRegistrar reg(
    {QStringLiteral("select"),
     QStringLiteral("select PROGETTO --all | --none | TABELLA... [--verbose]"),
     QStringLiteral("seleziona le tabelle e le query da pubblicare (colonna Seleziona)"), true,
     runSelect,
     QStringLiteral("  --all        seleziona tutte le tabelle e query del progetto\n"
                    "  --none       le deseleziona tutte\n"
                    "  TABELLA...   seleziona quelle nominate (un nome sconosciuto: nulla cambia)\n"
                    "  --verbose    elenca le tabelle selezionate, oltre al loro numero")});

} // namespace
} // namespace zolvent::cli
