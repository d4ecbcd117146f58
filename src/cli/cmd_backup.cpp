// zolvent backup: the self-backup of the repository, the settings and the LOG folder.

#include "command.h"

#include "core/error.h"
#include "util/utilities.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace zolvent::cli {

namespace {

// The repository must be there and be a database: a backup without it copies nothing worth
// keeping and would only look like one.
void checkRepository(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw core::IoError(
            QStringLiteral("il database dei progetti %1 non esiste: nessun backup fatto")
                .arg(path));
    if (!info.isFile())
        throw core::IoError(
            QStringLiteral("il database dei progetti %1 non è un file: nessun backup fatto")
                .arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw core::IoError(
            QStringLiteral(
                "il database dei progetti %1 non si può leggere (%2): nessun backup fatto")
                .arg(path, f.errorString()));
    if (f.read(16) != QByteArray("SQLite format 3", 16))
        throw core::IoError(QStringLiteral("il database dei progetti %1 è danneggiato o non è un "
                                           "database: nessun backup fatto")
                                .arg(path));
}

int runBackup(CommandContext& ctx) {
    Args args(ctx.args);
    if (!args.positional().isEmpty())
        throw UsageError(QStringLiteral("backup non accetta argomenti"));
    checkRepository(ctx.app.folder.repositoryFile());
    const QDateTime now = QDateTime::currentDateTime();
    const QString target = util::cartellaBackup(ctx.app, now);
    // Asked for by name, the copy does not wait for the marker ScriviFaiBackup.TXT.
    bool made = false;
    try {
        made = util::FaiBackup(ctx.app, true, now);
    } catch (const core::Error& e) {
        if (QFileInfo::exists(target))
            throw;
        throw core::IoError(e.message() + QStringLiteral(": nessun backup fatto"));
    }
    if (made)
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
