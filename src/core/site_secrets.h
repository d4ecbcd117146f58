#pragma once

// The secrets of the generated sites in Zolvent.ini: the cipher key and the initial password.
// Every program folder gets its own random ones: `init`, or the first start without a
// Zolvent.ini, writes them. The values shipped with earlier versions (the same in every
// installation) are replaced only when the user says so, the old file kept as Zolvent.ini.bak.

#include "settings.h"

#include <QString>

namespace zolvent::core {

class ProgramFolder;

// A random cipher key (24 characters: letters, digits, punctuation safe in an INI value
// and a VBScript string) and a random initial password (12 letters and digits, no look-alikes).
QString randomCryptoKey();
QString randomInitialPassword();

// True when the settings hold the shipped (shared) key or password, or none.
bool hasSharedSiteSecrets(const Settings& settings);

// What renewSiteSecrets did.
struct SecretsRenewal {
    bool renewed = false;    // new values were written
    bool firstRun = false;   // there was no Zolvent.ini yet
    QString initialPassword; // the new initial password, to show once
    QString backup;          // where the previous file was kept ("" on the first run)
    // The message for the user ("" when nothing was renewed).
    QString message() const;
};

// Replaces the shared or missing key and password of `settings` with random ones and saves
// Zolvent.ini in `folder` (its other settings kept), the previous file first copied to
// Zolvent.ini.bak; with no file yet, a new one is made (never over one that appeared
// meanwhile). Throws core::IoError when it cannot save; `settings` is then left unchanged.
SecretsRenewal renewSiteSecrets(Settings& settings, const ProgramFolder& folder);

class Ui;
// At the program's start: with no Zolvent.ini, renewSiteSecrets; with one holding the shared
// secrets, renewSiteSecrets only when the user answers Yes (the default is No). The message is
// shown through `ui`; a failure to save is reported as a step of "Procedura MAIN - ".
void renewSiteSecretsAtStart(Settings& settings, const ProgramFolder& folder, Ui& ui);

} // namespace zolvent::core
