#pragma once

// Helpers shared by the writers of the multi-page site.

#include "site_context.h"

#include "generator/common/template.h"

#include <QString>
#include <QStringList>

namespace zolvent::site {

// The standard comment block of a server-side file, with the project's database and author
// (escaped for a VBScript comment). `fixedDate` chooses "' Data creazione: 07/11/2026 ";
// otherwise the creation line carries the run's date.
QStringList headerLines(const Site& site, const QString& fileName, const QStringList& description,
                        bool fixedDate = true);
// The same block as one text, each line ended by "\n", ready for a template hole.
QString headerText(const Site& site, const QString& fileName, const QStringList& description,
                   bool fixedDate = true);
// The block of the two generic templates: fixed date, "%>" in the database or author name
// broken so that it cannot end the script block, lines joined by "\n" without a last one.
QString templateHeader(const Site& site, const QString& fileName, const QStringList& description);

// Joins lines into hole text: every line ended by "\n".
QString joinLines(const QStringList& lines);

// The lines of the template `templateName` (under templates/) with `holes` filled.
QStringList renderTemplate(const QString& templateName, const gen::Holes& holes = {});

// Characters that a Windows file name cannot hold (the site is served by IIS): \ / : * ? " < > |
// and control characters. Empty when `name` is usable as a file name, else the reason.
QString fileNameProblem(const QString& name);

} // namespace zolvent::site
