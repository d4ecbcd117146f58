/*
 * Keeps the program folder and its SQLite repository in order: folder and document helpers,
 * compaction of the repository (ResetContatore), hourly self-backups (FaiBackup, built on
 * CopiaRepository, copyTree and CopiaFile) and removal of what killed runs left behind
 * (RimuoviAvanzi). Every copy is first made whole under a spare name (temp.mdb, "<name>.part") and
 * then takes its real name in one rename, so an interrupted run leaves only those spare names,
 * which RimuoviAvanzi later deletes. Compaction and clean-up both check the lock file from
 * lockFilePath first and do nothing while another live program holds the repository.
 * ResetContatore closes the Repository connection for the whole copy-and-replace and reopens it
 * afterwards, on failure too.
 */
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

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zolvent::util {

using core::Icon;

// The existing-folder check comes first, so a folder already there is reported as existing and
// never as created.
bool CreaDirectory(core::Ui& ui, const QString& path) {
    if (QFileInfo(path).isDir()) {
        ui.message(QStringLiteral("Directory ") + path + QStringLiteral(" esiste gia! "),
                   Icon::Information, QStringLiteral("OK"));
        return true;
    }
    // A blank path is refused before mkpath; the isDir test after mkpath counts success only when
    // a folder really stands at the path.
    if (path.trimmed().isEmpty() || !QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        // Anything already at the path here is not a folder (a file, say), which gets its own
        // reason.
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
    // An empty path, a folder or a missing path all fall through to the message; only a regular
    // file is opened.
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
    // The pattern always gives 16 characters for a four-digit year; 01/02/2023 09:05 becomes
    // "010220230905" once '/', ' ' and ':' are stripped.
    QString text = when.toString(QStringLiteral("dd/MM/yyyy HH:mm")).left(16);
    text.remove(u'/').remove(u' ').remove(u':');
    return text;
}

namespace {

// Prefix of every error message ResetContatore shows.
const QString kResetLabel = QStringLiteral(
    "Procedura ResetContatore (Compatta database) Ricorda che deve essere sempre CHIUSO - ");

// Makes the data of a new file durable before it is renamed over the repository.
void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        throw core::IoError(QStringLiteral("Impossibile aprire %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const int rc = ::fsync(fd);
    // errno is saved before close, which may overwrite it.
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw core::IoError(QStringLiteral("Impossibile scrivere %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

// Writes a compacted copy of the SQLite file `from` to `to` (which must not exist).
void compactInto(const QString& from, const QString& to) {
    // Qt registers connections by name; a fresh UUID keeps this one from clashing with any other
    // connection.
    const QString name =
        QStringLiteral("zolvent-compact-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(from);
        // Waits up to 5000 ms for another writer's lock instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // VACUUM INTO writes a compacted copy to the bound file and leaves `from` unchanged;
            // SQLite refuses a target that already holds data.
            if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) {
                why = q.lastError().text();
            } else {
                q.addBindValue(to);
                if (!q.exec())
                    why = q.lastError().text();
            }
            // The statement is finished before the connection closes, so no statement remains open
            // on it.
            q.finish();
            db.close();
        }
    }
    // Runs after the block, once db and q are destroyed, so no handle to the connection is still
    // alive when it is removed.
    QSqlDatabase::removeDatabase(name);
    if (!why.isEmpty())
        throw core::IoError(QStringLiteral("Compattazione di %1 non riuscita: %2").arg(from, why));
}

} // namespace

bool ResetContatore(core::Application& app, repo::Repository& repo, core::Ui& ui, bool report,
                    const QDateTime& now) {
    const core::ProgramFolder& folder = app.folder;
    // Refused before anything is closed or copied, so a refusal leaves the connection as it was.
    if (RepositoryLock::heldByOtherProcess(lockFilePath(folder))) {
        ui.message(QStringLiteral("Database aperto. Chiuderlo e riprovare a compattare"),
                   Icon::Critical, QStringLiteral("KO Conpattazione MDB"));
        return false;
    }
    // temp.mdb sits in the repository's own folder, keeping the final rename within one file
    // system.
    const QString database = repo.isOpen() ? repo.path() : folder.repositoryFile();
    const QString databaseDir = QFileInfo(database).absolutePath();
    const QString temp = core::joinPath(databaseDir, u"temp.mdb");
    const QString stamp = stampCompattazione(now);
    const QString backupDir = folder.path(u"Database/Backup");
    // With stamp "120520241430" the copy is Database/Backup/Zolvent120520241430.MDB; a second
    // compaction in the same minute renames its copy over the first.
    const QString backup = core::joinPath(
        backupDir, QString(QStringLiteral("Zolvent") + stamp + QStringLiteral(".MDB")));

    // No connection of this program holds the file while it is copied and replaced; `compacted`
    // turns true only after the final rename.
    repo.close();
    bool compacted = false;
    try {
        if (!QFileInfo(database).isFile())
            throw core::IoError(QStringLiteral("Il database %1 non esiste").arg(database));
        if (!QDir().mkpath(backupDir))
            throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(backupDir));
        // The copy is made whole under another name, then takes its place in one rename: a
        // kill leaves the repository and a complete copy, never a half one in its name.
        const QString part = backup + QStringLiteral(".part");
        // A .part left by a killed run is removed first, because QFile::copy does not overwrite an
        // existing file.
        if (QFileInfo::exists(part) && !QFile::remove(part))
            throw core::IoError(QStringLiteral("Impossibile cancellare %1").arg(part));
        QFile source(database);
        if (!source.copy(part))
            throw core::IoError(QStringLiteral("Impossibile copiare %1 in %2: %3")
                                    .arg(database, part, source.errorString()));
        // A short copy is deleted rather than renamed into a backup name.
        if (QFileInfo(part).size() != QFileInfo(database).size()) {
            QFile::remove(part);
            throw core::IoError(QStringLiteral("Copia incompleta di %1 in %2").arg(database, part));
        }
        // The data is flushed before the rename, so the rename cannot outlive data that never
        // reached the disk.
        syncFile(part);
        if (std::rename(QFile::encodeName(part).constData(),
                        QFile::encodeName(backup).constData()) != 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(part);
            throw core::IoError(
                QStringLiteral("Impossibile copiare %1 in %2: %3").arg(database, backup, why));
        }

        // Cleared because VACUUM INTO refuses a target that already holds data.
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
            // Whatever failed, the half-made temp.mdb goes and the error passes to the outer
            // catch; the repository is untouched because the rename is the last step.
            QFile::remove(temp);
            throw;
        }
        compacted = true;
    } catch (const std::exception& e) {
        ui.message(kResetLabel + core::describe(e), Icon::Critical, QStringLiteral("Errore"));
    }

    // Reached after success and after a reported failure alike; if reopening fails the result is
    // false, even after a compaction.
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

// Month and day carry no leading zero: 2 November 2024 at 07:15 gives "2024112_07".
QString stampBackup(const QDateTime& when) {
    const QDate d = when.date();
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day()) +
           u'_' + when.toString(QStringLiteral("HH"));
}

// With backup root "/b" and program folder "/x/Prog" at that moment the folder is
// "/b/Prog/2024112_07"; an empty root falls back to the default settings.
QString cartellaBackup(const core::Application& app, const QDateTime& when) {
    QString root = app.settings.backupRoot;
    if (root.isEmpty())
        root = core::Settings::defaults().backupRoot;
    const QString name = QFileInfo(app.folder.root()).fileName().left(100);
    return QDir::cleanPath(root + u'/' + name + u'/' + stampBackup(when));
}

// A missing source is skipped silently; the whole-or-nothing replacement of the target is
// copyFileAtomic's.
void CopiaFile(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile())
        return;
    core::copyFileAtomic(source, target);
}

namespace {

void makeFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(path));
}

