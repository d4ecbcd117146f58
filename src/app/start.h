#pragma once

#include "context.h"

namespace zolvent::app {

// The steps of start-up before the project window: open the repository, then the
// self-backup when it is enabled. Each failing step is reported as "Procedura MAIN - "
// with its description and the next one runs. When another running program uses the
// repository, the user is told so.
void avvio(Context& ctx);

} // namespace zolvent::app
