#pragma once

// Saved queries as the engine stores them: rows of MSysQueries parsed from the SQL text, and the
// SQL text the engine shows for such rows.

#include "access/catalogue.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace zolvent::access::jet4 {

struct QueryRow {
    int attribute = 0;
    QString name1;      // empty when null
    QString name2;      // empty when null
    QString expression; // empty when null
    QVariant flag;      // Integer or null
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

// Query kinds in the attribute-1 row.
enum StoredQueryKind {
    kStoredSelect = 1,
    kStoredMakeTable = 2,
    kStoredAppend = 3,
    kStoredUpdate = 4,
    kStoredDelete = 5,
    kStoredCrosstab = 6,
    kStoredDataDefinition = 7,
    kStoredPassThrough = 8,
    kStoredUnion = 9,
};

// Bits of the attribute-3 row of select queries.
enum SelectFlags {
    kSelectStar = 0x01,
    kSelectDistinct = 0x02,
    kSelectOwnerAccess = 0x04,
    kSelectDistinctRow = 0x08,
    kSelectTop = 0x10,
    kSelectPercent = 0x20,
};

// The MSysQueries rows of `query`; throws std::invalid_argument with a description when the SQL
// text cannot be stored.
std::vector<QueryRow> queryRows(const Query& query);

// The SQL text the engine gives for stored rows: clauses joined by CR LF, the last one ending
// with ";", then CR LF (union, pass-through and data-definition texts as stored).
QString sqlFromRows(const std::vector<QueryRow>& rows);

} // namespace zolvent::access::jet4
