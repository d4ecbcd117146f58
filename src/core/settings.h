#pragma once

#include "file_io.h"

#include <QString>

namespace zolvent::core {

class ProgramFolder;

// Zolvent.ini in the program folder: the values that are configuration rather than
// project data. A missing file or key gives the default.
struct Settings {
    // Web server root under which the default site folders are proposed.
    QString webRoot;
    // Base address of the hosted site (https, ending with '/'), for the "Aruba ..." button.
    QString arubaBaseUrl = QStringLiteral("https://www.esempio.it/");
    // Cipher key and initial user of the generated sites.
    QString cryptoKey = QStringLiteral("Fagiolo1953?Zap");
    QString initialUser = QStringLiteral("admin");
    QString initialPassword = QStringLiteral("tavol589");
    // Root of the self-backup copies.
    QString backupRoot;
    // Limits of the reading of one Access file ([Lettore] TempoMassimo in seconds,
    // MemoriaMassima in megabytes); very large files get more in proportion.
    int readerSeconds = 10;
    int readerMegabytes = 512;

    static Settings defaults();
    // A missing file gives the defaults. A file that cannot be read to its end (a folder, no
    // permission, a failing disk), that is empty or cut short (no setting at all, a last line
    // without its line end) or that is no settings file (binary data, lines that are neither
    // "[section]" nor "name=value") raises IoError naming the file (and the line).
    static Settings load(const ProgramFolder& folder);
    // Whether Zolvent.ini is there; a file that cannot even be looked up raises IoError.
    static bool fileExists(const ProgramFolder& folder);
    // Replace::Never makes a new file only (IoError when one is there).
    void save(const ProgramFolder& folder, Replace replace = Replace::Always) const;
};

} // namespace zolvent::core
