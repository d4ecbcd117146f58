#include "program_setup.h"

#include "core/resources.h"
#include "core/site_secrets.h"
#include "core/text_file.h"
#include "repository/repository.h"

#include <QDir>
#include <QFile>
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

} // namespace

FolderSetup prepareProgramFolder(core::Application& app) {
    FolderSetup done;
    const core::ProgramFolder& folder = app.folder;
    if (!QDir().mkpath(folder.root()))
        throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(folder.root()));
    for (const char16_t* dir : core::kFolders) {
        const QString path = folder.path(QStringView(dir));
        if (!QDir().mkpath(path))
            throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(path));
    }

    const QString repository = folder.repositoryFile();
    if (!QFileInfo::exists(repository)) {
        repo::Repository::create(repository);
        done.repositoryCreated = true;
    }

    // Every program folder gets its own random cipher key and initial password for the sites;
    // settings already there are kept, shipped (shared) secrets are replaced.
    done.settingsCreated = !core::Settings::fileExists(folder);
    const core::SecretsRenewal secrets = core::renewSiteSecrets(app.settings, folder);
    done.secretsRenewed = secrets.renewed;
    done.initialPassword = secrets.initialPassword;
    done.settingsBackup = secrets.backup;

    const core::ProgramFolder installation(core::ProgramFolder::executableFolder());
    done.installation = installation.root();
    for (const char16_t* picture : core::kPictures) {
        const QString rel = QStringLiteral("Picture/") + QString::fromUtf16(picture);
        if (!copyResource(installation, folder, rel))
            done.missing << rel;
    }
    for (const char16_t* doc : core::kDocuments) {
        const QString rel = QString::fromUtf16(doc);
        if (!copyResource(installation, folder, rel))
            done.missing << rel;
    }
    return done;
}

} // namespace zolvent::cli
