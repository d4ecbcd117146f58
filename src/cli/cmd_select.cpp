// zolvent select PROJECT --all | --none | NAME...

#include "command.h"

namespace zolvent::cli {

namespace {

int runSelect(CommandContext& ctx) {
    Args args(ctx.args);
    const bool all = args.flag(QStringLiteral("all"));
    const bool none = args.flag(QStringLiteral("none"));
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
        if (!missing.isEmpty()) {
            ctx.ui.message(QStringLiteral("Tabelle non trovate nel progetto %1: %2")
                               .arg(p.Nomeprogetto, missing.join(u", ")),
                           core::Icon::Critical, QStringLiteral("Errore"));
            return 1; // nothing changed
        }
        t.commit();
    }
    const QStringList selected = ctx.repo.tabelleSelezionate(p.ID);
    ctx.out << selected.size() << " tabelle selezionate" << (selected.isEmpty() ? "" : ": ")
            << selected.join(u", ") << "\n";
    return 0;
}

const CommandRegistrar
    reg({QStringLiteral("select"), QStringLiteral("select PROGETTO --all | --none | TABELLA..."),
         QStringLiteral("seleziona le tabelle e le query da pubblicare (colonna Seleziona)"), true,
         runSelect});

} // namespace
} // namespace zolvent::cli
