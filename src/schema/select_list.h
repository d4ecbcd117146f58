#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace zolvent::schema {

// A column of a query's select list as the catalogue keeps it: the name without its table
// part and the alias after " as ", both in lower case and without brackets; `prefisso` is
// the table part that qualified the name (lower case, no brackets), empty when none.
struct ColonnaSelect {
    QString campo;
    QString alias;
    QString prefisso;
};

// The columns of the select list of a saved query's text (any case, clauses on one line or
// several). The list is split at the commas outside parentheses, brackets and quotes; a
// PARAMETERS declaration and the DISTINCT, DISTINCTROW, ALL and TOP words are skipped. A
// text with no SELECT gives no column.
std::vector<ColonnaSelect> colonneSelect(const QString& sql);

// The tables that the FROM clause of a query's text names, as they are written (lower
// case, no brackets), in order; and the aliases given to them with AS (alias -> table).
struct TabelleFrom {
    QStringList tabelle;
    QHash<QString, QString> alias;
};
TabelleFrom tabelleFrom(const QString& sql);

} // namespace zolvent::schema
