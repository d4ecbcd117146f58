#pragma once

#include "error.h"
#include "ui.h"

#include <QString>

#include <functional>
#include <utility>

namespace zolvent::core {

// The program's way of handling a failing step: a critical message titled "Errore" with the
// procedure's label ("Procedura MAIN - ") and the error's description, then the procedure
// goes on with its next step. Each procedure makes one Procedure and runs its steps through it.
class Procedure {
public:
    Procedure(Ui& ui, QString label, QString title = QStringLiteral("Errore"))
        : ui_(ui), label_(std::move(label)), title_(std::move(title)) {}

    // Extra text placed after the description (for example a CR LF and the file concerned).
    void setDetail(std::function<QString()> detail) { detail_ = std::move(detail); }

    // Runs one step; a thrown error is reported and swallowed. True when the step succeeded.
    template <class F> bool step(F&& f) {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const std::exception& e) {
            report(describe(e));
            return false;
        }
    }

    // Reports a failure described by the caller.
    void report(const QString& description) {
        ++failures_;
        QString text = label_ + description;
        if (detail_)
            text += detail_();
        ui_.message(text, Icon::Critical, title_);
    }

    int failures() const { return failures_; }
    Ui& ui() { return ui_; }

private:
    Ui& ui_;
    QString label_;
    QString title_;
    std::function<QString()> detail_;
    int failures_ = 0;
};

} // namespace zolvent::core
