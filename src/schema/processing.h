#pragma once

#include "core/application.h"
#include "core/ui.h"
#include "repository/repository.h"

#include <QString>

#include <functional>

namespace zolvent::schema {

// What the structure-log processing asks of the window that runs it.
struct ElaboraHooks {
    // The window's title, which follows the progress of the run.
    std::function<void(const QString&)> titolo;
    // Writes the missing archive when the user asks for it (normally
    // CreaLogStruttura(MyStruct.DirDBLocale, false)).
    std::function<void()> creaLog;
    // Reloads the window's lists after a successful run.
    std::function<void()> ricarica;
};

// Rebuilds the current project's catalogue (its Tabelle and Campi rows) from its structure
// archive LOG/ArchivioTabelleCampi(<ID>).txt: tables, fields with type word and size,
// primary-key marks, saved queries with their text in one line, and the columns of each
// query's select list with the type and size of the field they come from. The whole
// rebuild is one transaction: a run that fails leaves the previous catalogue as it was.
class ElaboraLog {
public:
    ElaboraLog(core::Application& app, repo::Repository& repo, core::Ui& ui,
               ElaboraHooks hooks = {});

    // Asks its questions, runs, compacts the repository and reports. True when the
    // catalogue was rebuilt.
    bool MnuElabora_Click();

    // One step of the progress bar: up by one, back to 0 past the maximum.
    void AvanzaBarra();
    static constexpr int kMassimoBarra = 100;

private:
    void titolo(const QString& text);
    void ricostruisci(const QStringList& righe);

    core::Application& app_;
    repo::Repository& repo_;
    core::Ui& ui_;
    ElaboraHooks hooks_;
    int barra_ = 0;
    bool fine_ = true; // the run reached the end of the archive's sections
};

// "Genera nuovo Progetto": the structure archive of the current project's database (the file
// dialog proposes MyStruct.DirDBLocale; the archive is not shown), then its processing,
// which runs even when the dialog was cancelled. `hooks.creaLog` defaults to the same
// archive writing. True when the catalogue was rebuilt.
bool GeneraNuovoProgetto(core::Application& app, repo::Repository& repo, core::Ui& ui,
                         ElaboraHooks hooks = {});

} // namespace zolvent::schema
