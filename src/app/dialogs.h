#pragma once

#include "core/application.h"
#include "core/ui.h"

#include <QString>

namespace zolvent::app {

// A folder under the web root of Zolvent.ini, for the defaults the program proposes
// (on the server they read C:\inetpub\wwwroot\<name>).
QString webFolder(const core::Settings& settings, const QString& name);

// The folder picker: preselects `preselect`, or the web root when it is empty. The chosen
// folder, or empty when the user cancels.
QString SfogliaCartella(core::Ui& ui, const core::Settings& settings, const QString& preselect,
                        const QString& title);

// The file-open dialog that remembers the last chosen file in `folder`/Dialog.ini: the
// dialog starts there, and a chosen file replaces the line. Empty when cancelled (Dialog.ini
// is then left as it was).
QString ScegliFile(core::Ui& ui, const QString& folder);

// Opens a database file with the desktop's application (the double click on the database
// fields of both windows), with the messages for an empty field and a missing file.
void ApriDatabase(core::Ui& ui, const QString& path);

} // namespace zolvent::app
