// zolvent backup: the self-backup of the repository, the settings and the LOG folder.

#include "command.h"

#include "util/utilities.h"

#include <QDateTime>

namespace zolvent::cli {

namespace {

int runBackup(CommandContext& ctx) {
    Args args(ctx.args);
    if (!args.positional().isEmpty())
        throw UsageError(QStringLiteral("backup non accetta argomenti"));
    const QDateTime now = QDateTime::currentDateTime();
    const QString target = util::cartellaBackup(ctx.app, now);
    // Asked for by name, the copy does not wait for the marker ScriviFaiBackup.TXT.
    if (util::FaiBackup(ctx.app, true, now))
        ctx.out << "Backup effettuato in " << target << "\n";
    else
        ctx.out << "Backup di quest'ora già presente in " << target << "\n";
    return 0;
}

const CommandRegistrar
    reg({QStringLiteral("backup"), QStringLiteral("backup"),
         QStringLiteral("copia repository, Zolvent.ini e cartella LOG sotto la radice di backup "
                        "di Zolvent.ini (una copia per ora)"),
         false, runBackup});

} // namespace
} // namespace zolvent::cli
