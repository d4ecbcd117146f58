#include "utilities.h"

#include "repository_lock.h"

#include "core/error.h"
#include "core/text_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zolvent::util {

using core::Icon;

bool CreaDirectory(core::Ui& ui, const QString& path) {
    if (QFileInfo(path).isDir()) {
        ui.message(QStringLiteral("Directory ") + path + QStringLiteral(" esiste gia! "),
                   Icon::Information, QStringLiteral("OK"));
        return true;
    }
    if (path.trimmed().isEmpty() || !QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        const QString why = QFileInfo::exists(path)
                                ? QStringLiteral("%1 esiste ma non è una cartella").arg(path)
                                : QStringLiteral("impossibile creare la cartella %1").arg(path);
        ui.message(QStringLiteral("CreaDirectory Errore: ") + why, Icon::Critical,
                   QStringLiteral("Creazione KO"));
        return false;
    }
    ui.message(QStringLiteral("Directory ") + path +
                   QStringLiteral(" è stata creata con successo!! "),
               Icon::Information, QStringLiteral("OK"));
    return true;
}

void ApriDocumento(core::Ui& ui, const QString& path) {
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        ui.open(path);
        return;
    }
    ui.message(QStringLiteral("File non trovato:\r\n") + path, Icon::Exclamation, QString());
}

QString lockFilePath(const core::ProgramFolder& folder) {
    return folder.path(u"Database/Zolvent.ldb");
}

QString stampCompattazione(const QDateTime& when) {
    QString text = when.toString(QStringLiteral("dd/MM/yyyy HH:mm")).left(16);
    text.remove(u'/').remove(u' ').remove(u':');
    return text;
}

namespace {

const QString kResetLabel = QStringLiteral(
    "Procedura ResetContatore (Compatta database) Ricorda che deve essere sempre CHIUSO - ");

// Makes the data of a new file durable before it is renamed over the repository.
void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        throw core::IoError(QStringLiteral("Impossibile aprire %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw core::IoError(QStringLiteral("Impossibile scrivere %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

// Writes a compacted copy of the SQLite file `from` to `to` (which must not exist).
void compactInto(const QString& from, const QString& to) {
    const QString name =
        QStringLiteral("zolvent-compact-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(from);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) {
                why = q.lastError().text();
            } else {
                q.addBindValue(to);
                if (!q.exec())
                    why = q.lastError().text();
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!why.isEmpty())
        throw core::IoError(QStringLiteral("Compattazione di %1 non riuscita: %2").arg(from, why));
}

} // namespace

bool ResetContatore(core::Application& app, repo::Repository& repo, core::Ui& ui, bool report,
                    const QDateTime& now) {
    const core::ProgramFolder& folder = app.folder;
    if (RepositoryLock::heldByOtherProcess(lockFilePath(folder))) {
        ui.message(QStringLiteral("Database aperto. Chiuderlo e riprovare a compattare"),
                   Icon::Critical, QStringLiteral("KO Conpattazione MDB"));
        return false;
    }
    const QString database = repo.isOpen() ? repo.path() : folder.repositoryFile();
    const QString databaseDir = QFileInfo(database).absolutePath();
    const QString temp = core::joinPath(databaseDir, u"temp.mdb");
    const QString stamp = stampCompattazione(now);
    const QString backupDir = folder.path(u"Database/Backup");
    const QString backup = core::joinPath(
        backupDir, QString(QStringLiteral("Zolvent") + stamp + QStringLiteral(".MDB")));

    repo.close();
    bool compacted = false;
    try {
        if (!QFileInfo(database).isFile())
            throw core::IoError(QStringLiteral("Il database %1 non esiste").arg(database));
        if (!QDir().mkpath(backupDir))
            throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(backupDir));
        if (QFileInfo::exists(backup) && !QFile::remove(backup))
            throw core::IoError(QStringLiteral("Impossibile sostituire la copia %1").arg(backup));
        QFile source(database);
        if (!source.copy(backup))
            throw core::IoError(QStringLiteral("Impossibile copiare %1 in %2: %3")
                                    .arg(database, backup, source.errorString()));

        if (QFileInfo::exists(temp) && !QFile::remove(temp))
            throw core::IoError(QStringLiteral("Impossibile cancellare %1").arg(temp));
        try {
            compactInto(database, temp);
            syncFile(temp);
            // One rename replaces the repository: at every moment the file is whole.
            if (std::rename(QFile::encodeName(temp).constData(),
                            QFile::encodeName(database).constData()) != 0)
                throw core::IoError(
                    QStringLiteral("Impossibile sostituire %1 con %2: %3")
                        .arg(database, temp, QString::fromLocal8Bit(std::strerror(errno))));
        } catch (...) {
            QFile::remove(temp);
            throw;
        }
        compacted = true;
    } catch (const std::exception& e) {
        ui.message(kResetLabel + core::describe(e), Icon::Critical, QStringLiteral("Errore"));
    }

    try {
        repo.open(database);
    } catch (const std::exception& e) {
        ui.message(kResetLabel + core::describe(e), Icon::Critical, QStringLiteral("Errore"));
        return false;
    }
    if (compacted && report)
        ui.message(QStringLiteral("E stato creato una copia del database\r\n") + backup,
                   Icon::Information, QStringLiteral("OK"));
    return compacted;
}

QString stampBackup(const QDateTime& when) {
    const QDate d = when.date();
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day()) +
           u'_' + when.toString(QStringLiteral("HH"));
}

QString cartellaBackup(const core::Application& app, const QDateTime& when) {
    QString root = app.settings.backupRoot;
    if (root.isEmpty())
        root = core::Settings::defaults().backupRoot;
    const QString name = QFileInfo(app.folder.root()).fileName().left(100);
    return QDir::cleanPath(root + u'/' + name + u'/' + stampBackup(when));
}

void CopiaFile(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile())
        return;
    if (QFileInfo::exists(target))
        QFile::remove(target);
    QFile::copy(source, target);
}

namespace {

void makeFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(path));
}

// Copies a folder's files, sub-folders included, keeping their relative paths.
void copyTree(const QString& from, const QString& to) {
    if (!QFileInfo(from).isDir())
        return;
    makeFolder(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    const QDir base(from);
    for (const QString& file : files) {
        const QString target = to + u'/' + base.relativeFilePath(file);
        makeFolder(QFileInfo(target).absolutePath());
        CopiaFile(file, target);
    }
}

} // namespace

bool FaiBackup(core::Application& app, bool withoutMarker, const QDateTime& now) {
    const core::ProgramFolder& folder = app.folder;
    if (!withoutMarker && !folder.exists(u"ScriviFaiBackup.TXT"))
        return false;
    const QString target = cartellaBackup(app, now);
    makeFolder(QFileInfo(target).absolutePath());
    const QString logFile = folder.path(u"LogFaiBackup.txt");
    if (QFileInfo::exists(target)) {
        // A copy was made within this hour already.
        if (QFileInfo::exists(logFile))
            QFile::remove(logFile);
        return false;
    }
    core::TextFile().line(u"Backup effettuato").save(logFile);
    makeFolder(target);
    makeFolder(target + QStringLiteral("/Database"));
    CopiaFile(folder.repositoryFile(), target + QStringLiteral("/Database/") +
                                           QFileInfo(folder.repositoryFile()).fileName());
    CopiaFile(folder.settingsFile(), target + u'/' + QFileInfo(folder.settingsFile()).fileName());
    copyTree(folder.logDir(), target + u'/' + QFileInfo(folder.logDir()).fileName());
    app.state.FlagBackupFatto = true;
    return true;
}

} // namespace zolvent::util
