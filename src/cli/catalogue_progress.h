#pragma once

#include "cli_ui.h"

#include <QString>

#include <functional>

namespace zolvent::cli {

// The terminal's progress line while a project's catalogue is rebuilt from its structure
// archive: the phase (tables, fields, keys and queries) with its total, counted in the
// archive when the rebuild starts. Fed by the rebuild's title hook.
class CatalogueProgress {
public:
    CatalogueProgress(CliUi& ui, QString archive) : ui_(ui), archive_(std::move(archive)) {}

    // The hook that receives the rebuild's titles.
    std::function<void(const QString&)> titolo() {
        return [this](const QString& t) { onTitle(t); };
    }

private:
    struct Totals {
        long long tables = 0, fields = 0, keysAndQueries = 0;
    };
    void onTitle(const QString& title);
    Totals count() const;

    CliUi& ui_;
    QString archive_;
    bool counted_ = false;
    Totals totals_;
};

} // namespace zolvent::cli
