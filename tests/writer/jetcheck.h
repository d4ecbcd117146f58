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

} // namespace zolvent::access::testing
