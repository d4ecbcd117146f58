#pragma once

#include "context.h"
#include "models.h"
#include "widgets.h"

#include <QAction>
#include <QDataWidgetMapper>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <functional>

namespace zolvent::app {

class ProjectCommands;

// The project window "Nuovo Progetto": the Progetti rows one at a time in the fields
// Text1-Text9, the navigation bar, the menus. The window holds the widgets and the bound
// row; what the menus and buttons do lives in ProjectCommands.
class ProjectWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the main window modally over the project window; replaceable for tests.
    using MainWindowOpener = std::function<void(Context&, QWidget* parent)>;

    ProjectWindow(core::Application& app, repo::Repository& repo, core::Ui& ui,
                  QWidget* parent = nullptr);
    ~ProjectWindow() override;

    void setMainWindowOpener(MainWindowOpener opener) { opener_ = std::move(opener); }
    const MainWindowOpener& mainWindowOpener() const { return opener_; }

    Context& context() { return ctx_; }
    ProjectCommands& commands() { return *commands_; }
    ProgettiModel& model() { return model_; }

    // Field n (1 to 9) of the form.
    DoubleClickLineEdit* text(int n) const { return texts_.at(static_cast<size_t>(n - 1)); }
    QString fieldText(int n) const { return text(n)->text(); }

    // The shown row (-1 with no rows) and moving to another one (the fields follow).
    int currentRow() const { return mapper_->currentIndex(); }
    void showRow(int row);
    // True when a field differs from the shown row.
    bool isDirty() const;
    // True when the shown row holds something not saved: an edited field or a new row.
    bool hasUnsaved() const { return pendingNew || isDirty(); }
    // Puts the fields into the shown row and writes it to the repository. Raises on failure;
    // the fields keep what the user typed. When another program changed the row since it was
    // read, asks whether to overwrite it; false when the user keeps the other version (the
    // fields then show it).
    bool saveRow();
    // Before leaving the shown row (moving, closing, a new row): with something unsaved asks
    // "Salvare le modifiche?" and saves or drops it; false when the user stays (Annulla, or
    // keeps another program's version). Raises when the save fails.
    bool confirmLeavingRow();

    // lblStatus after a move: the empty-table text or the position.
    void updateStatus();
    QString status() const { return lblStatus_->text(); }
    // Label2 and mnuSeleziona together.
    void setSelectable(bool on);
    bool isSelectable() const;

    // Flags of "New Progetto": the row must be saved before moving; a project without
    // tables may be opened.
    bool pendingNew = false;
    bool newProject = false;
    // Set while the window closes: leaving a field then asks nothing more.
    bool closing = false;

    // MyStruct from the fields.
    void SettaVariabili();

public Q_SLOTS:
    // Esc, the title bar's close button, Alt+F4 and "Esci": nothing unsaved is lost silently.
    void reject() override;

protected:
    // Esc in a field closes the window as everywhere else (the field binding would take it to
    // undo the field's edit, silently).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void loadRows();
    // Drops the unsaved changes of the shown row (a new row goes).
    void dropChanges();

    Context ctx_;
    ProgettiModel model_;
    QDataWidgetMapper* mapper_ = nullptr;
    std::array<DoubleClickLineEdit*, 9> texts_{};
    QLabel* lblStatus_ = nullptr;
    ClickableLabel* label2_ = nullptr;
    QAction* mnuSeleziona_ = nullptr;
    ProjectCommands* commands_ = nullptr;
    MainWindowOpener opener_;
    QPixmap background_;
};

} // namespace zolvent::app
