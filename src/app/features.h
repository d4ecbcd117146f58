#pragma once

// The features the menu commands of the windows start, over the libraries that provide them.
// Each function reports through the Ui it is given and never throws.

#include "context.h"
#include "main_options.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zolvent::app {

// Shown by a menu entry whose feature is not part of this build.
void nonDisponibile(core::Ui& ui, const QString& feature);

// Creates a folder and its missing parents, with the program's messages; true when the
// folder exists afterwards.
bool CreaDirectory(core::Ui& ui, const QString& path);

// The self-backup at start-up and when the user enables it; true when a copy was made.
bool FaiBackup(Context& ctx);

// Structure archive of the source database of the current project (optionally shown).
void CreaLogStruttura(Context& ctx, const QString& dirDBLocale, bool mostra);
// Rebuilds the current project's tables and fields from its structure archive.
void MnuElabora(Context& ctx);
// Compacts the repository, reporting the backup copy.
void ResetContatore(Context& ctx, bool report);
// Builds an empty database from the catalogue of the current project.
void CreaDataAssess(Context& ctx, const QString& targetFolder, const QString& databaseName);
// The multi-page generation run with the options of the main window.
void MnuNuovoGenera(Context& ctx, const MainOptions& options);
// The single-page run, the menu of single pages, the source analysis, the field report.
void PaginaUnica(Context& ctx);
void MenuPagineSingole(Context& ctx);
void AnalisiDatabase(Context& ctx);
void ScritturaCampi(Context& ctx);

// Rows of one table of a source database, for the data tab of the main window.
struct SourceRows {
    QStringList columns;
    std::vector<QStringList> rows;
};
SourceRows LeggiRighe(const QString& databasePath, const QString& table, int maxRows);

} // namespace zolvent::app