// Copies a folder's files, sub-folders included, keeping their relative paths.
void copyTree(const QString& from, const QString& to) {
    // A missing source folder copies nothing and creates no target.
    if (!QFileInfo(from).isDir())
        return;
    makeFolder(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Hidden files are included; the list is sorted so files are copied in a fixed order.
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    const QDir base(from);
    for (const QString& file : files) {
        // A writer's temporary file is no part of the copy.
        if (QFileInfo(file).fileName().endsWith(QString::fromUtf16(core::kTemporarySuffix)))
            continue;
        // The path relative to `from` is kept, and each target's parent folder is made before the
        // copy.
        const QString target = to + u'/' + base.relativeFilePath(file);
        makeFolder(QFileInfo(target).absolutePath());
        CopiaFile(file, target);
    }
}

QString sqliteError(sqlite3* db, int rc) {
    // When opening failed before a handle existed, db is null and the message comes from the
    // result code instead.
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

} // namespace

void CopiaRepository(const QString& database, const QString& target) {
    // Deletes any partial target, then always throws, so code after a call to it does not run.
    const auto failed = [&](const QString& why) {
        QFile::remove(target);
        throw core::IoError(
            QStringLiteral("Impossibile copiare %1 in %2: %3").arg(database, target, why));
    };
    if (QFileInfo::exists(target) && !QFile::remove(target))
        failed(QStringLiteral("il file di destinazione esiste e non si può cancellare"));
    // Opened for writing, so that a journal left by a program that was killed is rolled back
    // before the copy reads the pages: the copy is the repository as its last commit left it.
    sqlite3* from = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(database).constData(), &from, SQLITE_OPEN_READWRITE,
                             nullptr);
    if (rc != SQLITE_OK) {
        const QString why = sqliteError(from, rc);
        sqlite3_close(from);
        failed(why);
    }
    // Lets reads of the source wait up to 5 s for another program's lock.
    sqlite3_busy_timeout(from, 5000);
    sqlite3* to = nullptr;
    rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &to,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString why;
    if (rc != SQLITE_OK) {
        why = sqliteError(to, rc);
    } else if (sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main"); !b) {
        // sqlite3_backup_init reports its error on the destination handle.
        why = sqliteError(to, sqlite3_errcode(to));
    } else {
        // Another program writing meanwhile makes the step wait; after 30 s the copy fails.
        for (int attempt = 0;; ++attempt) {
            // -1 copies every page in one step; BUSY or LOCKED is retried every 100 ms up to 300
            // times, about 30 s.
            rc = sqlite3_backup_step(b, -1);
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || attempt >= 300)
                break;
            sqlite3_sleep(100);
        }
        // finish is called on every path to free the backup object; an error from the step wins
        // over one from finish.
        const int finish = sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            why = QString::fromUtf8(sqlite3_errstr(rc));
        else if (finish != SQLITE_OK)
            why = sqliteError(to, finish);
    }
    // A failed close of the copy counts as a failure only when nothing failed before it.
    if (sqlite3_close(to) != SQLITE_OK && why.isEmpty())
        why = QStringLiteral("chiusura della copia non riuscita");
    sqlite3_close(from);
    if (!why.isEmpty())
        failed(why);
}

