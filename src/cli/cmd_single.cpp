// zolvent single PROJECT --page NAME [--aruba | --no-aruba] [--editor]
// zolvent single-menu PROJECT --name NAME

#include "command.h"

#include "generator/single/menu_singole.h"
#include "generator/single/run.h"

namespace zolvent::cli {

namespace {

// These are the usage lines of the two registrations below, which main prints after a UsageError.
const QString kSingleUsage =
    QStringLiteral("single PROGETTO --page NOME [--aruba | --no-aruba] [--editor]");
const QString kMenuUsage = QStringLiteral("single-menu PROGETTO --name NOME");

// Options are taken out before onlyPositional(), which rejects any leftover "--" argument. A blank
// value such as --page " " is refused like a missing one.
int runSingle(CommandContext& ctx) {
    Args args(ctx.args);
    const std::optional<QString> page = args.option(QStringLiteral("page"));
    // Stays nullopt when neither --aruba nor --no-aruba is given, and is passed on unchanged in
    // options.aruba.
    const std::optional<bool> aruba =
        args.either(QStringLiteral("aruba"), QStringLiteral("no-aruba"));
    const bool editor = args.flag(QStringLiteral("editor"));
    const QString project = args.onlyPositional(QStringLiteral("single vuole un progetto"));
    if (!page || page->trimmed().isEmpty())
        throw UsageError(QStringLiteral("manca il nome della pagina (--page NOME)"));
    // Loads the project into the application state and rejects a project without a destination
    // folder before anything is generated.
    const repo::Progetto p = openProjectForSite(ctx, project);

    single::SingleRunOptions options;
    options.dest = p.DirDestinazioneAsp;
    options.editor = editor;
    options.pageName = *page;
    options.aruba = aruba;
    // PaginaUnica reads the myStruct that openProjectForSite has just filled, so the project must
    // be opened first.
    const single::SingleRunResult r = single::PaginaUnica(
        ctx.app.folder, ctx.app.settings, ctx.app.state.myStruct, ctx.repo, ctx.ui, options);
    // When the run never started, nothing is listed. Otherwise each written file is printed, and
    // the exit status is 1 if any file failed, even when others were written.
    if (!r.started)
        return 1;
    for (const QString& f : r.written)
        ctx.out << f << "\n";
    return r.failed.isEmpty() ? 0 : 1;
}

int runSingleMenu(CommandContext& ctx) {
    Args args(ctx.args);
    const std::optional<QString> name = args.option(QStringLiteral("name"));
    const QString project = args.onlyPositional(QStringLiteral("single-menu vuole un progetto"));
    if (!name || name->trimmed().isEmpty())
        throw UsageError(QStringLiteral("manca il nome del menu (--name NOME)"));
    const repo::Progetto p = openProjectForSite(ctx, project);
    // The menu is written into the project's destination folder, the same one the single pages
    // use.
    const single::MenuRunResult r =
        single::MenuPagineSingole(ctx.app, ctx.repo, ctx.ui, p.DirDestinazioneAsp, *name);
    // The menu's path is printed only when the file was written; otherwise the exit status is 1.
    if (!r.written)
        return 1;
    ctx.out << r.file << "\n";
    return 0;
}

// Both entries are added to commands() during static initialisation: single first, then
// single-menu.
const CommandRegistrar regSingle(
    {QStringLiteral("single"), kSingleUsage,
     QStringLiteral("genera la pagina ASP unica con il suo include"), true, runSingle,
     QStringLiteral(
         "Scrive nella cartella di destinazione del progetto la pagina unica NOME (\".asp\" si "
         "aggiunge\nquando il nome non lo contiene) con il suo include "
         "FilInc/AutoInclude<ora>.inc e le immagini;\nregistra la pagina per il menu delle pagine "
         "singole e in LOG/PaginaUnica.ini. La pagina chiede l'accesso con gli utenti del sito\n"
         "(Include/Common.inc, la chiave in App_Data/Chiave.txt se manca, web.config); la\n"
         "cartella di destinazione si crea con le cartelle che mancano.\n"
         "  --aruba / --no-aruba  connessione del server ospitante o locale (senza: la domanda)\n"
         "  --editor              apre l'include e la pagina nell'editor")});
const CommandRegistrar regSingleMenu(
    {QStringLiteral("single-menu"), kMenuUsage,
     QStringLiteral("genera il menu delle pagine singole del progetto"), true, runSingleMenu,
     QStringLiteral("Scrive nella cartella di destinazione del progetto il menu NOME (\".asp\" "
                    "si aggiunge quando\nil nome non lo contiene) con un pulsante per ogni pagina "
                    "singola generata per il progetto.")});

} // namespace
} // namespace zolvent::cli
