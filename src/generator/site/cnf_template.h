#pragma once

// The generic field-configuration page of the multi-page site: Include/CNF_Template.inc,
// included by every <Table>Cnf.asp page. It lists the table's fields with check boxes and
// records the choice in the field-selection file.

#include "site_context.h"

#include <QStringList>

namespace zolvent::site {

// The file's lines: fixed text, only the header block carries the run's database and author.
QStringList cnfTemplateLines(const core::AppState& state);

// Writes Include/CNF_Template.inc through ctx.sink; a failure is reported with the label
// "Procedura MAIN - " (the label this writer has always used) and never thrown.
void CreaCNFTemplate(SiteContext& ctx);

} // namespace zolvent::site
