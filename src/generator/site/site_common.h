#pragma once

// Helpers shared by the writers of the multi-page site.

#include "site_context.h"

#include "generator/common/template.h"

#include <QString>
#include <QStringList>

#include <map>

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

// The page names of the selected tables and queries (`selected` in name order): each gets
// "<name>.asp" and "<name>Cnf.asp" unless either would be taken by another page, as a file
// system that ignores case sees it: the site's own pages (Default, Index, Login, Logout, Menu,
// Registra), the pages of a table named before it ("Clienti" and "clienti"; "Tab" and
// "TabCnf", whose Cnf page is the other's table page), or a name Windows keeps for a device
// (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, also before a dot: "CON.x"). Those get "_" and
// the smallest number from 1 that frees both pages, at the end of the name or, for a device
// name before a dot, right after it: "Menu" gives "Menu_1.asp" and "Menu_1Cnf.asp", "CON.x"
// gives "CON_1.x.asp". Names a file name cannot hold (fileNameProblem) get no page.
struct PageNames {
    // Table name (as selected) -> page name without ".asp".
    std::map<QString, QString> byTable;
    // One line per renamed table: "Menu -> Menu_1.asp".
    QStringList renamed;
    // The page of `table`; empty when it has none.
    QString of(const QString& table) const;
};
PageNames pageNames(const QStringList& selected);

} // namespace zolvent::site
