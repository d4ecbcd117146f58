#pragma once

#include "app_state.h"
#include "program_folder.h"
#include "settings.h"

namespace zolvent::core {

// The running program: its folder, its settings and the shared state every module sees.
// One object, passed by reference to whoever needs it (with the Repository and the Ui).
struct Application {
    explicit Application(const QString& home) : folder(home), settings(Settings::load(folder)) {}

    ProgramFolder folder;
    Settings settings;
    AppState state;
};

} // namespace zolvent::core
