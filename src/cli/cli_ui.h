#pragma once

#include "core/ui.h"

#include <optional>

namespace zolvent::cli {

// The terminal's Ui. Messages are printed as "[<title>] <text>" (critical ones on stderr).
// Questions take the answer of --yes / --no when one was given, else ask on a terminal,
// else take the default button. Choosers are cancelled; inputs keep their initial value.
class CliUi : public core::Ui {
public:
    std::optional<bool> forcedAnswer;
    bool quiet = false;

    void message(const QString& text, core::Icon icon, const QString& title) override;
    bool ask(const QString& text, core::Icon icon, const QString& title, bool defaultYes) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override;
    std::optional<QString> chooseFile(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const QString&, const QString&) override {
        return std::nullopt;
    }
    void setBusy(bool) override {}
    void progress(int value, int maximum) override;
    void processEvents() override {}
    void open(const QString& pathOrUrl) override;

    int criticalCount() const { return criticals_; }

private:
    int criticals_ = 0;
    int lastPercent_ = -1;
};

} // namespace zolvent::cli
