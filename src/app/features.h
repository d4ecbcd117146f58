#pragma once

// The features the menu commands of the windows start, over the libraries that provide them.
// Each function reports through the Ui it is given.

#include "context.h"
#include "generator/site/run.h"
#include "schema/processing.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zolvent::app {

// Creates a folder and its missing parents, with the program's messages; true when the
// folder exists afterwards.
bool CreaDirectory(core::Ui& ui, const QString& path);
// Opens a document with the desktop's application; "File non trovato:" when it is missing.
void ApriDocumento(core::Ui& ui, const QString& path);

// The self-backup at start-up and when the user enables it; true when a copy was made.
// Raises core::IoError when a folder or file cannot be made.
bool FaiBackup(Context& ctx);

// Asks for the source database (proposing `dirDBLocale`) and writes the structure archive
// of the current project, optionally opening it.
void CreaLogStruttura(Context& ctx, const QString& dirDBLocale, bool mostra);
// The archive with the query columns, rebuilding the project's rows while reading.
void ScriviTabelleCampiQuery(Context& ctx, const QString& dirDBLocale);
// Rebuilds the current project's tables and fields from its structure archive.
bool MnuElabora(Context& ctx, schema::ElaboraHooks hooks);
// Compacts the repository (refused while another running program uses it).
bool ResetContatore(Context& ctx, bool report);
// True when another running program holds the repository.
bool repositoryInUse(Context& ctx);
// Builds Database/LOG/<database> empty from the catalogue of project `idProgetto`.
bool CreaNewMdbVuoto(Context& ctx, int idProgetto, const QString& database);
// The multi-page generation run with the options of the main window.
void MnuNuovoGenera(Context& ctx, const site::RunOptions& options);

// Rows of one table of a source database, as text, for the data tab of the main window.
struct SourceRows {
    QStringList columns;
    std::vector<QStringList> rows;
};
// Raises access::AccessError when the file or table cannot be read.
SourceRows LeggiRighe(const QString& databasePath, const QString& table, int maxRows);

} // namespace zolvent::app
