/*
 * Shows the Progetti rows one at a time in a fixed-size dialog. Nine line edits are bound to the
 * model through a QDataWidgetMapper with manual submit, and every menu entry, button and field
 * signal is connected to a ProjectCommands slot. On construction the rows are reloaded and the
 * project named in Log/FileAperto.txt is shown when it is found. Edits stay in the widgets until
 * saveRow submits and writes them. Any move or close first passes through confirmLeavingRow, which
 * saves, drops or keeps the edits. The fields are copied into the shared MyStruct on show and on
 * resize.
 */
#include "project_window.h"

#include "core/format.h"
#include "core/text_file.h"
#include "main_window.h"
#include "project_commands.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace zolvent::app {

namespace {

// One form row: the model column the edit is mapped to, the label text and the tooltip. An empty
// tooltip means none is set.
struct FieldSpec {
    int column;
    const char* label;
    const char* tooltip;
};

// Text1 to Text9: the bound column, the label and the tooltip.
const FieldSpec kFields[9] = {
    {ProgettiModel::ID, "ID Progetto", ""},
    {ProgettiModel::Nomeprogetto, "Nome Progetto", ""},
    {ProgettiModel::Database, "Nome Database", ""},
    {ProgettiModel::DirDBLocale, "Directory Database in esame (Sorgente)", ""},
    {ProgettiModel::ServerMaphPath, "Directory Database sul Inetpub\\wwwroot", ""},
    {ProgettiModel::DirDestinazioneAsp, "Directory di destinazione  scrittura file Asp", ""},
    {ProgettiModel::Autore, "Autore", ""},
    {ProgettiModel::GridNRow, "Griglia: Numero Righe massime da visualizzare nella pagina",
     "Da 20 righe  fino a 100"},
    {ProgettiModel::GridLarg, "Larghezza della Griglia in % ", ""},
};

// The default MainWindowOpener builds the main window with this window's context as its parent and
// runs it modally, so it returns only after the main window closes.
void defaultOpener(Context& ctx, QWidget* parent) {
    MainWindow main(ctx.app, ctx.repo, ctx.ui, parent);
    main.exec();
}

} // namespace

