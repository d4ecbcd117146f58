#pragma once

#include "core/application.h"
#include "core/ui.h"
#include "repository/repository.h"

namespace zolvent::app {

// What the windows and their commands work on: the running program, its repository and the
// user interface. Passed by reference; the windows never reach them through globals.
struct Context {
    core::Application& app;
    repo::Repository& repo;
    core::Ui& ui;
};

} // namespace zolvent::app
