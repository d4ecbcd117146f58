#pragma once

// Reads an Access file back through libmdb for the writer's round-trip tests: catalogue (tables,
// columns, primary keys, saved queries) and rows as text.

#include "access/catalogue.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace zolvent::access::testing {

struct LibmdbTable {
    QString name;
    unsigned long tdefPage = 0;
    std::vector<Field> fields; // type: libmdb column type code; size: bytes as the file says
    QStringList primaryKey;
    std::vector<Index> indexes; // primary and other indexes, not the foreign-key side of relations
    int rowCount = 0;
    std::vector<QStringList> rows; // values as libmdb prints them; "<null>" for Null
};

struct LibmdbQuery {
    QString name;
    int flags = 0;              // MSysObjects.Flags: the DAO query type for the kinds we write
    unsigned long objectId = 0; // lower 24 bits of MSysObjects.Id
};

struct LibmdbDatabase {
    std::vector<LibmdbTable> tables;   // user tables in catalogue order
    QStringList queries;               // saved query names
    std::vector<LibmdbQuery> queryEntries;
};

// Throws std::runtime_error when the file cannot be opened.
LibmdbDatabase readWithLibmdb(const QString& path, bool withRows = true);

// MSysQueries rows of the file as "ObjectId|Attribute|Name1|Name2|Expression|Flag" lines.
QStringList msysQueriesRows(const QString& path);

// The SQL text of every saved query, from its MSysQueries rows, by lower 24 bits of the id.
std::map<unsigned long, QString> storedQuerySql(const QString& path);

} // namespace zolvent::access::testing
