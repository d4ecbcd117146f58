#pragma once

// What every writer of the multi-page site gets: the application (shared state, settings,
// program folder), the repository, the Ui for error messages, the destination and a sink.

#include "core/application.h"
#include "core/ui.h"
#include "generator/common/sink.h"
#include "repository/repository.h"

#include <QDate>
#include <QString>

namespace zolvent::site {

struct SiteContext {
    core::Application& app;
    repo::Repository& repo;
    core::Ui& ui;
    gen::Sink& sink; // files go here, by path relative to the destination
    QString dest;    // destination folder, without a trailing separator
    QDate today = QDate::currentDate();

    const core::AppState& state() const { return app.state; }
    const core::Settings& settings() const { return app.settings; }
};

// Every writer has this shape: it writes its file(s) through ctx.sink and reports its own
// failures through a core::Procedure with its own label (it never throws).
using Writer = void (*)(SiteContext& ctx);

} // namespace zolvent::site
