#pragma once

// Writes a new Jet 4 (Access 2000) database file from a catalogue and rows of data.

#include "access/catalogue.h"
#include "core/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace zolvent::access {

// A failure of the writer; the message names the table or query concerned.
class WriterError : public core::Error {
public:
    using Error::Error;
};

// The rows of one table, each with one value per field in field order. Values: a null QVariant
// for Null; bool; integers; double; QDate / QDateTime (or ISO text) for Date/Time; QString for
// Text and Memo; QByteArray for OLE and Binary; QUuid or its text for GUID; decimal text or a
// double for Decimal and Currency.
struct TableData {
    QString table;
    std::vector<std::vector<QVariant>> rows;
};

struct WriteOptions {
    // Creation time stamped on the file and its objects; the current time when invalid.
    QDateTime created;
};

// The whole file in memory.
QByteArray buildDatabase(const Catalogue& catalogue, const std::vector<TableData>& rows = {},
                         const WriteOptions& options = {});

// Writes the file to `path`: the file is built completely first, written beside the target and
// renamed over it only when complete; on failure no file is left behind and an existing one is
// untouched.
void writeDatabase(const QString& path, const Catalogue& catalogue,
                   const std::vector<TableData>& rows = {}, const WriteOptions& options = {});

} // namespace zolvent::access
