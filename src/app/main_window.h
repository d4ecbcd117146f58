#pragma once

#include "context.h"
#include "generator/site/run.h"
#include "models.h"
#include "widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <array>

namespace zolvent::app {

class MainCommands;

// The main window "Generatore" on the current project: the tables and fields of its
// catalogue, the destination and author, the self-backup switch, the options the settings
// log keeps, and the menus of the generation and schema commands (in MainCommands).
class MainWindow : public QDialog {
    Q_OBJECT
public:
    MainWindow(core::Application& app, repo::Repository& repo, core::Ui& ui,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    Context& context() { return ctx_; }
    MainCommands& commands() { return *commands_; }
    TabelleModel& tables() { return tables_; }
    CampiModel& fields() { return fields_; }
    SourceRowsModel& sourceRows() { return rows_; }

    // The loading steps and the showing steps; both can run again to refresh the window
    // (after the catalogue is rebuilt).
    void load();
    void showSteps();
    // The table pick: fields, query text and source rows of the current table.
    void pickTable();
    // After the catalogue was rebuilt: the tables again from the first, then the pick.
    void reloadCatalogue();
    // Restores the options from LOG/LogoZolvent(<ID>).txt, when present.
    void restoreOptions();
    // The options as the settings log records them.
    site::RunOptions options() const;
    // The current row of the tables grid (-1 when none).
    int currentTableRow() const;
    void setCurrentTableRow(int row);

    // The controls the commands work on.
    QCheckBox* check(int n) const {
        return checks_.at(static_cast<size_t>(n));
    }                                                                          // Check1 to Check12
    QLineEdit* text(int n) const { return texts_.at(static_cast<size_t>(n)); } // Text1 to Text5
    QPushButton* command5() const { return command5_; }
    QLabel* label3() const { return label3_; }
    QCheckBox* metadataCheck() const { return chkMetadati_; }
    QAction* mnuElabora() const { return mnuElabora_; }
    QTabWidget* tabs() const { return SSTab1_; }
    QTableView* grid(int n) const { return n == 1 ? grid1_ : n == 2 ? grid2_ : grid3_; }
    QProgressBar* progressBar() const { return progress_; }
    QPlainTextEdit* queryText() const { return text6_; }

    // Set by the first table pick: tab 1 may not stay selected afterwards.
    bool keepFirstTab = false;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildMenus();
    QWidget* buildTab0();
    void buildHiddenFrames();
    void onTablesRowChanged();
    void onFieldsRowChanged();
    void onTabChanged(int index);
    void onCheck2Toggled(bool on);
    void onCheck5Toggled(bool on);
    void onCheck6Toggled(bool on);
    void onCheck9Toggled(bool on);
    void onCheck10Toggled(bool on);
    void onLoginTextLeft();

    Context ctx_;
    TabelleModel tables_;
    CampiModel fields_;
    SourceRowsModel rows_;
    MainCommands* commands_ = nullptr;
    QTabWidget* SSTab1_ = nullptr;
    QTableView* grid1_ = nullptr;
    QTableView* grid2_ = nullptr;
    QTableView* grid3_ = nullptr;
    QPlainTextEdit* text6_ = nullptr;
    std::array<QCheckBox*, 13> checks_{};
    std::array<QLineEdit*, 6> texts_{};
    QPushButton* command5_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QLabel* lblStatus2_ = nullptr;
    QLabel* elenco_ = nullptr;
    QLabel* label1_5_ = nullptr;
    QLabel* label3_ = nullptr;
    QCheckBox* chkMetadati_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label8_ = nullptr;
    QAction* mnuElabora_ = nullptr;
    QAction* mnuVersione_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* hiddenFrames_ = nullptr;
    QPixmap background_;
    int previousTab_ = 0;
    QTimer* pickTimer_ = nullptr;
};

} // namespace zolvent::app
