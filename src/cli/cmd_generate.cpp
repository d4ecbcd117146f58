// zolvent generate PROJECT [--aruba | --no-aruba] [--open]

#include "command.h"

#include "core/text_file.h"
#include "generator/site/run.h"

#include <QFileInfo>

namespace zolvent::cli {

namespace {

int runGenerate(CommandContext& ctx) {
    Args args(ctx.args);
    const bool aruba = args.flag(QStringLiteral("aruba"));
    const bool local = args.flag(QStringLiteral("no-aruba"));
    const bool open = args.flag(QStringLiteral("open"));
    const QStringList pos = args.positional();
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("generate vuole un progetto"));
    if (aruba && local)
        throw UsageError(QStringLiteral("--aruba e --no-aruba si escludono"));
    const repo::Progetto p = showProject(ctx, pos[0]);

    // The state of a main window opened on the project.
    core::AppState& s = ctx.app.state;
    s.IdProgettoCorrente = p.ID;
    s.DatabaseCorrente = p.Database;
    s.AutoreCorrente = p.Autore;
    if (p.DirDestinazioneAsp.trimmed().isEmpty())
        throw UsageError(
            QStringLiteral("il progetto %1 non ha la cartella di destinazione (project set --dest)")
                .arg(p.Nomeprogetto));

    // The options recorded by the project's last run, as a main window opened on it shows
    // them; those given here change them.
    site::RunOptions options = site::RunOptions::forProject(s.myStruct);
    const QString log = site::settingsLogPath(ctx.app.folder, p.ID);
    if (QFileInfo::exists(log))
        options = site::recordedOptions(core::readTextLines(log), options);
    if (open)
        options.check7 = 1;
    if (aruba || local)
        options.check11 = aruba ? 1 : 0;

    gen::Site site = gen::loadSite(ctx.repo, s.myStruct, ctx.app.settings, options);
    if (site.selected.ok() && !site.selected.get().isEmpty()) {
        site.options.aruba = aruba || local ? aruba : site::askAruba(ctx.ui);
        s.FlagAruba = site.options.aruba;
    }
    const site::RunResult r = site::MnuNuovoGenera(ctx.app.folder, site, ctx.ui);
    return r.ok() ? 0 : 1;
}

const CommandRegistrar
    reg({QStringLiteral("generate"),
         QStringLiteral("generate PROGETTO [--aruba | --no-aruba] [--open]"),
         QStringLiteral("genera il sito ASP a piu pagine delle tabelle selezionate"), true,
         runGenerate});

} // namespace
} // namespace zolvent::cli
