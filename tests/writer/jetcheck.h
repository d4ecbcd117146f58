#pragma once

// jetcheck (an independent reader that finds objects and rows through the indexes, as Jet does)
// for the writer's tests: its reading of a file, and that reading as facts per category.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace zolvent::access::testing {

// Empty when Java or jetcheck is missing; the reason then goes to `why`.
bool haveJetcheck(QString* why = nullptr);

// jetcheck's JSON for `file`; {"open": false, "error": ...} when it cannot run or read it.
QJsonObject jetcheck(const QString& file);

// The problems jetcheck lists.
QStringList jetcheckProblems(const QJsonObject& reading);

// What a reading says of the user tables, one set of facts per category: "fields",
// "required", "allowZeroLength", "defaultValue", "autoNumber", "indexes" (with the direction
// of each column; the engine's own names of relationship indexes, ".rB" ..., as ".r"),
// "relationships" (with integrity and cascaded deletes).
using Facts = std::map<QString, std::set<QString>>;
Facts jetcheckFacts(const QJsonObject& reading);

// The categories of jetcheckFacts, in the order reports list them.
QStringList factCategories();

// The properties of every table and field as Jackcess reads them (tests/access/JetProperties.java,
// compiled with javac on first use): {"TABLE": {"table": {...}, "columns": {"FIELD": {...}}}};
// empty when javac is missing or the file cannot be read.
QJsonObject jetProperties(const QString& file);
bool haveJavac();

// Adds to `facts` what the properties say of the user tables, one category each: "caption",
// "description" (of tables and fields), "validationRule", "validationText" (of tables and
// fields), "format", "inputMask", "decimalPlaces", "lookup" (DisplayControl, RowSourceType,
// RowSource, BoundColumn, ColumnCount, ColumnWidths, LimitToList together). An absent property
// and one at its default (DecimalPlaces 255, Auto) are no fact.
void addPropertyFacts(Facts& facts, const QJsonObject& properties);

} // namespace zolvent::access::testing
