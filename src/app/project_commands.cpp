/*
 * Carries out the project window's commands: moving between rows, creating, saving and deleting
 * projects, picking folders, generating the catalogue and running maintenance actions.
 * ProjectCommands is a child QObject of its ProjectWindow and works entirely through it: the
 * window's model, its numbered text fields, and its pendingNew, newProject and closing flags.
 * Commands that change the current row or project call the window's SettaVariabili afterwards.
 * After navigation and before opening, Verifica decides whether the project may be selected, and
 * sets the empty-project caption when it has no tables.
 */
#include "project_commands.h"

#include "core/format.h"
#include "core/text_file.h"
#include "dialogs.h"
#include "project_window.h"
#include "schema/processing.h"
#include "schema/rebuild.h"
#include "schema/structure_log.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace zolvent::app {

using core::Icon;

namespace {

// Shows the exception's description as a critical message titled "Errore".
void reportError(core::Ui& ui, const std::exception& e) {
    ui.message(core::describe(e), Icon::Critical, QStringLiteral("Errore"));
}

// Builds a StructureLog over the context's application, repository and UI.
schema::StructureLog structureLog(Context& ctx) {
    return schema::StructureLog(ctx.app, ctx.repo, ctx.ui);
}

// Caption of a project with no tables; Verifica and generaNuovoProgetto compare the window title
// against it to know when to replace it.
const QString kVuoto = QStringLiteral("Progetto è vuoto, menu: REcord -> Genera nuovo Progetto");

} // namespace

ProjectCommands::ProjectCommands(ProjectWindow& window) : QObject(&window), w_(window) {}

// Moves wrap around. Example with 5 rows: Next from row 4 gives 0 and Previous from row 0 gives 4;
// with no current row (-1), Next gives 0 and Previous gives 4.
void ProjectCommands::navigate(Move move) {
    core::Ui& ui = w_.context().ui;
    try {
        // A new or edited row is saved or dropped as the user says; Annulla stays.
        if (!w_.confirmLeavingRow())
            return;
        const int n = w_.model().rowCount();
        if (n > 0) {
            int row = w_.currentRow();
            switch (move) {
            case Move::First:
                row = 0;
                break;
            case Move::Last:
                row = n - 1;
                break;
            case Move::Previous:
                row = row <= 0 ? n - 1 : row - 1;
                break;
            case Move::Next:
                row = row >= n - 1 ? 0 : row + 1;
                break;
            }
            w_.showRow(row);
        }
        w_.updateStatus();
        // With no rows, the application state is cleared and Verifica is skipped, since there is
        // no project to check.
        if (n == 0) {
            core::NoSettaVariabili(w_.context().app.state.myStruct);
            return;
        }
        w_.SettaVariabili();
        Verifica();
    } catch (const std::exception& e) {
        // The busy state is cleared before the message, so an error part way through does not
        // leave it on.
        ui.setBusy(false);
        ui.message(core::describe(e), Icon::None, QString());
    }
}

void ProjectCommands::cmdFirst() {
    navigate(Move::First);
}
void ProjectCommands::cmdPrevious() {
    navigate(Move::Previous);
}
void ProjectCommands::cmdNext() {
    navigate(Move::Next);
}
void ProjectCommands::cmdLast() {
    navigate(Move::Last);
}

// Returns whether the shown project may be opened and sets the window's selectable state to match.
// An empty ID field means there is no saved project: beep, message, false.
bool ProjectCommands::Verifica() {
    Context& ctx = w_.context();
    const QString id = w_.fieldText(1).trimmed();
    if (id.isEmpty()) {
        QApplication::beep();
        w_.setSelectable(false);
        ctx.ui.message(QStringLiteral("Devi selezionare un nuovo progetto"), Icon::Information,
                       QStringLiteral("OK"));
        return false;
    }
    bool hasTables = false;
    try {
        hasTables = ctx.repo.hasTabelle(id.toInt());
    } catch (const std::exception& e) {
        reportError(ctx.ui, e);
    }
    // newProject lets a project made through nuovoProgetto be selectable without tables.
    if (hasTables || w_.newProject) {
        w_.setSelectable(true);
        // The project has its tables now: the empty-project caption goes.
        if (hasTables && w_.windowTitle() == kVuoto)
            w_.setWindowTitle(QStringLiteral("Nuovo Progetto"));
        return true;
    }
    w_.setSelectable(false);
    QApplication::beep();
    w_.setWindowTitle(kVuoto);
    return false;
}

