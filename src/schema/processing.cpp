#include "processing.h"

#include "archive_reading.h"
#include "catalogue_rows.h"
#include "structure_log.h"

#include "core/error.h"
#include "core/procedure.h"
#include "core/text_file.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QFileInfo>

#include <optional>

namespace zolvent::schema {

using core::Icon;

namespace {

const QString kEtichetta = QStringLiteral("Procedura MnuElabora - ");

// Ticks again, after the catalogue was rebuilt, the tables and queries of `spuntate` that are
// still there; returns the names no longer in the catalogue.
QStringList riseleziona(repo::Repository& repo, int id, const QStringList& spuntate) {
    QStringList perse;
    repo::Transaction tx(repo);
    for (const QString& nome : spuntate) {
        if (repo.setSelezionaPerNome(id, nome, true) == 0)
            perse << nome;
    }
    tx.commit();
    return perse;
}

} // namespace

ElaboraLog::ElaboraLog(core::Application& app, repo::Repository& repo, core::Ui& ui,
                       ElaboraHooks hooks)
    : app_(app), repo_(repo), ui_(ui), hooks_(std::move(hooks)) {}

void ElaboraLog::AvanzaBarra() {
    barra_ = barra_ + 1 <= kMassimoBarra ? barra_ + 1 : 0;
    ui_.progress(barra_, kMassimoBarra);
}

void ElaboraLog::titolo(const QString& text) {
    if (hooks_.titolo)
        hooks_.titolo(text);
}

bool ElaboraLog::conferma() {
    return ui_.ask(
        QStringLiteral(
            "La funzione riscrive il database con la nuova struttura - Sei sicuro di voler "
            "effettuare questa modifica?"),
        Icon::Information, QStringLiteral("Cancellazione dati da tabelle Campi e Tabella"), false);
}

bool ElaboraLog::MnuElabora_Click() {
    scartate_.clear();
    const int id = app_.state.myStruct.ID;
    const QString archivio = percorsoArchivio(app_.folder, id);
    if (!QFileInfo(archivio).isFile()) {
        if (!ui_.ask(QStringLiteral("Attenzione il file ") + archivio +
                         QStringLiteral(" non esiste, lo vuoi ricreare?"),
                     Icon::None, QStringLiteral("Tabella Database"), true))
            return false;
        if (hooks_.creaLog)
            hooks_.creaLog();
        // A cancelled or failed writing has been reported already: nothing to process.
        if (!QFileInfo(percorsoArchivio(app_.folder, id)).isFile())
            return false;
    }
    if (!conferma())
        return false;

    core::Procedure proc(ui_, kEtichetta);
    QStringList righe;
    if (!proc.step([&] { righe = core::readTextLines(percorsoArchivio(app_.folder, id)); }))
        return false;

    barra_ = 0;
    ui_.progress(barra_, kMassimoBarra);
    std::optional<ArchivioLetto> letto;
    {
        core::BusyGuard busy(ui_);
        proc.step([&] {
            letto = leggiArchivio(righe, [this](const QString& passo) {
                ui_.processEvents();
                if (hooks_.titolo)
                    titolo(passo);
                AvanzaBarra();
            });
        });
    }
    if (!letto) {
        ui_.progress(0, 0);
        return false;
    }
    // The lines left out are reported one by one; the rest is the catalogue.
    for (const QString& scartata : letto->scartate)
        proc.report(scartata);
    const bool fatto = ricostruisci(letto->catalogo, letto->completo);
    scartate_ = letto->scartate;
    return fatto;
}

bool ElaboraLog::importa(const QString& percorso) {
    scartate_.clear();
    StructureLog log(app_, repo_, ui_, hooks_.lettore);
    const QString completo = QFileInfo(percorso).absoluteFilePath();
    // Every question comes before anything is written: an answer No leaves the archive as well
    // as the catalogue as they were, so a later run does not take up a reading refused here.
    const std::optional<access::Catalogue> cat = log.leggi(completo, true);
    if (!cat || !conferma())
        return false;
    if (!log.scriviArchivioDi(*cat, completo, false))
        return false;
    log.messaggioCompletato();
    barra_ = 0;
    ui_.progress(barra_, kMassimoBarra);
    return ricostruisci(*cat, true);
}

bool ElaboraLog::ricostruisci(const access::Catalogue& cat, bool completo) {
    const int id = app_.state.myStruct.ID;
    core::Procedure proc(ui_, kEtichetta);
    // The ticks ("Stampa") of the tables and queries still there outlive the rebuild.
    QStringList spuntate;
    QStringList perse;
    if (!proc.step([&] { spuntate = repo_.tabelleSelezionate(id); }))
        return false;
    bool fatto = false;
    {
        core::BusyGuard busy(ui_);
        titolo(QStringLiteral("**'cancellazione Tabelle **"));
        titolo(QStringLiteral("Delete * from Tabelle"));
        fatto = proc.step([&] {
            // The title says the phase and the row, as the window's label and the command
            // line's progress show them.
            std::optional<FaseCatalogo> corrente;
            long long n = 0;
            scriviCatalogo(repo_, id, cat, kRegoleCatalogo, [&](FaseCatalogo fase) {
                ui_.processEvents();
                if (fase != corrente) {
                    corrente = fase;
                    n = 0;
                    if (fase == FaseCatalogo::Query)
                        titolo(QStringLiteral("** Inserimento Campo Primary Key e Query"));
                }
                ++n;
                if (fase == FaseCatalogo::Tabelle)
                    titolo(QStringLiteral("Genera Record n. %1 su tabella Tabelle").arg(n));
                else if (fase == FaseCatalogo::Campi)
                    titolo(QStringLiteral("Genera Record n. %1 su tabella Campi").arg(n));
                AvanzaBarra();
            });
        });
        if (fatto)
            proc.step([&] { perse = riseleziona(repo_, id, spuntate); });
        if (fatto) {
            // The rows just deleted leave room in the file: compact it, unless another
            // running program uses the repository.
            titolo(QStringLiteral("Compattazione Database"));
            if (!util::RepositoryLock::heldByOtherProcess(util::lockFilePath(app_.folder)))
                util::ResetContatore(app_, repo_, ui_, false);
        }
    }
    ui_.progress(0, 0);
    if (!fatto)
        return false;
    if (completo) {
        ui_.message(QStringLiteral("Lavoro Terminato - \r\nTabelle ricostruite con successo"),
                    Icon::Information, QStringLiteral("OK"));
        if (hooks_.ricarica)
            hooks_.ricarica();
    }
    if (!perse.isEmpty())
        ui_.message(QStringLiteral("Selezione mantenuta per %1 tabelle e query; tolte dalla "
                                   "selezione perché non più nel database: %2")
                        .arg(spuntate.size() - perse.size())
                        .arg(perse.join(QStringLiteral(", "))),
                    Icon::Exclamation, QStringLiteral("Selezione"));
    return true;
}

bool GeneraNuovoProgetto(core::Application& app, repo::Repository& repo, core::Ui& ui,
                         ElaboraHooks hooks) {
    StructureLog log(app, repo, ui, hooks.lettore);
    const QString database = app.state.myStruct.DirDBLocale;
    if (!hooks.creaLog)
        hooks.creaLog = [&log, database] { log.CreaLogStruttura(database, false); };
    ElaboraLog elabora(app, repo, ui, std::move(hooks));
    if (const std::optional<QString> scelto = log.sceltaDatabase(database))
        return elabora.importa(*scelto);
    return elabora.MnuElabora_Click();
}

} // namespace zolvent::schema
