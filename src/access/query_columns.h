#pragma once

// The result columns of saved select queries, derived from their stored definitions and
// the tables' fields without running them: what a snapshot of the query reports as its
// fields' Name, Type, Size and SourceTable.

#include "access/catalogue.h"
#include "access/query_definition.h"

#include <vector>

namespace zolvent::access {

// Fills the columns of every select query of `catalogue`; `definitions[i]` is the stored
// definition of `catalogue.queries[i]`. A union gets the columns of its first SELECT when
// that is a simple one; action and crosstab queries get none (their columns depend on data
// or they do not open as snapshots).
void deriveQueryColumns(Catalogue& catalogue, const std::vector<QueryDefinition>& definitions);

} // namespace zolvent::access
