// zolvent init: lays out a program folder.

#include "command.h"

#include "core/resources.h"
#include "core/text_file.h"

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
    if (!QFile::copy(source, target))
        throw core::IoError(QStringLiteral("Impossibile copiare %1 in %2").arg(source, target));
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
        ctx.out << "Il repository " << repository << " esiste già: non viene sostituito\n";
    } else {
        repo::Repository::create(repository);
        ctx.out << "Creato il repository " << repository << "\n";
    }

    if (!QFileInfo::exists(folder.settingsFile())) {
        ctx.app.settings.save(folder);
        ctx.out << "Creato " << folder.settingsFile() << "\n";
    }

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
        ctx.out << "Mancano nell'installazione (" << installation.root()
                << "): " << missing.join(QStringLiteral(", ")) << "\n";
    ctx.out << "Cartella del programma pronta: " << folder.root() << "\n";
    return 0;
}

const CommandRegistrar
    reg({QStringLiteral("init"), QStringLiteral("init"),
         QStringLiteral("prepara la cartella del programma (repository, LOG, Picture, documenti)"),
         false, runInit});

} // namespace
} // namespace zolvent::cli
