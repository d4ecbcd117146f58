#pragma once

// The catalogue and row pages as JSON: how the helper process hands them to the caller,
// and the form of `zolvent inspect --json`.

#include "access/catalogue.h"
#include "access/reader.h"

#include <QJsonObject>

namespace zolvent::access {

// {"tables":[{"name","attributes"[,"description","validationRule","validationText"],
//   "fields":[{"name","type","size"[,"autoNumber":true][,"required":true][,"allowZeroLength":true]
//     [,"defaultValue","caption","description","validationRule","validationText","format",
//     "inputMask","decimalPlaces"][,"calculated":true,"expression"][,"extendedDate":true]
//     [,"lookup":{"displayControl","rowSourceType","rowSource",
//     "boundColumn","columnCount","columnWidths","limitToList"}]}],"primaryKey":[..],
//   "indexes":[{"name","primary","unique","fields"}]}],
// (the members in brackets left out when empty or at their default: DecimalPlaces 255, Auto)
//  "queries":[{"name","type","sql","columns":[{"name","type","size","sourceTable"}]}],
//  "relationships":[{"name","attributes","table","fields","referencedTable","referencedFields"}]}
QJsonObject toJson(const Catalogue& catalogue);
// The reverse of toJson; raises AccessError naming `origin` on a malformed document.
Catalogue catalogueFromJson(const QJsonObject& json, const QString& origin);

// {"first":n,"atEnd":bool,"columns":[{"name","type","size"}],"rows":[[...]]}
QJsonObject toJson(const RowPage& page);
RowPage rowPageFromJson(const QJsonObject& json, const QString& origin);

} // namespace zolvent::access
