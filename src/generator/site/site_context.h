#pragma once

// The shape of a writer of the multi-page site: a function of the run's snapshot that returns
// the whole text of one file.

#include "generator/common/site_snapshot.h"

#include <QString>
#include <QStringList>

namespace zolvent::site {

using gen::RunOptions;
using gen::Site;

// Builds the lines of one file. A writer that cannot build its whole text (a catalogue
// section it needs was not read, a template is missing) throws core::Error: the run reports
// it under the writer's label and the old file stays. A part that a writer may leave out of
// an otherwise valid file is added to `problems` instead, and the file is written.
using Writer = QStringList (*)(const Site& site, QStringList& problems);
// Builds the lines of one page of the table or query `table`, as Writer does.
using TableWriter = QStringList (*)(const Site& site, const QString& table, const QString& pagina);

} // namespace zolvent::site
