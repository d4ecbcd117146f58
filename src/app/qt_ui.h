#pragma once

#include "core/ui.h"

#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTranslator>
#include <QWidget>

#include <memory>

namespace zolvent::app {

// The windows' Ui: Qt message boxes, input boxes, file and folder dialogs, the wait cursor,
// a progress dialog and the desktop's own applications. Dialogs are owned by the active window.
class QtUi : public core::Ui {
public:
    QtUi();
    ~QtUi() override;

    void message(const QString& text, core::Icon icon, const QString& title) override;
    bool ask(const QString& text, core::Icon icon, const QString& title, bool defaultYes) override;
    std::optional<bool> askOrCancel(const QString& text, core::Icon icon, const QString& title,
                                    bool defaultYes) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override;
    // The filter is the program's "Description|*.a;*.b|..." (see qtFileFilters); the first
    // filter offering Access databases is the one selected. Names match in any case.
    std::optional<QString> chooseFile(const QString& title, const QString& filter,
                                      const QString& initial) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& initial) override;
    void setBusy(bool busy) override;
    void progress(int value, int maximum) override;
    void processEvents() override;
    void open(const QString& pathOrUrl) override;

private:
    QWidget* owner() const;

    int busyDepth_ = 0;
    QPointer<QProgressDialog> progress_;
};

// A Ui that shows progress on a bar of a window, visible only while the work runs, and
// passes everything else on.
class BarProgressUi : public core::Ui {
public:
    BarProgressUi(core::Ui& inner, QProgressBar* bar) : inner_(inner), bar_(bar) {}

    void message(const QString& t, core::Icon i, const QString& ti) override {
        inner_.message(t, i, ti);
    }
    bool ask(const QString& t, core::Icon i, const QString& ti, bool d) override {
        return inner_.ask(t, i, ti, d);
    }
    std::optional<bool> askOrCancel(const QString& t, core::Icon i, const QString& ti,
                                    bool d) override {
        return inner_.askOrCancel(t, i, ti, d);
    }
    std::optional<QString> input(const QString& p, const QString& t, const QString& i) override {
        return inner_.input(p, t, i);
    }
    std::optional<QString> chooseFile(const QString& t, const QString& f,
                                      const QString& i) override {
        return inner_.chooseFile(t, f, i);
    }
    std::optional<QString> chooseFolder(const QString& t, const QString& i) override {
        return inner_.chooseFolder(t, i);
    }
    void setBusy(bool b) override { inner_.setBusy(b); }
    void progress(int value, int maximum) override;
    void processEvents() override { inner_.processEvents(); }
    void open(const QString& p) override { inner_.open(p); }

private:
    core::Ui& inner_;
    QPointer<QProgressBar> bar_;
};

// The file dialog's filters from the program's filter text "Description|*.a;*.b|..." (a
// text without "|" is taken as Qt's own "Description (*.a *.b);;..."): one Qt filter per
// pair, "*.*" read as every file, and .accdb offered wherever .mdb is.
QStringList qtFileFilters(const QString& filter);

// Qt's own dialogs (file and folder choosers, input boxes, standard buttons) in Italian, from
// the translations of the Qt installation; nullptr when they are not installed.
QTranslator* installItalianTranslation();

// Message texts keep the program's CR LF line ends; on screen they become plain line breaks.
QString screenText(const QString& text);

} // namespace zolvent::app