// The current project ID is written to Log/FileAperto.txt, creating the folder if needed; a
// failure is only reported, and opening goes on. The main window opens only when Verifica passes,
// the ID field is filled and an opener is set.
void ProjectCommands::apriProgetto() {
    Context& ctx = w_.context();
    w_.SettaVariabili();
    try {
        const QString file = ctx.app.folder.path(u"Log/FileAperto.txt");
        QDir().mkpath(QFileInfo(file).absolutePath());
        core::TextFile().line(core::printNumber(ctx.app.state.myStruct.ID)).save(file);
    } catch (const std::exception& e) {
        reportError(ctx.ui, e);
    }
    if (!Verifica() || w_.fieldText(1).trimmed().isEmpty())
        return;
    if (w_.mainWindowOpener())
        w_.mainWindowOpener()(ctx, &w_);
}

// pendingNew and newProject are set before the row is appended and before updateStatus runs.
// Fields 1 to 7 are cleared, and focus goes to field 2.
void ProjectCommands::nuovoProgetto() {
    try {
        if (!w_.confirmLeavingRow())
            return;
    } catch (const std::exception& e) {
        reportError(w_.context().ui, e);
        return;
    }
    w_.pendingNew = true;
    w_.newProject = true;
    const int row = w_.model().appendNew();
    w_.showRow(row);
    for (int i = 1; i <= 7; ++i)
        w_.text(i)->clear();
    // The new row proposes 20 grid rows (the lower end of the allowed range).
    w_.text(8)->setText(QStringLiteral("20"));
    // A project made here may be opened once saved, tables or not.
    w_.setSelectable(true);
    w_.updateStatus();
    w_.SettaVariabili();
    w_.text(2)->setFocus();
}

void ProjectCommands::salvaModifiche() {
    Context& ctx = w_.context();
    try {
        // When saveRow returns false, nothing else changes and pendingNew stays set.
        if (!w_.saveRow())
            return;
        w_.pendingNew = false;
        w_.updateStatus();
        w_.SettaVariabili();
    } catch (const std::exception& e) {
        reportError(ctx.ui, e);
    }
}

// Asks for confirmation with the text of field 2, then removes the row from the model and the
// repository and shows the first remaining row, or none.
void ProjectCommands::cancellaProgetto() {
    Context& ctx = w_.context();
    const int row = w_.currentRow();
    if (row < 0) {
        ctx.ui.message(QStringLiteral("errore : nessun progetto da cancellare"), Icon::Information,
                       QStringLiteral("OK"));
        return;
    }
    if (!ctx.ui.ask(QStringLiteral("Vuoi cancellare il presente Progetto \r\n") + w_.fieldText(2),
                    Icon::Information, QStringLiteral("Conferm cancellazione record in corso ..."),
                    false))
        return;
    try {
        w_.model().remove(row);
        w_.pendingNew = false;
        w_.showRow(w_.model().rowCount() > 0 ? 0 : -1);
        w_.updateStatus();
        if (w_.model().rowCount() > 0)
            w_.SettaVariabili();
        else
            core::NoSettaVariabili(ctx.app.state.myStruct);
        ctx.ui.message(QStringLiteral("REcord progetto cancellato !! "), Icon::Information,
                       QStringLiteral("OK"));
    } catch (const std::exception& e) {
        // Errors here use the information icon with an "errore : " prefix, unlike reportError.
        ctx.ui.message(QStringLiteral("errore : ") + core::describe(e), Icon::Information,
                       QStringLiteral("OK"));
    }
}

// Field 3 takes only the file name and field 4 the full path. Fields 5 and 6 are replaced only
// when empty or still holding either proposal: a typed "C:\web" stays, while an empty field 5 gets
// the server proposal.
void ProjectCommands::scegliDatabase() {
    Context& ctx = w_.context();
    const QString file = ScegliFile(ctx.ui, ctx.app.folder.root());
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    w_.text(3)->setText(QFileInfo(file).fileName());
    w_.text(4)->setText(file);
    // The proposed folders go only where the user has typed nothing of their own.
    const QString server = webFolder(ctx.app.settings, QStringLiteral("Mdb-Database"));
    const QString dest = webFolder(ctx.app.settings, QStringLiteral("...(inserisci Directory)..."));
    for (const auto& [n, proposed] : {std::pair{5, server}, std::pair{6, dest}}) {
        const QString typed = w_.fieldText(n).trimmed();
        if (typed.isEmpty() || typed == server || typed == dest)
            w_.text(n)->setText(proposed);
    }
}

void ProjectCommands::scegliSorgente() {
    Context& ctx = w_.context();
    const QString dir =
        SfogliaCartella(ctx.ui, ctx.app.settings, w_.fieldText(3),
                        QStringLiteral("Directory Database da esaminare (Sorgente)"));
    if (!dir.isEmpty())
        w_.text(4)->setText(dir);
}

void ProjectCommands::scegliServer() {
    Context& ctx = w_.context();
    const QString dir = SfogliaCartella(ctx.ui, ctx.app.settings, w_.fieldText(3),
                                        QStringLiteral("Directory Database sul Inetpub\\wwwroot"));
    if (!dir.isEmpty())
        w_.text(5)->setText(dir);
}

