#pragma once

// The rows of a saved query in MSysQueries as Jet writes them. A row damaged into another
// attribute, lost, moved to another query or holding a value no file Access writes holds
// would change the query silently: the reader refuses the file instead.

#include "access/query_definition.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace zolvent::access {

// What makes the rows of the query `name` (its Flags in MSysObjects `catalogueFlags`) other
// than Jet writes them; empty when nothing. Checked: its start, kind and end once each; only
// attributes Jet writes; a kind among Jet's and the same as the catalogue's; the values rows of
// each attribute always hold (a Flag, an expression); LvExtra only as the size of a Text
// parameter; no control character in its texts; joins and qualified names ("Table2.col1") only
// of its own tables; a crosstab with one value, one column heading and row headings.
QString queryRowsFault(const QString& name, std::uint32_t catalogueFlags,
                       const std::vector<QueryRow>& rows);

// The names an expression qualifies others with: "Table2" of "Table2.col1", "Order Details" of
// "[Order Details].[Quantity]"; texts ("..." '...') and dates (#...#) left out.
QStringList qualifiers(const QString& expression);

} // namespace zolvent::access
