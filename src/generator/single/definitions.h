#pragma once

// The field-definitions report Log/MyInclude.txt: the VBScript definitions of the project's
// selected tables and saved queries, in the statements of the single-page include, for the
// user to read and paste.

#include "snapshot.h"

#include "access/catalogue.h"
#include "core/application.h"
#include "core/ui.h"
#include "repository/repository.h"

#include <QString>
#include <QStringList>

namespace zolvent::single {

// The lines of one saved query, number `numeroQuery`, with its qModif flag.
QStringList ScriviDefinizioneQuery(const access::Query& definizioneQuery, int numeroQuery);

// The report's text from the selected names (in name order) and the source's definitions.
// A name that is neither a table nor a saved query of the source is passed over.
QStringList testoDefinizioni(const QStringList& selezionate, const access::Catalogue& source);

// The command: reads the project's selected names and its source database, writes
// Log/MyInclude.txt and opens it. A failure is reported under "GeneraDefinizioni" and writes
// nothing; returns true on success.
bool GeneraDefinizioni(core::Application& app, repo::Repository& repo, core::Ui& ui,
                       const core::MyStruct& project);

} // namespace zolvent::single
