#pragma once

#include "core/application.h"
#include "core/ui.h"
#include "repository/repository.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zolvent::util {

// Creates a folder with its missing parents. An existing folder is reported
// (" esiste gia! ") and gives true; a new one is reported as created; a folder that cannot
// be made is reported with "CreaDirectory Errore: " and gives false.
bool CreaDirectory(core::Ui& ui, const QString& path);

// Opens a document with the desktop's application; a missing file is reported.
void ApriDocumento(core::Ui& ui, const QString& path);

// The repository lock file of a program folder.
QString lockFilePath(const core::ProgramFolder& folder);

// The stamp of a compaction copy: day, month, year, hour and minute run together
// (12/05/2024 14:30 gives "120520241430").
QString stampCompattazione(const QDateTime& when);

// Compaction of the repository: a backup copy Database/Backup/Zolvent<stamp>.MDB, then a
// compacted copy Database/temp.mdb that replaces the repository in one rename; the
// connection is closed meanwhile and reopened after. Refused while another running
// program holds the lock file. With `report` the backup copy is announced. Returns true
// when the repository was compacted; failures are reported through `ui` and leave the
// repository as it was, with the connection open again.
bool ResetContatore(core::Application& app, repo::Repository& repo, core::Ui& ui, bool report,
                    const QDateTime& now = QDateTime::currentDateTime());

// Leftovers of a program that was killed: Database/temp.mdb with its journal files and a
// half-made backup copy (Database/Backup/*.part) of a compaction, the hidden temporary files
// (".<name>.zolvent-tmp") of the file writer in the program folder, its LOG folder and the
// site folders of the projects. Those
// last modified before `avvio` (this program's start) are removed, unless another running
// program holds the repository and may be writing them now. Returns the files removed.
QStringList RimuoviAvanzi(const core::ProgramFolder& folder, repo::Repository& repo,
                          const QDateTime& avvio);

// The stamp of a self-backup: year, month and day without leading zeros, "_" and the
// two-digit hour (5 March 2024 at 09:40 gives "202435_09").
QString stampBackup(const QDateTime& when);

// The folder a self-backup made at `when` goes to: the backup root of the settings, the
// program folder's name (at most 100 characters) and the stamp.
QString cartellaBackup(const core::Application& app, const QDateTime& when);

// Self-backup: when the marker ScriviFaiBackup.TXT is in the program folder (or
// `withoutMarker`), copies the repository, Zolvent.ini and the LOG folder into
// cartellaBackup(), at most once per hour. The copy is made under "<stamp>.part" and takes
// its name only when every file was copied; then LogFaiBackup.txt says "Backup effettuato",
// FlagBackupFatto is set and the result is true. Any file or folder that cannot be copied
// raises core::IoError naming it, and the attempt's folder is removed.
bool FaiBackup(core::Application& app, bool withoutMarker = false,
               const QDateTime& now = QDateTime::currentDateTime());

// Copies a file over any file at the target when the source exists (a missing source is
// skipped); the target is replaced only by a whole copy, and a failure raises core::IoError.
void CopiaFile(const QString& source, const QString& target);

// Copies the SQLite repository `database` to the new file `target` through SQLite's backup
// interface: a consistent copy even while another program writes, with the journal a killed
// program left applied first. Raises core::IoError (and leaves no target) on failure.
void CopiaRepository(const QString& database, const QString& target);

} // namespace zolvent::util
