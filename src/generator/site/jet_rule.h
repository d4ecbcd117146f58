#pragma once

// The expressions Access keeps in a field's or table's properties (ValidationRule,
// DefaultValue), translated into the form the table page evaluates before a save.
//
// A rule becomes a list of tokens in postfix order, which the page runs on a stack
// (RegolaVale in templates/site/Table_metadati.inc):
//   "c"          the value of the field the rule belongs to
//   "cName"      the value of the field Name
//   "n1.5"       a number (decimal point)
//   "sText"      a text
//   "t2024-01-31 08:00:00"  a date
//   "z"          Null
//   "fDate" "fNow" "fTime"  the functions Date(), Now(), Time()
//   "o=" "o<>" "o<" "o>" "o<=" "o>=" "o+" "o-" "o*" "o/" "o&" "oand" "oor" "olike"
//                a binary operator (two operands)
//   "onot" "oneg" "oisnull"  a unary operator
//   "obetween"   three operands: value, low, high
//   "oin3"       value and the 3 items of the list that follow it
// A rule outside this form (other functions, sub-queries, Eqv...) has no tokens: the page
// leaves it to the database engine.

#include <QString>
#include <QStringList>

#include <optional>

namespace zolvent::site {

// The tokens of `rule`; `fieldRule` for a field's own rule, where a comparison without a
// left side (">=0", "Between 1 And 9", "In ('a','b')", "Like 'A*'", "Is Not Null") and a
// bare value ("'M' Or 'F'") compare the field itself. nullopt when the rule cannot be read.
std::optional<QStringList> jetRuleTokens(const QString& rule, bool fieldRule);

// The token of a default value that is a simple expression: a number, a text, Yes/No,
// True/False, Null, Date(), Now(), Time() (with or without a leading "="). nullopt otherwise.
std::optional<QString> jetDefaultToken(const QString& value);

// The names of the fields a rule's tokens read ("c" alone: none).
QStringList ruleFields(const QStringList& tokens);

} // namespace zolvent::site
