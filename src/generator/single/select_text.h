#pragma once

// Reading a saved select query's text for the single-page catalogue and the field-definitions
// report: the select items, the FROM and ORDER BY clauses, the filter field and the tables
// the items come from.

#include <QString>
#include <QStringList>

namespace zolvent::single {

// The select list with its top-level commas (outside parentheses and quoted strings) replaced
// by the character code 1.
QString SeparaCampiSelect(const QString& selectList);

// Sorts the names in place, comparing without regard to case (an exchange sort: each position
// in turn takes the smallest of the names after it).
void OrdinaNomi(QStringList& names);

// A saved select query's text taken apart.
struct SelectSalvata {
    QStringList campi;    // the select items, trimmed, without " AS alias"
    QString from;         // the FROM clause without the word FROM
    QString order;        // the ORDER BY clause without the words ORDER BY; empty when none
    QString filtro;       // the first field of the ORDER BY clause without DESC / ASC
    QStringList prefissi; // distinct table prefixes of the items, in order of appearance
};

// Takes a query's SQL text apart. Line breaks and tabs count as blanks, brackets are dropped,
// one final ";" is ignored. The FROM clause ends at the first WHERE, GROUP BY or ORDER BY; the
// WHERE and GROUP BY clauses are not kept. A leading DISTINCT, DISTINCTROW, ALL or TOP n
// [PERCENT] is not an item. Table prefixes: the tables of the items' qualified names, in order of
// appearance, compared without regard to case: "Clienti.Nome" gives Clienti, an expression
// Sum(Fatture.Importo) gives Fatture (never "Sum(Fatture"); quoted texts and numbers give none.
SelectSalvata analizzaSelect(const QString& sql);

} // namespace zolvent::single
