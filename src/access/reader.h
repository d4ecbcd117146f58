#pragma once

// Reading Access databases (.mdb, and .accdb as far as libmdb goes).
//
// Every function here reads the file in a child process (a copy of the program, or the
// helper `zolvent-mdbread` where a copy cannot be made) under a time and memory limit:
// libmdb crashes or loops on some damaged files, and a damaged file must end in an
// AccessError, never take the program down with it.

#include "access/catalogue.h"
#include "core/error.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace zolvent::access {

// A file that cannot be read as an Access database. The message names the file.
class AccessError : public core::Error {
public:
    using core::Error::Error;
};

// Limits of the child process that reads a file: a desktop program gives up on a damaged
// file within seconds. Files above kLargeFile get limits in proportion to their size.
struct ReadLimits {
    int timeoutMs = 10000;                  // wall-clock time
    qint64 memoryBytes = qint64(512) << 20; // address space

    static constexpr qint64 kLargeFile = qint64(100) << 20;
    // These limits scaled for a file of `fileSize` bytes.
    ReadLimits forFileSize(qint64 fileSize) const;
};

// Tables (system ones included, with their attribute bits), fields, indexes and saved
// queries with their type, SQL text and result columns, in the order DAO enumerates them.
Catalogue readCatalogue(const QString& path, const ReadLimits& limits = {});
// The same in the helper's binary form (catalogue_wire.h), checked whole: for callers that only
// pass it on, such as `zolvent inspect --json`.
QByteArray readCatalogueWire(const QString& path, const ReadLimits& limits = {});

// ---- Rows, for the data grid ------------------------------------------------------

// One page of rows of a table. Values are typed QVariants:
//   null                       -> a null QVariant
//   Boolean                    -> bool
//   Byte, Integer, Long, BigInt -> qlonglong
//   Single, Double, Currency, Decimal -> double
//   Date                       -> QDateTime (local time, no time zone)
//   Text, Memo, GUID           -> QString
//   Binary                     -> QByteArray with the bytes
//   OLE object                 -> QByteArray, empty: its contents are not read
struct RowPage {
    std::vector<Field> columns;              // the table's fields, in column order
    std::vector<std::vector<QVariant>> rows; // at most the requested count
    qint64 first = 0;                        // index of the first row of this page
    bool atEnd = false;                      // true when no row follows this page
    qint64 tableRows = -1; // rows the table definition counts (Jet may lag after a crash)
};

// Rows first .. first+count-1 of a local table, in stored order. Queries are not run: the
// name of a query, like a missing table, raises AccessError, as does a damaged file.
RowPage readRows(const QString& path, const QString& table, qint64 first, qint64 count,
                 const ReadLimits& limits = {});

// ---- The ADO view of a database --------------------------------------------------

// A row of the tables schema rowset (OpenSchema adSchemaTables).
struct AdoTableRow {
    QString tableName;
    QString tableType; // "TABLE", "SYSTEM TABLE", "ACCESS TABLE", "LINK", "PASS-THROUGH", "VIEW"
};

// A field of the recordset "Select * from <table>".
struct AdoField {
    QString name;
    int type = adVarWChar; // AdoType
    qint64 definedSize = 0;
};

// The tables schema rowset: tables and queries, in the provider's order (by name).
std::vector<AdoTableRow> adoTables(const Catalogue& catalogue);
// The fields of "Select * from <table>" for a table of the catalogue.
std::vector<AdoField> adoFields(const Table& table);
// ADO type number and defined size of a DAO field.
AdoField adoField(const Field& field);

// ---- Locating the helper ---------------------------------------------------------

// The helper executable: $ZOLVENT_MDBREAD, else zolvent-mdbread beside the running
// executable, else the one of the build tree. Raises AccessError when none exists.
QString helperPath();

} // namespace zolvent::access