// The order matters: commands_ must exist before build() connects signals to it, and build() must
// create mapper_ and lblStatus_ before loadRows() uses them.
ProjectWindow::ProjectWindow(core::Application& app, repo::Repository& repo, core::Ui& ui,
                             QWidget* parent)
    : QDialog(parent), ctx_{app, repo, ui}, model_(repo, this), opener_(defaultOpener),
      background_(backgroundPicture(app.folder.root())) {
    setObjectName(QStringLiteral("Progetto"));
    setWindowTitle(QStringLiteral("Nuovo Progetto"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Every connect in build() takes commands_ as its receiver, so it is created first.
    commands_ = new ProjectCommands(*this);
    build();
    loadRows();
}

ProjectWindow::~ProjectWindow() = default;

void ProjectWindow::build() {
    auto* root = new QVBoxLayout(this);
    // SetFixedSize makes the dialog take the layout's size hint and keep it, which is why the
    // window cannot be resized.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Menus.
    auto* bar = new QMenuBar(this);
    root->setMenuBar(bar);
    mnuSeleziona_ = bar->addAction(QStringLiteral("&Seleziona Progetto Corrente"));
    mnuSeleziona_->setObjectName(QStringLiteral("mnuSeleziona"));
    QMenu* mnuRecord = bar->addMenu(QStringLiteral("&Record"));
    mnuRecord->setObjectName(QStringLiteral("mnuRecord"));
    // Adds a captioned action to the menu, gives it an object name so it can be found by name, and
    // connects its triggered signal to the given command slot.
    auto entry = [this](QMenu* menu, const char* name, const QString& caption,
                        void (ProjectCommands::*slot)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, commands_, slot);
        return a;
    };
    entry(mnuRecord, "mnuNew", QStringLiteral("&New Progetto"), &ProjectCommands::nuovoProgetto);
    entry(mnuRecord, "MnuCancella", QStringLiteral("&Cancella Progetto"),
          &ProjectCommands::cancellaProgetto);
    entry(mnuRecord, "mnuSalva", QStringLiteral("&Salva Modifiche"),
          &ProjectCommands::salvaModifiche);
    entry(mnuRecord, "mnuNewprogetto", QStringLiteral("&Genera nuovo Progetto"),
          &ProjectCommands::generaNuovoProgetto);
    entry(mnuRecord, "mnuScriviTabelleCampiQuery",
          QStringLiteral("&Visualizza log  su tabelle, campi e query del DataBase"),
          &ProjectCommands::visualizzaLog);
    QMenu* mnuUtility = bar->addMenu(QStringLiteral("&Utility"));
    mnuUtility->setObjectName(QStringLiteral("mnuUtility"));
    entry(mnuUtility, "mnuCompatta", QStringLiteral("&Compatta database"),
          &ProjectCommands::compattaDatabase);
    QAction* esci = bar->addAction(QStringLiteral("&Esci"));
    esci->setObjectName(QStringLiteral("mnuEsci"));
    QAction* help = bar->addAction(QStringLiteral("       &?"));
    help->setObjectName(QStringLiteral("mnuHElp"));
    connect(mnuSeleziona_, &QAction::triggered, commands_, &ProjectCommands::apriProgetto);
    connect(esci, &QAction::triggered, commands_, &ProjectCommands::esci);
    connect(help, &QAction::triggered, commands_, &ProjectCommands::aiuto);
    menuBarOnF10(this, bar);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, commands_, &ProjectCommands::aiuto);

    // Fields.
    auto* grid = new QGridLayout;
    // With ManualSubmit, typed text stays in the widgets and never reaches the model until saveRow
    // calls submit(). isDirty relies on this to compare the widgets against the model.
    mapper_ = new QDataWidgetMapper(this);
    mapper_->setModel(&model_);
    mapper_->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    // Field i+1 is named Text(i+1) and sits on grid row i. Text9 (index 8) is hidden but stays
    // mapped, so it is still loaded, saved and checked by isDirty.
    for (int i = 0; i < 9; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kFields[i].label), this);
        label->setObjectName(QStringLiteral("lblText%1").arg(i + 1));
        auto* edit = new DoubleClickLineEdit(this);
        edit->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        edit->setMinimumWidth(420);
        if (*kFields[i].tooltip)
            edit->setToolTip(QString::fromUtf8(kFields[i].tooltip));
        label->setBuddy(edit);
        texts_[static_cast<size_t>(i)] = edit;
        mapper_->addMapping(edit, kFields[i].column);
        // Installed after the binding's own filter, so it sees the keys first.
        edit->installEventFilter(this);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        if (i == 8) {
            label->hide();
            edit->hide();
        }
    }
    // Text1 shows the row's ID, which the user cannot edit.
    text(1)->setReadOnly(true);
    // Places a "..." button in column 2 of the given grid row. Rows 2 to 5 put the buttons beside
    // Text3 to Text6.
    auto button = [this, grid](const char* name, int row, void (ProjectCommands::*slot)()) {
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(32);
        grid->addWidget(b, row, 2);
        connect(b, &QPushButton::clicked, commands_, slot);
        return b;
    };
    // Tab walks the form from top to bottom, each "..." right after its field.
    QWidget* order[] = {text(1), text(2),
                        text(3), button("Command5", 2, &ProjectCommands::scegliDatabase),
                        text(4), button("Command2", 3, &ProjectCommands::scegliSorgente),
                        text(5), button("Command3", 4, &ProjectCommands::scegliServer),
                        text(6), button("Command4", 5, &ProjectCommands::scegliDestinazione),
                        text(7), text(8)};
    // Leaving Text6 after an edit, or pressing Enter in it, runs lasciaDestinazione.
    connect(text(6), &QLineEdit::editingFinished, commands_, &ProjectCommands::lasciaDestinazione);
    connect(text(4), &DoubleClickLineEdit::doubleClicked, commands_,
            &ProjectCommands::apriSorgente);
    root->addLayout(grid);

    // Navigation bar.
    auto* nav = new QHBoxLayout;
    // Adds a fixed-width navigation button to the bar, with its object name and its command slot.
    auto navButton = [this, nav](const char* name, const QString& caption,
                                 void (ProjectCommands::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(40);
        nav->addWidget(b);
        connect(b, &QPushButton::clicked, commands_, slot);
        return b;
    };
    QPushButton* first = navButton("cmdFirst", QStringLiteral("|<"), &ProjectCommands::cmdFirst);
    QPushButton* previous =
        navButton("cmdPrevious", QStringLiteral("<"), &ProjectCommands::cmdPrevious);
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setAlignment(Qt::AlignCenter);
    lblStatus_->setFrameShape(QFrame::Panel);
    lblStatus_->setAutoFillBackground(true);
    // With stretch factor 1, the status label takes all the width between the arrow buttons.
    nav->addWidget(lblStatus_, 1);
    QPushButton* next = navButton("cmdNext", QStringLiteral(">"), &ProjectCommands::cmdNext);
    QPushButton* last = navButton("cmdLast", QStringLiteral(">|"), &ProjectCommands::cmdLast);
    root->addLayout(nav);

    // The large label that opens the main window, and the empty-database button.
    auto* bottom = new QHBoxLayout;
    label2_ = new ClickableLabel(QStringLiteral("Seleziona Progetto corrente"), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    QFont big = label2_->font();
    // Doubles the inherited point size, so a 9-point font becomes 18.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    label2_->setFont(big);
    label2_->setCursor(Qt::PointingHandCursor);
    connect(label2_, &ClickableLabel::clicked, commands_, &ProjectCommands::apriProgetto);
    connect(label2_, &ClickableLabel::doubleClicked, commands_, &ProjectCommands::apriProgetto);
    bottom->addWidget(label2_, 1);
    auto* command6 = new QPushButton(QStringLiteral("Crea New MDB vuoto"), this);
    command6->setObjectName(QStringLiteral("Command6"));
    connect(command6, &QPushButton::clicked, commands_, &ProjectCommands::creaMdbVuoto);
    bottom->addWidget(command6);
    root->addLayout(bottom);

    // Chains the fields and "..." buttons in the order of the array. The tab order then continues
    // from Text8 through the navigation buttons, Label2 and Command6. Text9 is left out because it
    // is hidden.
    QWidget* previousWidget = nullptr;
    for (QWidget* w : order) {
        if (previousWidget)
            setTabOrder(previousWidget, w);
        previousWidget = w;
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{first, previous, next, last, label2_, command6}) {
        setTabOrder(previousWidget, w);
        previousWidget = w;
    }
    // Enter in a field or on a button clicks nothing.
    noDefaultButtons(this);
}

// A reload failure is shown as a message, and the window still opens with whatever the model
// holds. With zero rows showRow is not called, and only the status text is set.
void ProjectWindow::loadRows() {
    try {
        model_.reload();
    } catch (const std::exception& e) {
        ctx_.ui.message(core::describe(e), core::Icon::Critical, QStringLiteral("Errore"));
    }
    if (model_.rowCount() > 0) {
        int row = 0;
        // The last project opened, when the file names one that exists.
        const QString file = ctx_.app.folder.path(u"Log/FileAperto.txt");
        if (QFileInfo::exists(file)) {
            try {
                const QStringList lines = core::readTextLines(file);
                if (!lines.isEmpty()) {
                    // The first line of the file is read as a project ID, not a row index. For
                    // example, with "7" in the file and ID 7 on row 3, row 3 is shown. An ID that
                    // matches no row leaves row 0.
                    const int found =
                        model_.rowOf(static_cast<int>(core::readNumber(lines.front())));
                    if (found >= 0)
                        row = found;
                }
            } catch (const core::Error&) {
                // An unreadable file only loses the last project.
            }
        }
        showRow(row);
    }
    updateStatus();
}

// An out-of-range row unbinds the mapper (-1) and also blanks all nine fields by hand, so no text
// from the previous row stays on screen.
void ProjectWindow::showRow(int row) {
    if (row < 0 || row >= model_.rowCount()) {
        mapper_->setCurrentIndex(-1);
        for (auto* t : texts_)
            t->clear();
        return;
    }
    mapper_->setCurrentIndex(row);
}

// With no row shown, only Text2 to Text8 are checked, trimmed. Text1 (the ID) and the hidden Text9
// are ignored. With a row shown, Text2 to Text9 are compared exactly against the model's EditRole
// values. For example, "Rossi " against "Rossi" counts as dirty.
bool ProjectWindow::isDirty() const {
    const int row = currentRow();
    if (row < 0) {
        // No row shown (no projects yet): whatever was typed is a project not saved.
        for (int i = 1; i < 8; ++i) {
            if (!texts_[static_cast<size_t>(i)]->text().trimmed().isEmpty())
                return true;
        }
        return false;
    }
    for (int i = 1; i < 9; ++i) {
        const QString shown =
            model_.data(model_.index(row, kFields[i].column), Qt::EditRole).toString();
        if (shown != texts_[static_cast<size_t>(i)]->text())
            return true;
    }
    return false;
}

// When no row is shown, the typed text is saved first, Text8 defaults to "20", and a new model row
// is appended and bound. Binding loads the new row into the fields, so the typed text is put back
// from Text2 on, and the row is flagged as a new project. Text8 is then checked before anything is
// submitted: " 30 " passes because it is trimmed, while "abc" raises with the text quoted.
bool ProjectWindow::saveRow() {
    if (currentRow() < 0) {
        if (!isDirty())
            throw core::Error(QStringLiteral("Nessun progetto da salvare"));
        // Typed with no row shown: the text becomes a new project, as after "New Progetto".
        std::array<QString, 9> typed;
        for (size_t i = 0; i < typed.size(); ++i)
            typed[i] = texts_[i]->text();
        if (typed[7].trimmed().isEmpty())
            typed[7] = QStringLiteral("20");
        mapper_->setCurrentIndex(model_.appendNew());
        for (size_t i = 1; i < typed.size(); ++i)
            texts_[i]->setText(typed[i]);
        pendingNew = true;
        newProject = true;
    }
    const int row = currentRow();
    bool ok = false;
    // Only the ok flag is used; the parsed number itself is discarded.
    text(8)->text().trimmed().toInt(&ok);
    if (!ok)
        throw core::Error(QStringLiteral("Griglia: Numero Righe massime deve essere un numero (%1)")
                              .arg(text(8)->text()));
    // Keep what the user typed: the fields are put back after the row is refreshed.
    std::array<QString, 9> typed;
    for (size_t i = 0; i < typed.size(); ++i)
        typed[i] = texts_[i]->text();
    // Binding the row again after the save reloads the fields from the model, so the typed text is
    // copied first.
    mapper_->submit();
    try {
        model_.save(row);
    } catch (const WriteConflict& conflict) {
        const QString question =
            conflict.deleted()
                ? QStringLiteral("Il progetto è stato cancellato da un altro programma dopo che "
                                 "questa finestra lo ha "
                                 "letto.\r\nSalvarlo di nuovo con i dati di questa finestra?")
                : QStringLiteral("Il progetto è stato modificato da un altro programma dopo che "
                                 "questa finestra lo ha "
                                 "letto.\r\nSovrascrivere con i dati di questa finestra?\r\n"
                                 "(No: la finestra mostra i dati salvati dall'altro programma)");
        // The default answer is No. Declining a deleted row removes it and shows the same index,
        // or the new last row, or nothing. Declining a changed row rereads it so the fields show
        // the other program's data.
        if (!ctx_.ui.ask(question, core::Icon::Exclamation,
                         QStringLiteral("Conflitto di scrittura"), false)) {
            if (conflict.deleted()) {
                // Nothing left to show: the row goes from the window too.
                model_.remove(row);
                pendingNew = false;
                showRow(model_.rowCount() > 0 ? std::min(row, model_.rowCount() - 1) : -1);
            } else {
                model_.reread(row);
                mapper_->setCurrentIndex(row);
            }
            updateStatus();
            return false;
        }
        model_.save(row, true);
    }
    // Rebinding shows what the model now holds, such as a newly assigned ID in Text1. Text2 to
    // Text9 then get the typed text back wherever the rebind changed it.
    mapper_->setCurrentIndex(row);
    for (size_t i = 1; i < typed.size(); ++i) {
        if (texts_[i]->text() != typed[i])
            texts_[i]->setText(typed[i]);
    }
    return true;
}

// The default button is Yes. Annulla or Esc gives no answer, so the function returns false and the
// user stays on the row. A failed save raises through this function to its caller.
bool ProjectWindow::confirmLeavingRow() {
    if (!hasUnsaved())
        return true;
    const std::optional<bool> answer = ctx_.ui.askOrCancel(
        QStringLiteral("Salvare le modifiche?"), core::Icon::Question, windowTitle(), true);
    if (!answer)
        return false;
    if (!*answer) {
        dropChanges();
        return true;
    }
    if (!saveRow())
        return false;
    pendingNew = false;
    return true;
}

// There are three cases. With no row shown, the fields are just cleared. A pending new row whose
// ID is still 0 is removed, and the window shows the first row or none. Otherwise the mapper's
// revert reloads the fields from the model row.
void ProjectWindow::dropChanges() {
    const int row = currentRow();
    if (row < 0) {
        for (auto* t : texts_)
            t->clear();
    } else if (pendingNew && model_.at(row).ID == 0) {
        model_.remove(row);
        pendingNew = false;
        showRow(model_.rowCount() > 0 ? 0 : -1);
    } else {
        pendingNew = false;
        mapper_->revert();
    }
    updateStatus();
}

// A save error keeps the window open. closing is true only while the base reject runs, so handlers
// fired by focus leaving a field during the close can see it.
void ProjectWindow::reject() {
    try {
        if (!confirmLeavingRow())
            return;
    } catch (const std::exception& e) {
        // The window stays open with what was typed.
        ctx_.ui.message(core::describe(e), core::Icon::Critical, QStringLiteral("Errore"));
        return;
    }
    closing = true;
    QDialog::reject();
    closing = false;
}

// The text shows a 1-based position with a backslash, for example "Record: 3\5" for row index 2 of
// 5. A count above zero with no row shown reads "Record: 0\n".
void ProjectWindow::updateStatus() {
    const int n = model_.rowCount();
    if (n == 0)
        lblStatus_->setText(QStringLiteral("F1 Help   *  RecordSet Vuoto!!"));
    else
        lblStatus_->setText(
            QStringLiteral("F1 Help   *  Record: %1\\%2").arg(currentRow() + 1).arg(n));
}

void ProjectWindow::setSelectable(bool on) {
    label2_->setEnabled(on);
    mnuSeleziona_->setEnabled(on);
}

// Returns true only when both Label2 and mnuSeleziona are enabled.
bool ProjectWindow::isSelectable() const {
    return label2_->isEnabled() && mnuSeleziona_->isEnabled();
}

// A non-numeric ID or grid value gives 0 through toInt. Text6 is passed before Text5, and Text9 is
// not passed.
void ProjectWindow::SettaVariabili() {
    const int id = fieldText(1).trimmed().toInt();
    core::SettaVariabili(ctx_.app.state.myStruct, id, fieldText(2), fieldText(3), fieldText(4),
                         fieldText(6), fieldText(5), fieldText(7), fieldText(8).trimmed().toInt());
}

// The filter is installed on the nine edits. Esc without modifiers is consumed here and goes to
// reject(), so the field never sees the key. Esc with a modifier, and every other key, goes on as
// usual.
bool ProjectWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// MyStruct is refreshed and the window centred on every show. Spontaneous shows come from the
// window system, such as restoring a minimised window. Only other shows queue the focus grab,
// which runs after the show has finished. It moves focus to Text2 only when nothing has focus or
// Text1 does.
void ProjectWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SettaVariabili();
    centreOnScreen(this);
    if (!event->spontaneous()) {
        // Shown after a message box (or at start), the window takes the keyboard at once:
        // Esc and the Alt letters work before any click. The cursor starts on the name.
        QTimer::singleShot(0, this, [this] {
            raise();
            activateWindow();
            if (!focusWidget() || focusWidget() == text(1))
                text(2)->setFocus(Qt::OtherFocusReason);
        });
    }
}

// MyStruct is rebuilt from the fields whenever the size changes.
void ProjectWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SettaVariabili();
}

// The pixmap loaded once in the constructor is drawn after the dialog's own painting.
void ProjectWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    paintBackground(this, background_);
}

} // namespace zolvent::app
