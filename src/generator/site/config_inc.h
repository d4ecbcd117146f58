#pragma once

// The pieces of Include/Config.inc that are built in code.

#include "site_context.h"

#include <QString>

namespace zolvent::site {

// The type word a field gets in the site's catalogue: "Testo" for an empty type, "Date"
// for "Date/Time" (the run-time handles dates under that word), else the stored word.
QString siteTypeWord(const QString& tipo);
// The name a field is listed under: the trimmed alias of a query column, else, for a query
// column (one with a source table or without a type), the text after " as " (any case), else
// the text after the first "."; else (a table's own field) the whole trimmed name.
QString siteFieldName(const repo::Campo& campo);
// The dictCampi entry of one table (lines ended by "\n"), from its fields in recorded order.
QString ScrividictCampi(const QString& nomeTabella, const std::vector<repo::Campo>& campi);
// The stored-query section (lines ended by "\n"); dictQuery is always declared.
QString ScrividictQuery(const std::vector<repo::QueryPubblicata>& rows);

} // namespace zolvent::site
