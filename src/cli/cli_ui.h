#pragma once

#include "core/ui.h"

#include <optional>

namespace zolvent::cli {

// The terminal's Ui. Messages are printed as "[<title>] <text>" (a message without a title
// has no brackets); errors (critical messages) go to stderr, always as "[Errore] <text>".
// Questions take the answer of --yes / --no when one was given, else ask on a terminal, else
// take the default button. Choosers are cancelled; inputs keep their initial value. Progress
// is one line per phase on a terminal's stderr, "<phase>: <done> di <total>", rewritten in
// place with a count that never goes back, ended before the next message.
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
    // Starts a phase: the progress line shows its name, the steps done and `total` (when
    // above 0). Until the next phase, progress() counts the steps, unless `counted` says the
    // caller tells them with phaseDone().
    void phase(const QString& name, long long total, bool counted = false);
    // The steps done in the current phase, when the caller counts them itself.
    void phaseDone(long long done);
    // Ends the progress line, if one is shown.
    void endProgress();
    void processEvents() override {}
    void open(const QString& pathOrUrl) override;

private:
    void print(FILE* stream, const QString& text);

    bool lineOpen_ = false; // a progress line is on the terminal
    int lastValue_ = 0;     // the last value of the current phase
    long long steps_ = 0;   // steps of the current phase, wraps of the bar included
    long long shown_ = -1;  // the count on the line
    QString phase_;         // the phase on the line ("Avanzamento" when none was named)
    long long total_ = 0;   // its steps, 0 when unknown
    bool counted_ = false;  // the steps come from phaseDone(), not from progress()

    void showProgress();
};

// The word every error line of the command line starts with.
inline constexpr char kErrorPrefix[] = "[Errore] ";

} // namespace zolvent::cli