bool FaiBackup(core::Application& app, bool withoutMarker, const QDateTime& now) {
    const core::ProgramFolder& folder = app.folder;
    // Without the marker and without `withoutMarker`, nothing is copied.
    if (!withoutMarker && !folder.exists(u"ScriviFaiBackup.TXT"))
        return false;
    const QString target = cartellaBackup(app, now);
    // The parent folder is made first, so "<stamp>.part" and the target are siblings and the
    // rename stays within one folder.
    makeFolder(QFileInfo(target).absolutePath());
    const QString logFile = folder.path(u"LogFaiBackup.txt");
    // The existing folder means this hour's copy exists; the old note is removed and false
    // returned, so this call leaves no "Backup effettuato".
    if (QFileInfo::exists(target)) {
        // A copy was made within this hour already (a folder of that name is always whole:
        // the copy is made under another name and takes it only when complete).
        if (QFileInfo::exists(logFile) && !QFile::remove(logFile))
            throw core::IoError(QStringLiteral("Impossibile cancellare %1").arg(logFile));
        return false;
    }
    // The copy is made in "<stamp>.part" and renamed when every file was copied; a failed
    // or killed attempt leaves no folder that a later backup would take for a copy.
    const QString part = target + QStringLiteral(".part");
    const auto removePart = [&] {
        if (QFileInfo::exists(part))
            QDir(part).removeRecursively();
    };
    // A .part left by a killed attempt is cleared before a new one starts.
    removePart();
    try {
        makeFolder(part + QStringLiteral("/Database"));
        // A missing repository file is skipped, though the Database folder is still made.
        if (QFileInfo(folder.repositoryFile()).isFile())
            CopiaRepository(folder.repositoryFile(),
                            part + QStringLiteral("/Database/") +
                                QFileInfo(folder.repositoryFile()).fileName());
        CopiaFile(folder.settingsFile(), part + u'/' + QFileInfo(folder.settingsFile()).fileName());
        copyTree(folder.logDir(), part + u'/' + QFileInfo(folder.logDir()).fileName());
        if (std::rename(QFile::encodeName(part).constData(),
                        QFile::encodeName(target).constData()) != 0)
            throw core::IoError(
                QStringLiteral("Impossibile rinominare %1 in %2: %3")
                    .arg(part, target, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        removePart();
        throw;
    }
    // The flag is set before the note is written, so a failed note still leaves the copy and the
    // flag in place, and its error says so.
    app.state.FlagBackupFatto = true;
    try {
        core::TextFile().line(u"Backup effettuato").save(logFile);
    } catch (const core::IoError& e) {
        throw core::IoError(
            QStringLiteral("copia fatta in %1, ma non annotata: %2").arg(target, e.message()));
    }
    return true;
}

QStringList RimuoviAvanzi(const core::ProgramFolder& folder, repo::Repository& repo,
                          const QDateTime& avvio) {
    QStringList removed;
    // Another live program may be writing these files, so nothing is removed.
    if (RepositoryLock::heldByOtherProcess(lockFilePath(folder)))
        return removed;
    const auto remove = [&](const QString& file) {
        const QFileInfo info(file);
        // Only files older than `avvio` go, never ones this run created; a file that cannot be
        // removed is skipped and not listed.
        if (info.isFile() && info.lastModified() < avvio && QFile::remove(file))
            removed << file;
    };
    const QString databaseDir =
        QFileInfo(repo.isOpen() ? repo.path() : folder.repositoryFile()).absolutePath();
    // temp.mdb of a compaction together with the SQLite side files that may sit beside it.
    for (const char16_t* name :
         {u"temp.mdb", u"temp.mdb-journal", u"temp.mdb-wal", u"temp.mdb-shm"})
        remove(core::joinPath(databaseDir, QStringView(name)));
    const QDir backups(folder.path(u"Database/Backup"));
    for (const QString& name :
         backups.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden))
        remove(backups.filePath(name));
    // The writers' temporary files in the program folder and its LOG folder.
    for (const auto& [dir, flags] : {std::pair{folder.root(), QDirIterator::NoIteratorFlags},
                                     std::pair{folder.logDir(), QDirIterator::Subdirectories}}) {
        QDirIterator it(dir, {QStringLiteral(".*.zolvent-tmp")}, QDir::Files | QDir::Hidden, flags);
        while (it.hasNext())
            remove(it.next());
    }
    // The projects' site folders are known only through an open repository.
    if (!repo.isOpen())
        return removed;
    QStringList sites;
    try {
        // Only projects whose DirDestinazioneAsp is an existing folder are scanned.
        for (const repo::Progetto& p : repo.progetti())
            if (!p.DirDestinazioneAsp.isEmpty() && QFileInfo(p.DirDestinazioneAsp).isDir())
                sites << QFileInfo(p.DirDestinazioneAsp).absoluteFilePath();
    } catch (const std::exception&) {
        return removed; // the command reports a repository that cannot be read
    }
    // Absolute paths are deduplicated, so a folder shared by several projects is scanned once.
    sites.removeDuplicates();
    for (const QString& site : sites) {
        QDirIterator it(site, {QStringLiteral(".*.zolvent-tmp")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            remove(it.next());
    }
    return removed;
}

} // namespace zolvent::util