void ProjectCommands::scegliDestinazione() {
    Context& ctx = w_.context();
    const QString dir =
        SfogliaCartella(ctx.ui, ctx.app.settings, w_.fieldText(3),
                        QStringLiteral("Directory di destinazione  scrittura file Asp"));
    if (!dir.isEmpty())
        w_.text(6)->setText(dir);
}

// leaving_ blocks a second question while one is open, and nothing is asked while the window is
// closing. An empty path, or one that already exists, needs nothing.
void ProjectCommands::lasciaDestinazione() {
    if (leaving_ || w_.closing)
        return;
    Context& ctx = w_.context();
    const QString path = w_.fieldText(6).trimmed();
    if (path.isEmpty() || QFileInfo::exists(path))
        return;
    leaving_ = true;
    if (ctx.ui.ask(QStringLiteral("Directory ") + path +
                       QStringLiteral(" Non esiste, la vuoi creare?"),
                   Icon::Information, QStringLiteral("Directory inesistente"), true))
        util::CreaDirectory(ctx.ui, path);
    leaving_ = false;
}

void ProjectCommands::apriSorgente() {
    ApriDatabase(w_.context().ui, w_.fieldText(4));
}

void ProjectCommands::generaNuovoProgetto() {
    Context& ctx = w_.context();
    // The catalogue belongs to a saved project: a new row gets its ID first.
    if (w_.pendingNew || w_.fieldText(1).trimmed().isEmpty()) {
        try {
            // A false from saveRow, or an error, stops the command before anything is generated.
            if (!w_.saveRow())
                return;
            w_.pendingNew = false;
            w_.updateStatus();
        } catch (const std::exception& e) {
            reportError(ctx.ui, e);
            return;
        }
    }
    w_.SettaVariabili();
    // The database is read and every question asked before its archive and catalogue are
    // written; a cancelled dialog processes the existing archive.
    schema::GeneraNuovoProgetto(ctx.app, ctx.repo, ctx.ui);
    // The project becomes selectable after generation whatever its outcome; the caption changes
    // only when tables now exist.
    w_.setSelectable(true);
    try {
        if (w_.windowTitle() == kVuoto && ctx.repo.hasTabelle(ctx.app.state.myStruct.ID))
            w_.setWindowTitle(QStringLiteral("Nuovo Progetto"));
    } catch (const std::exception& e) {
        reportError(ctx.ui, e);
    }
}

// DirDBLocale in the application state is set from field 4 after SettaVariabili, so the log is
// written for the folder shown in the field.
void ProjectCommands::visualizzaLog() {
    Context& ctx = w_.context();
    w_.SettaVariabili();
    ctx.app.state.myStruct.DirDBLocale = w_.fieldText(4);
    structureLog(ctx).ScriviTabelleCampiQuery(w_.fieldText(4), true);
}

// Passes the current project ID and the text of field 3.
void ProjectCommands::creaMdbVuoto() {
    Context& ctx = w_.context();
    w_.SettaVariabili();
    schema::creaNewMdbVuoto(ctx.app, ctx.repo, ctx.ui, ctx.app.state.myStruct.ID, w_.fieldText(3));
}

void ProjectCommands::compattaDatabase() {
    Context& ctx = w_.context();
    const QString question = QStringLiteral(
        "Attenzione !!! \r\n * Operazione importante per la compattazione del Database:\r\n"
        " Controllare di NON avere aperto il database e se fosse aperto \r\n"
        " prima di eseguire questa operazione, chiuderlo\r\nVuoi procedere?");
    // Nothing is compacted unless the user confirms; the busy state then lasts until the function
    // returns.
    if (!ctx.ui.ask(question, Icon::Critical, QStringLiteral("ATTENZIONE"), true))
        return;
    core::BusyGuard busy(ctx.ui);
    // The lock file names every running program; only another one keeps the compaction off.
    if (!util::RepositoryLock::heldByOtherProcess(util::lockFilePath(ctx.app.folder)))
        util::ResetContatore(ctx.app, ctx.repo, ctx.ui, true);
    else
        ctx.ui.message(QStringLiteral("Database aperto. Chiuderlo e riprovare a compattare"),
                       Icon::Critical, QStringLiteral("KO Conpattazione MDB"));
}

// Opens LOG/Istruzioni.pdf under the application folder.
void ProjectCommands::aiuto() {
    Context& ctx = w_.context();
    util::ApriDocumento(ctx.ui, ctx.app.folder.path(u"LOG/Istruzioni.pdf"));
}

// With the window as the timer's context object, the deferred close is dropped if the window is
// destroyed before the event loop runs it.
void ProjectCommands::esci() {
    // After the menu bar has let the keyboard go: a question on closing, and the field the
    // user returns to when staying, then take the keys as before the menu.
    QTimer::singleShot(0, &w_, [this] { w_.close(); });
}

} // namespace zolvent::app
