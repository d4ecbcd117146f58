#pragma once

// The result columns of saved select queries, derived from their stored definitions and
// the tables' fields without running them: what a snapshot of the query reports as its
// fields' Name, Type, Size and SourceTable.

#include "access/catalogue.h"
#include "access/query_definition.h"

#include <vector>

namespace zolvent::access {

// Fills the columns of every select query of `catalogue`; `definitions[i]` is the stored
// definition of `catalogue.queries[i]`. Other kinds of query get no columns.
void deriveQueryColumns(Catalogue& catalogue, const std::vector<QueryDefinition>& definitions);

// The DAO type of an expression of a query, with `fieldType` resolving field references
// (it returns 0 for a name it does not know). Unknown expressions are Text.
struct ExpressionType {
    int type = dbText;
    int size = 255;
};

} // namespace zolvent::access
