#pragma once

#include "access/catalogue.h"
#include "core/application.h"
#include "core/ui.h"
#include "repository/repository.h"
#include "schema/structure_log.h"

#include <QString>
#include <QStringList>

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
    // How a database is read (the Access reader when empty).
    LettoreCatalogo lettore;
};

// Rebuilds the current project's catalogue (its Tabelle and Campi rows) from its structure
// archive LOG/ArchivioTabelleCampi(<ID>).txt, or from the database itself: the archive's text is
// read into the catalogue the Access reader gives (tables, fields with type word and size,
// primary keys, saved queries with their result columns) and written by scriviCatalogo, the
// same rows whichever way the catalogue came. The writing is one transaction: a run that fails
// leaves the previous catalogue as it was.
class ElaboraLog {
public:
    ElaboraLog(core::Application& app, repo::Repository& repo, core::Ui& ui,
               ElaboraHooks hooks = {});

    // From the archive: asks its questions, runs, compacts the repository and reports. True
    // when the catalogue was rebuilt.
    bool MnuElabora_Click();

    // From the database at `percorso`: reads it, asks before a catalogue smaller than the
    // project's and before replacing the project's, and only then writes the archive and the
    // catalogue. A refusal or a failure leaves both as they were. True when rebuilt.
    bool importa(const QString& percorso);

    // The archive lines the last run left out, each with the reason (already reported).
    const QStringList& scartate() const { return scartate_; }

    // One step of the progress bar: up by one, back to 0 past the maximum.
    void AvanzaBarra();
    static constexpr int kMassimoBarra = 100;

private:
    void titolo(const QString& text);
    bool conferma();
    // Writes the catalogue, compacts the repository and reports; `completo` false (an archive
    // without keys and queries) ends without the final message.
    bool ricostruisci(const access::Catalogue& cat, bool completo);

    core::Application& app_;
    repo::Repository& repo_;
    core::Ui& ui_;
    ElaboraHooks hooks_;
    int barra_ = 0;
    QStringList scartate_;
};

// "Genera nuovo Progetto": the file dialog proposes MyStruct.DirDBLocale; the chosen database is
// imported (ElaboraLog::importa, the archive is not shown). When the dialog is cancelled the
// existing archive is processed. `hooks.creaLog` defaults to writing the archive through the same
// dialog. True when the catalogue was rebuilt.
bool GeneraNuovoProgetto(core::Application& app, repo::Repository& repo, core::Ui& ui,
                         ElaboraHooks hooks = {});

} // namespace zolvent::schema
