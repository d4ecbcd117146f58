// zolvent select PROJECT --all | --none | NAME... | --list

#include "command.h"

namespace zolvent::cli {

namespace {

// Every flag is read before positional(), because Args::flag removes what it matches; any other
// "--x" left in the list then makes positional() raise an unknown-option UsageError.
int runSelect(CommandContext& ctx) {
    Args args(ctx.args);
    const bool all = args.flag(QStringLiteral("all"));
    const bool none = args.flag(QStringLiteral("none"));
    const bool verbose = args.flag(QStringLiteral("verbose"));
    const bool list = args.flag(QStringLiteral("list"));
    QStringList pos = args.positional();
    if (pos.isEmpty())
        throw UsageError(QStringLiteral("select vuole un progetto"));
    const repo::Progetto p = findProject(ctx.repo, pos.takeFirst());
    // Counts the ways of changing the selection, which exclude each other: "--all T1" gives 1+0+1
    // = 2 and is rejected, and "--list" alone gives 0 and only prints.
    const int changes = int(all) + int(none) + int(!pos.isEmpty());
    // --list alone shows the selection as it is.
    if (changes > 1 || (changes == 0 && !list))
        throw UsageError(
            QStringLiteral("select vuole --all, --none, i nomi delle tabelle oppure --list"));
    if (all || none) {
        // With all false this deselects every table, so one call serves both --all and --none.
        ctx.repo.setSelezionaTutte(p.ID, all);
    } else if (!pos.isEmpty()) {
        QStringList missing;
        // The transaction makes naming all-or-nothing. A return of 0 rows means the name matched
        // nothing in the project, and throwing before commit also drops the names set before it.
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
    // Read back from the repository after the change, so the result includes tables that were
    // already selected before this run.
    const QStringList selected = ctx.repo.tabelleSelezionate(p.ID);
    // --list may come with a change ("--all --list"): the change is applied above and the
    // resulting selection is listed here.
    if (list) {
        // One name a line, also with --quiet: the list is what was asked for.
        note(ctx, QStringLiteral("%1 tabelle selezionate%2")
                      .arg(selected.size())
                      .arg(selected.isEmpty() ? QString() : QStringLiteral(":")));
        for (const QString& name : selected)
            ctx.out << name << "\n";
        return kSuccess;
    }
    // Without --list only the count is printed, for example "3 tabelle selezionate", and the names
    // are added only with --verbose.
    QString line = QStringLiteral("%1 tabelle selezionate").arg(selected.size());
    if (verbose && !selected.isEmpty())
        line += QStringLiteral(": ") + selected.join(u", ");
    note(ctx, line);
    return kSuccess;
}

const CommandRegistrar reg(
    {QStringLiteral("select"),
     QStringLiteral("select PROGETTO --all | --none | TABELLA... | --list [--verbose]"),
     QStringLiteral("seleziona le tabelle e le query da pubblicare (colonna Seleziona)"), true,
     runSelect,
     QStringLiteral("  --all        seleziona tutte le tabelle e query del progetto\n"
                    "  --none       le deseleziona tutte\n"
                    "  TABELLA...   seleziona quelle nominate (un nome sconosciuto: nulla cambia)\n"
                    "  --list       elenca le tabelle e query selezionate, una per riga (da solo:\n"
                    "               senza cambiare nulla)\n"
                    "  --verbose    elenca le tabelle selezionate, oltre al loro numero")});

} // namespace
} // namespace zolvent::cli
