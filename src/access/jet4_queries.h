#pragma once

// Saved queries as the engine stores them: rows of MSysQueries parsed from the SQL text (the
// reader's QueryDefinition turns such rows back into the SQL text the engine shows).

#include "access/catalogue.h"
#include "access/query_definition.h"

#include <vector>

namespace zolvent::access::jet4 {

// The MSysQueries rows of `query`; throws std::invalid_argument with a description when the SQL
// text cannot be stored.
std::vector<QueryRow> queryRows(const Query& query);

} // namespace zolvent::access::jet4
