#pragma once

// The generic field-configuration page of the multi-page site: Include/CNF_Template.inc,
// included by every <Table>Cnf.asp page. It lists the table's fields with check boxes and
// records the choice in the field-selection file.

#include "site_context.h"

namespace zolvent::site {

// The file's lines: fixed text, only the header block carries the run's database and author.
// (Failures are reported under the label "MAIN", the one this writer has always used.)
QStringList CreaCNFTemplate(const Site& site, QStringList& problems);

} // namespace zolvent::site
