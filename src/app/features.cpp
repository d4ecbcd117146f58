#include "features.h"

#include <QDir>
#include <QFileInfo>

namespace zolvent::app {

using core::Icon;

void nonDisponibile(core::Ui& ui, const QString& feature) {
    ui.message(QStringLiteral("\"%1\": funzione non disponibile in questa versione del programma.").arg(feature),
               Icon::Information, QStringLiteral("Zolvent"));
}

bool CreaDirectory(core::Ui& ui, const QString& path) {
    if (QFileInfo(path).isDir()) {
        ui.message(QStringLiteral("Directory ") + path + QStringLiteral(" esiste gia! "), Icon::Information,
                   QStringLiteral("OK"));
        return true;
    }
    if (path.trimmed().isEmpty() || !QDir().mkpath(path)) {
        ui.message(QStringLiteral("CreaDirectory Errore: impossibile creare la cartella ") + path, Icon::Critical,
                   QStringLiteral("Creazione KO"));
        return false;
    }
    ui.message(QStringLiteral("Directory ") + path + QStringLiteral(" è stata creata con successo!! "),
               Icon::Information, QStringLiteral("OK"));
    return true;
}

bool FaiBackup(Context&) { return false; }

void CreaLogStruttura(Context& ctx, const QString&, bool) {
    nonDisponibile(ctx.ui, QStringLiteral("Crea Log di struttura Database"));
}

void MnuElabora(Context& ctx) { nonDisponibile(ctx.ui, QStringLiteral("Elabora LOG e crea nuovo Database")); }

void ResetContatore(Context& ctx, bool) { nonDisponibile(ctx.ui, QStringLiteral("Compatta database")); }

void CreaDataAssess(Context& ctx, const QString&, const QString&) {
    nonDisponibile(ctx.ui, QStringLiteral("Crea New MDB vuoto"));
}

void MnuNuovoGenera(Context& ctx, const MainOptions&) {
    nonDisponibile(ctx.ui, QStringLiteral("Genera progetto ASP ( con piu pagine ASP)"));
}

void PaginaUnica(Context& ctx) { nonDisponibile(ctx.ui, QStringLiteral("Progetto Unica ASP con Include")); }

void MenuPagineSingole(Context& ctx) {
    nonDisponibile(ctx.ui, QStringLiteral("Crea Menu Utilizzando le pagine singol"));
}

void AnalisiDatabase(Context& ctx) { nonDisponibile(ctx.ui, QStringLiteral("Seleziona nuovo Database da elaborare")); }

void ScritturaCampi(Context& ctx) {
    nonDisponibile(ctx.ui, QStringLiteral("VIsualizza Scrittura Campi tabelle e query"));
}

SourceRows LeggiRighe(const QString&, const QString&, int) { return {}; }

} // namespace zolvent::app
