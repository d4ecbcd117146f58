#pragma once

// The include of a single page, FilInc/AutoInclude<stamp>.inc: the connection, the catalogue
// of the selected tables (type letter and size of every field, primary key, short label) and
// the list of queries the page offers.

#include "snapshot.h"

#include "access/catalogue.h"

#include <QString>
#include <QStringList>

namespace zolvent::single {

// The include's whole text. A source database that cannot be read is reported under
// "ScriviCampi" and leaves the text incomplete (the run then writes no include).
Testo CreaAutoInclude(const SingleSnapshot& s);

// The catalogue and the query list (the include's sections 2 and 3 after the fixed part).
// False, with the failure in `problemi`, when the source or the repository could not be read.
bool ScriviCampi(const SingleSnapshot& s, QStringList& out, std::vector<Problema>& problemi);

// The tables of the catalogue, sorted: the source's user tables that exactly one row of the
// project selects. Empty when the source or the selection could not be read.
QStringList tabelleCatalogo(const SingleSnapshot& s);

// Whether the include and the page carry the fields' captions (Access's Caption property): the
// project uses the database's properties and a field of the catalogue has one. Without them
// both files are exactly what they are for a database without captions.
bool usaDidascalie(const SingleSnapshot& s);

// The captions of a table's fields as dDidasc("Tabella.Campo") = "Caption" lines, one per field
// that has one.
QStringList righeDidascalie(const access::Table& t);

// The query entry of a selected table, at index `a`.
QStringList ScriviQueryTabella(const access::Table& t, int a);
// The query entry of a saved select query, at index `a`.
QStringList ScriviQuerySalvata(const access::Query& q, int a);

// ---- Pieces shared with the field-definitions report

// "' tabella <name>", its field entries four per line as defTmp lines ("defTmp = """ for a
// table without fields, so it never inherits the previous table's list) and its DefTabella
// line, names as VBScript string literals.
QStringList righeTabella(const access::Table& t);
// Items as `variable` lines, three per line: variable = "a;b;c", variable = variable & ";d;e;f".
// No items give variable = "".
QStringList righeVoci(const QString& variable, const QStringList& items, int perLine);
// The head of the query list for `count` queries: between two rules its title and the legend
// of its arrays, then the NUM_QUERY constant (the Dim line that follows differs).
QStringList queryListHead(const QString& count);
// The field entry of the catalogue: name|letter|size.
QString voceCampo(const access::Field& f);
// The table's primary key field: the first field of its first primary index; empty when none.
QString chiaveTabella(const access::Table& t);
// Whether a source table takes part in the catalogue by its name and attributes: not "~...",
// not "MSys..."/"USys..." in any case, not a system object.
bool tabellaUtente(const access::Table& t);

} // namespace zolvent::single
