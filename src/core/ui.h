#pragma once

#include <QString>

#include <optional>

namespace zolvent::core {

enum class Icon { None, Critical, Question, Exclamation, Information };

// Every interaction with the user goes through this seam: the windows implement it with
// Qt dialogs, the command line with the terminal, the tests with a recording fake.
// Nothing below it shows a dialog or prompts by itself.
class Ui {
public:
    virtual ~Ui() = default;

    // A message box with an OK button.
    virtual void message(const QString& text, Icon icon, const QString& title) = 0;
    // A Yes/No question; true for Yes. `defaultYes` names the default button.
    virtual bool ask(const QString& text, Icon icon, const QString& title, bool defaultYes) = 0;
    // A Yes/No/Cancel question; nullopt for Cancel. Without a Cancel button of its own a Ui
    // answers as ask() does.
    virtual std::optional<bool> askOrCancel(const QString& text, Icon icon, const QString& title,
                                            bool defaultYes) {
        return ask(text, icon, title, defaultYes);
    }
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& initial) = 0;
    // File and folder choosers; nullopt when cancelled. A file filter is written
    // "Description|*.a;*.b|Description|*.c" (Access databases include .accdb).
    virtual std::optional<QString> chooseFile(const QString& title, const QString& filter,
                                              const QString& initial) = 0;
    virtual std::optional<QString> chooseFolder(const QString& title, const QString& initial) = 0;
    // Wait cursor on or off.
    virtual void setBusy(bool busy) = 0;
    // Progress of a long loop: value out of maximum (maximum 0 hides the bar).
    virtual void progress(int value, int maximum) = 0;
    // Lets the window handle pending events during a long loop.
    virtual void processEvents() = 0;
    // Opens a file, a folder or an address with the desktop's own application, not waiting.
    virtual void open(const QString& pathOrUrl) = 0;
};

// Wait cursor for the life of the guard.
class BusyGuard {
public:
    explicit BusyGuard(Ui& ui) : ui_(ui) { ui_.setBusy(true); }
    ~BusyGuard() { ui_.setBusy(false); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    Ui& ui_;
};

} // namespace zolvent::core
