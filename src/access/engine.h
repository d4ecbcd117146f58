#pragma once

// Reading an Access file in this process through libmdb. Only the helper executable and
// the fuzz target call this: libmdb may still crash or loop on damage that our checks do
// not catch, and only a child process can be stopped from outside. Everyone else calls
// reader.h, which runs the helper.

#include "access/catalogue.h"
#include "access/query_definition.h"
#include "access/reader.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace zolvent::access::engine {

class Database {
public:
    // Opens a file read-only; raises AccessError naming `path` when it is no Access file.
    static std::unique_ptr<Database> openFile(const QString& path);
    // Opens a copy in memory (the fuzz target); `name` stands for the file in messages.
    static std::unique_ptr<Database> openBuffer(const QByteArray& data, const QString& name);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The whole structure: tables with fields and indexes, queries with SQL and columns.
    Catalogue catalogue();
    // One page of rows of a local table (see RowPage in reader.h).
    RowPage rows(const QString& table, qint64 first, qint64 count);

    struct Impl;

private:
    explicit Database(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

// A stored Date/Time value (days since 30 December 1899) as a date and time; invalid outside
// the years 100 to 9999.
QDateTime dateFromDouble(double value);
// Sends standard error, where libmdb prints what it finds wrong, to a temporary file for
// the rest of the process, so that every line of the library becomes damage of the object
// being read. Only the helper calls it; without it the library's lines are not looked at.
void captureLibraryWarnings();

// libmdb's column type code as a DAO type number, and the DAO Size of a column.
int daoTypeOfJet(int jetType);
int daoSize(int daoType, int jetSize, bool jet3);

// Whether a property block (an object's LvProp) is well formed; see engine.cpp.
bool validPropertyBlock(const QByteArray& block);

// The order in which DAO enumerates objects: by name, without regard to case.
bool jetNameLess(const QString& a, const QString& b);

} // namespace zolvent::access::engine
