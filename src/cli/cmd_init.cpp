// zolvent init: lays out a program folder.

#include "command.h"

#include "program_setup.h"

namespace zolvent::cli {

namespace {

// Takes no arguments. prepareProgramFolder does all the work, and this function only reports the
// FolderSetup it returns.
int runInit(CommandContext& ctx) {
    Args args(ctx.args);
    if (!args.positional().isEmpty())
        throw UsageError(QStringLiteral("init non accetta argomenti"));
    const core::ProgramFolder& folder = ctx.app.folder;
    const FolderSetup done = prepareProgramFolder(ctx.app);
    const QString repository = folder.repositoryFile();
    // Either the repository was created, or an existing one was kept as it is; both cases are
    // reported.
    if (done.repositoryCreated)
        note(ctx, QStringLiteral("Creato il repository %1").arg(repository));
    else
        note(ctx,
             QStringLiteral("Il repository %1 esiste già: non viene sostituito").arg(repository));
    // Created settings take precedence in this else-if: a new file reports only its creation.
    // Settings that were neither created nor renewed get no line.
    if (done.settingsCreated)
        note(ctx, QStringLiteral("Creato %1").arg(folder.settingsFile()));
    else if (done.secretsRenewed)
        note(ctx, QStringLiteral("Sostituite in %1 la chiave di cifratura e la password iniziale "
                                 "distribuite con il programma (il file precedente è in %2)")
                      .arg(folder.settingsFile(), done.settingsBackup));
    // The password is said once, even with --quiet: nobody could log in to a site without it.
    if (done.secretsRenewed)
        ctx.out << "Password iniziale dei siti generati: " << done.initialPassword
                << " (annotarla: non viene più mostrata; resta in Zolvent.ini)\n";
    // Missing parts of the installation go through ui.message with a warning icon, not through
    // note. The names are joined with ", ".
    if (!done.missing.isEmpty())
        ctx.ui.message(QStringLiteral("Mancano nell'installazione (%1): %2")
                           .arg(done.installation, done.missing.join(QStringLiteral(", "))),
                       core::Icon::Exclamation, QStringLiteral("Attenzione"));
    // This line and the notes above are the messages the password comment says --quiet silences.
    // The password and the ui.message warning are not among them.
    note(ctx, QStringLiteral("Cartella del programma pronta: %1").arg(folder.root()));
    return 0;
}

const CommandRegistrar
    reg({QStringLiteral("init"), QStringLiteral("init"),
         QStringLiteral("prepara la cartella del programma (repository, LOG, Picture, documenti)"),
         false, runInit});

} // namespace
} // namespace zolvent::cli
