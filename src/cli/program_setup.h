#pragma once

#include "core/application.h"

#include <QString>
#include <QStringList>

namespace zolvent::cli {

// What preparing a program folder did, for the command line to print and the windows to show.
struct FolderSetup {
    bool repositoryCreated = false; // false: an existing repository was kept
    bool settingsCreated = false;   // there was no Zolvent.ini
    bool secretsRenewed = false;    // new cipher key and initial password were written
    QString initialPassword;        // the new initial password (said once)
    QString settingsBackup;         // where the previous Zolvent.ini was kept ("" if none)
    QStringList missing;            // pictures and documents the installation lacks
    QString installation;           // the folder they are copied from
};

// Lays out a program folder (`zolvent init`, and the windows on a folder without its
// repository): the folders, an empty repository (an existing one is never replaced), the
// settings with random site secrets, the pictures and documents copied from the installation
// beside the executable. Raises core::IoError when a folder or a file cannot be made.
FolderSetup prepareProgramFolder(core::Application& app);

} // namespace zolvent::cli
