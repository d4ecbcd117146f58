#pragma once

// The generic table page of the multi-page site: Include/Table_template.inc, included by every
// per-table page after Config.inc and Common.inc. It handles the request (view, paging,
// search, new, save, delete, navigation) and renders the record form or the grid.

#include "site_context.h"

namespace zolvent::site {

// The file's lines: the fixed text of templates/site/Table_template.inc with the header
// block (database and author of the run), the default rows per page (GridNRow) and, in the
// footer, the generation date and the project's author.
QStringList CreaTableTemplate(const Site& site, QStringList& problems);

} // namespace zolvent::site
