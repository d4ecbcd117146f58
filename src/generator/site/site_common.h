#pragma once

// Helpers shared by the writers of the multi-page site.

#include "site_context.h"

#include "core/procedure.h"
#include "generator/common/template.h"

#include <QString>
#include <QStringList>

namespace zolvent::site {

// The standard comment block of a server-side file, with the project's database and author
// (escaped for a VBScript comment). `fixedDate` chooses "' Data creazione: 07/11/2026 ";
// otherwise the creation line carries ctx.today.
QStringList headerLines(const SiteContext& ctx, const QString& fileName,
                        const QStringList& description, bool fixedDate = true);
// The same block as one text, each line ended by "\n", ready for a template hole.
QString headerText(const SiteContext& ctx, const QString& fileName, const QStringList& description,
                   bool fixedDate = true);

// Joins lines into hole text: every line ended by "\n".
QString joinLines(const QStringList& lines);

// The error reporting of a writer: "Procedura <name> - " with the description, titled "Errore".
inline core::Procedure writerProcedure(SiteContext& ctx, const QString& name) {
    return core::Procedure(ctx.ui, QStringLiteral("Procedura ") + name + QStringLiteral(" - "));
}

// Renders the template `templateName` (under templates/) with `holes` and writes it to
// `relativePath` through the sink. Failures are reported through `proc`; true on success.
bool writeTemplate(SiteContext& ctx, core::Procedure& proc, const QString& relativePath,
                   const QString& templateName, const gen::Holes& holes);

// Writes ready lines to `relativePath`, reporting a failure through `proc`.
bool writeLines(SiteContext& ctx, core::Procedure& proc, const QString& relativePath,
                const QStringList& lines);

// Characters that a Windows file name cannot hold (the site is served by IIS): \ / : * ? " < > |
// and control characters. Empty when `name` is usable as a file name, else the reason.
QString fileNameProblem(const QString& name);

} // namespace zolvent::site
