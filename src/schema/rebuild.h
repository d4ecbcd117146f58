#pragma once

// The database rebuild: a new, empty Access database made from a project's catalogue in the
// repository (selected tables with their fields, selected saved queries with their SQL).

#include "access/catalogue.h"
#include "core/application.h"
#include "core/ui.h"
#include "repository/repository.h"

#include <QString>

namespace zolvent::schema {

// Catalogue type word to DAO field type number, as text: "Long" "4", "Double" "7",
// "Date/Time" "8", "Boolean" "1", "Testo" "10", "Memo" "12"; also "Integer" "3", "Byte" "2",
// "Currency" "5", "Single" "6", "LongBinary" "11", "GUID" "15" and "Tipo n" "n" for the types
// the writer can create. Any other word (and the empty word of query columns): empty text.
// Words are compared exactly, case included.
QString TipoDao(const QString& parola);

// The field a catalogue row becomes: TipoDao's type, or the number of "Tipo <n>" of a type the
// writer cannot create (for the writer to refuse by name); raises core::Error naming the field
// for a word that names no type. Text takes the row's size (255 when the size is not 1 to 255).
access::Field campoDaRicreare(const QString& nome, const QString& tipo, int size);

// The kind of a saved query, from its SQL text (select, make-table, union, data definition, ...).
int tipoQuery(const QString& sql);

// The catalogue of a project's selected tables and queries, as the rebuild creates it: fields
// with their catalogue types and sizes, the primary key of the flagged key fields (in field
// order). With `sorgente` (the project's source database as read), a table found there also
// gets its primary key in key order, its other indexes and its AutoNumber fields, and the
// relationships between rebuilt tables are kept; only what the rebuilt fields can hold.
access::Catalogue catalogoDaRicreare(repo::Repository& repo, int idProgetto,
                                     const access::Catalogue* sorgente = nullptr);

// Builds the database at `percorso` for project `idProgetto`, reading the project's source
// database (`DirDBLocale`) for its keys when it can be read. Messages go to `ui`: no selected
// table ("Record 0 - Tabelle Vuote Procedura CreaDataAssess chiude"), success ("Database
// creato correttamente!" with the path), or the failure naming the table or query. On failure
// no file is left behind and an existing file is kept. True on success.
bool CreaDataAssess(const QString& percorso, int idProgetto, repo::Repository& repo, core::Ui& ui);

// The button "Crea New MDB vuoto": creates Database\Log in the program folder when missing and
// builds Database\LOG\<database> for the current project. `database` is the text of the
// project's "Database" box: a file name, without folders.
bool creaNewMdbVuoto(core::Application& app, repo::Repository& repo, core::Ui& ui, int idProgetto,
                     const QString& database);

} // namespace zolvent::schema
