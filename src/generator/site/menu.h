#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zolvent::site {

// Buttons per column of the menu for n selected tables: n/3 rounded to the nearest whole
// number in the first two columns, one more in the third when n is not a multiple of 3,
// each column only while rows remain (the first is always written).
std::vector<int> menuColumns(int n);
// One menu button: the trimmed name as the label (HTML text) and in the link (URL, then
// JavaScript string, then HTML attribute); the link goes to `pagina` instead when the run
// gave the table's pages another name (pageNames).
QString menuButton(const QString& nomeTabella, const QString& pagina = {});
// The tables that get a page (CreaTabella refuses a name that no file name can hold), in the
// given order: the menu offers a button only for these.
QStringList tablesWithPage(const QStringList& names);

} // namespace zolvent::site
