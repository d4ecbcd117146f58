// zolvent init: lays out a program folder.

#include "command.h"

#include "core/resources.h"
#include "core/site_secrets.h"
#include "core/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace zolvent::cli {

namespace {

// Copies a resource from the installation (the executable's program folder) when the
// target lacks it. Returns false when the installation lacks it too.
bool copyResource(const core::ProgramFolder& from, const core::ProgramFolder& to,
                  const QString& relative) {
    const QString target = to.path(relative);
    if (QFileInfo::exists(target))
        return true;
    const QString source = from.path(relative);
    if (!QFileInfo(source).isFile())
        return false;
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    core::copyFileAtomic(source, target);
    return true;
}

int runInit(CommandContext& ctx) {
    Args args(ctx.args);
    if (!args.positional().isEmpty())
        throw UsageError(QStringLiteral("init non accetta argomenti"));
    const core::ProgramFolder& folder = ctx.app.folder;
    if (!QDir().mkpath(folder.root()))
        throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(folder.root()));
    for (const char16_t* dir : core::kFolders) {
        const QString path = folder.path(QStringView(dir));
        if (!QDir().mkpath(path))
            throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(path));
    }

    const QString repository = folder.repositoryFile();
    if (QFileInfo::exists(repository)) {
        note(ctx,
             QStringLiteral("Il repository %1 esiste già: non viene sostituito").arg(repository));
    } else {
        repo::Repository::create(repository);
        note(ctx, QStringLiteral("Creato il repository %1").arg(repository));
    }

    // Every program folder gets its own random cipher key and initial password for the sites;
    // settings already there are kept, shipped (shared) secrets are replaced.
    const bool hadSettings = core::Settings::fileExists(folder);
    const core::SecretsRenewal secrets = core::renewSiteSecrets(ctx.app.settings, folder);
    if (!hadSettings)
        note(ctx, QStringLiteral("Creato %1").arg(folder.settingsFile()));
    else if (secrets.renewed)
        note(ctx, QStringLiteral("Sostituite in %1 la chiave di cifratura e la password iniziale "
                                 "distribuite con il programma (il file precedente è in %2)")
                      .arg(folder.settingsFile(), secrets.backup));
    // The password is said once, even with --quiet: nobody could log in to a site without it.
    if (secrets.renewed)
        ctx.out << "Password iniziale dei siti generati: " << secrets.initialPassword
                << " (annotarla: non viene più mostrata; resta in Zolvent.ini)\n";

    const core::ProgramFolder installation(core::ProgramFolder::executableFolder());
    QStringList missing;
    for (const char16_t* picture : core::kPictures) {
        const QString rel = QStringLiteral("Picture/") + QString::fromUtf16(picture);
        if (!copyResource(installation, folder, rel))
            missing << rel;
    }
    for (const char16_t* doc : core::kDocuments) {
        const QString rel = QString::fromUtf16(doc);
        if (!copyResource(installation, folder, rel))
            missing << rel;
    }
    if (!missing.isEmpty())
        ctx.ui.message(QStringLiteral("Mancano nell'installazione (%1): %2")
                           .arg(installation.root(), missing.join(QStringLiteral(", "))),
                       core::Icon::Exclamation, QStringLiteral("Attenzione"));
    note(ctx, QStringLiteral("Cartella del programma pronta: %1").arg(folder.root()));
    return 0;
}

const CommandRegistrar
    reg({QStringLiteral("init"), QStringLiteral("init"),
         QStringLiteral("prepara la cartella del programma (repository, LOG, Picture, documenti)"),
         false, runInit});

} // namespace
} // namespace zolvent::cli
