#pragma once

// Saved queries as the engine stores them: rows of MSysQueries parsed from the SQL text.

#include "access/catalogue.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace zolvent::access::jet4 {

struct QueryRow {
    int attribute = 0;
    QString name1;     // null when empty
    QString name2;     // null when empty
    QString expression; // null when empty
    QVariant flag;     // Integer or null
};

// Attribute codes of MSysQueries rows.
enum QueryAttribute {
    kQueryStart = 0,
    kQueryType = 1,
    kQueryParameter = 2,
    kQueryFlags = 3,
    kQueryRemoteDb = 4,
    kQueryTable = 5,
    kQueryColumn = 6,
    kQueryJoin = 7,
    kQueryWhere = 8,
    kQueryGroupBy = 9,
    kQueryHaving = 10,
    kQueryOrderBy = 11,
    kQueryEnd = 255,
};

// The MSysQueries rows of `query`; throws std::invalid_argument with a description when the SQL
// text cannot be stored.
std::vector<QueryRow> queryRows(const Query& query);

} // namespace zolvent::access::jet4
