#pragma once

// The part of Include/Config.inc that carries what Access keeps about the selected tables
// beyond names and types: labels, help, checks, lookups and the tables that hold each
// table's detail rows. Table_template.inc reads it (templates/site/Table_metadati.inc).

#include "site_context.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zolvent::site {

// True when the run builds its pages from the tables' properties: the project uses them and
// at least one selected table has some recorded.
bool siteUsesMetadata(const Site& site);

// The dictionaries dictMeta, dictMetaTabella and dictDettagli for the selected tables; empty
// when the site does not use the properties.
QString metadatiConfig(const Site& site);

// The list behind a lookup: what the page runs or shows, and which columns it uses.
struct LookupSource {
    QString sql;           // a SELECT to run ("" for a value list)
    QStringList values;    // a value list, row after row
    int boundColumn = 0;   // 0-based
    int displayColumn = 0; // 0-based: the first column with a width
    int columnCount = 1;
};
// The list of an Access lookup (RowSourceType "Table/Query" or "Value List"); nullopt when
// the row source is empty or of another kind (a field list).
std::optional<LookupSource> lookupSource(const QString& rowSourceType, const QString& rowSource,
                                         int boundColumn, int columnCount,
                                         const QString& columnWidths);

} // namespace zolvent::site
