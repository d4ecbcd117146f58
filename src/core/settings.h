#pragma once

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

    static Settings defaults();
    static Settings load(const ProgramFolder& folder);
    void save(const ProgramFolder& folder) const;
};

} // namespace zolvent::core
