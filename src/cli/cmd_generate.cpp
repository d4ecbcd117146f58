// zolvent generate PROJECT [--aruba | --no-aruba] [--open]

#include "command.h"

#include "core/text_file.h"
#include "generator/site/run.h"

#include <QFileInfo>

namespace zolvent::cli {

namespace {

// Flags are read before the positional argument. either() is empty when neither --aruba nor
// --no-aruba is given, and that empty value later sends the Aruba choice to a question.
int runGenerate(CommandContext& ctx) {
    Args args(ctx.args);
    const std::optional<bool> aruba =
        args.either(QStringLiteral("aruba"), QStringLiteral("no-aruba"));
    const bool open = args.flag(QStringLiteral("open"));
    const QString project = args.onlyPositional(QStringLiteral("generate vuole un progetto"));
    const repo::Progetto p = openProjectForSite(ctx, project);
    core::AppState& s = ctx.app.state;

    // With no table selected, this throws before any option is read or file written. The message
    // gives the project ID as an argument to the select command.
    if (ctx.repo.tabelleSelezionate(p.ID).isEmpty())
        throw core::Error(
            QStringLiteral("nessuna tabella selezionata nel progetto %1: nessun file scritto "
                           "(zolvent select %2 --all)")
                .arg(p.Nomeprogetto)
                .arg(p.ID));

    // The options recorded by the project's last run, as a main window opened on it shows
    // them; those given here change them.
    site::RunOptions options = site::RunOptions::forProject(s.myStruct);
    // Options are layered in three steps: the project's defaults, then those recorded in its
    // settings log if that file exists, then the flags. For example, a log that recorded check11 =
    // 0, run with --aruba, ends with check11 = 1.
    const QString log = site::settingsLogPath(ctx.app.folder, p.ID);
    if (QFileInfo::exists(log))
        options = site::recordedOptions(core::readTextLines(log), options);
    if (open)
        options.check7 = 1;
    if (aruba)
        options.check11 = *aruba ? 1 : 0;

    gen::Site site = gen::loadSite(ctx.repo, s.myStruct, ctx.app.settings, options);
    // The Aruba question is asked only when the loaded selection is readable and not empty. A flag
    // on the command line answers it with no question.
    if (site.selected.ok() && !site.selected.get().isEmpty())
        site.options.aruba = aruba ? *aruba : site::askAruba(ctx.ui);
    const site::RunResult r = site::MnuNuovoGenera(ctx.app.folder, site, ctx.ui);
    // The exit code is 0 when RunResult::ok() holds and 1 otherwise.
    return r.ok() ? 0 : 1;
}

const CommandRegistrar reg(
    {QStringLiteral("generate"),
     QStringLiteral("generate PROGETTO [--aruba | --no-aruba] [--open]"),
     QStringLiteral("genera il sito ASP a piu pagine delle tabelle selezionate"), true, runGenerate,
     QStringLiteral("  PROGETTO     ID o nome del progetto\n"
                    "  --aruba      file per il server Aruba (senza: la domanda, predefinito No)\n"
                    "  --no-aruba   file per il server locale\n"
                    "  --open       apre il sito generato")});

} // namespace
} // namespace zolvent::cli
