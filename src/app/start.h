#pragma once

#include "context.h"

#include <QString>

#include <functional>

namespace zolvent::app {

// The steps of start-up before the project window: open the repository, then the
// self-backup when it is enabled. Each failing step is reported as "Procedura MAIN - "
// with its description and the next one runs. When another running program uses the
// repository, the user is told so.
void avvio(Context& ctx);

// Before start-up, on a program folder without its repository: offers to prepare the folder
// as `zolvent init` does (`prepara` does it and returns what to tell the user, raising when
// it fails). Declined or failed, the user is told the command that prepares it. False when
// the windows cannot open: without a repository nothing in them could be saved.
bool preparaCartella(Context& ctx, const std::function<QString()>& prepara);

// After start-up: false, with what to do, when the repository could not be opened.
bool repositoryPronto(Context& ctx);

// The command that prepares the program folder, as a shell takes it.
QString comandoInit(const QString& folder);

} // namespace zolvent::app
