/*
 * Opens an Access file through libmdb and turns what it finds into plain structs for the writer
 * tests to compare. readWithLibmdb walks the catalogue once. It records each query entry, and for
 * each non-system table it records the columns, the indexes and, if asked, the rows through
 * fetchRows. msysQueriesRows runs fetchRows on the MSysQueries table and flattens six of its
 * columns into pipe-joined lines. storedQuerySql splits those lines back, groups them by object id
 * and rebuilds each query's SQL. Each function opens its own handle, and the unique_ptr deleters
 * release the handle and table definitions on every exit, throws included.
 */
#include "libmdb_read.h"

#include "access/jet4_queries.h"

#include <mdbtools.h>

#include <memory>
#include <stdexcept>

namespace zolvent::access::testing {

namespace {

// Deleter that lets a Handle close the libmdb file when it leaves scope, also when a later step
// throws.
struct HandleCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;
using TableDef = std::unique_ptr<MdbTableDef, TableFreer>;

// Binds one buffer per column, fetches every row from the first, and renders each value as text,
// with "<null>" for Null. OLE values are read in full and shown as hex, so the two bytes 0x41 0x00
// become "4100".
std::vector<QStringList> fetchRows(MdbHandle* mdb, MdbTableDef* t) {
    const unsigned n = t->num_cols;
    // Each buffer is one byte longer than the 1 << 20 bind size that readWithLibmdb sets.
    std::vector<std::vector<char>> buffers(n, std::vector<char>((1 << 20) + 1));
    std::vector<int> lengths(n, 0);
    for (unsigned i = 0; i < n; ++i)
        mdb_bind_column(t, static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
    std::vector<QStringList> rows;
    mdb_rewind_table(t);
    while (mdb_fetch_row(t)) {
        QStringList row;
        for (unsigned i = 0; i < n; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            if (col->col_type == MDB_OLE) {
                size_t size = 0;
                // A zero bound length means Null, so the full read is skipped; the block it
                // returns is released below with g_free.
                void* data = lengths[i] ? mdb_ole_read_full(mdb, col, &size) : nullptr;
                row << (data ? QString::fromLatin1(QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)).toHex())
                             : QStringLiteral("<null>"));
                g_free(data);
            } else if (col->col_type == MDB_BOOL) {
                // Booleans are taken as the buffer's text up to its terminator, with no length
                // check, so this branch never yields "<null>".
                row << QString::fromUtf8(buffers[i].data());
            } else {
                // For every other type, a zero bound length stands for Null.
                row << (lengths[i] ? QString::fromUtf8(buffers[i].data(), lengths[i]) : QStringLiteral("<null>"));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

LibmdbDatabase readWithLibmdb(const QString& path, bool withRows) {
    Handle mdb(mdb_open(path.toLocal8Bit().constData(), MDB_NOFLAGS));
    if (!mdb)
        throw std::runtime_error("libmdb cannot open " + path.toStdString());
    // Makes Date/Time values print as year-month-day hour:minute:second text, the same way in
    // every dump.
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_bind_size(mdb.get(), 1 << 20);
    if (!mdb_read_catalog(mdb.get(), MDB_ANY))
        throw std::runtime_error("libmdb cannot read the catalogue of " + path.toStdString());
    LibmdbDatabase db;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        const QString name = QString::fromUtf8(entry->object_name);
        if (entry->object_type == MDB_QUERY) {
            db.queries << name;
            // Only the lower 24 bits of table_pg are kept, the same key that storedQuerySql groups
            // by.
            db.queryEntries.push_back({name, entry->flags, entry->table_pg & 0xFFFFFFul});
            continue;
        }
        // Skips system tables and every object that is neither a query nor a table.
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        TableDef t(mdb_read_table(entry));
        if (!t)
            throw std::runtime_error("libmdb cannot read table " + name.toStdString());
        // Columns are read first, because the index loop maps key column numbers onto out.fields.
        mdb_read_columns(t.get());
        mdb_read_indices(t.get());
        LibmdbTable out;
        out.name = name;
        out.tdefPage = entry->table_pg;
        out.rowCount = static_cast<int>(t->num_rows);
        for (unsigned c = 0; c < t->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
            out.fields.push_back({QString::fromUtf8(col->name), col->col_type, col->col_size,
                                  col->is_long_auto != 0});
        }
        // A null indices array is tolerated. Entries of type 2 are left out, type 1 marks the
        // primary key, and its fields also become primaryKey.
        for (unsigned x = 0; t->indices && x < t->num_idxs; ++x) {
            auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, x));
            if (idx->index_type == 2)
                continue;
            Index index{QString::fromUtf8(idx->name),
                        idx->index_type == 1,
                        (idx->flags & MDB_IDX_UNIQUE) != 0,
                        {}};
            // key_col_num is 1-based, so key column 3 names out.fields[2].
            for (unsigned k = 0; k < idx->num_keys; ++k)
                index.fields << out.fields[static_cast<std::size_t>(idx->key_col_num[k] - 1)].name;
            if (index.primary)
                out.primaryKey = index.fields;
            out.indexes.push_back(index);
        }
        if (withRows)
            out.rows = fetchRows(mdb.get(), t.get());
        db.tables.push_back(std::move(out));
    }
    return db;
}

QStringList msysQueriesRows(const QString& path) {
    Handle mdb(mdb_open(path.toLocal8Bit().constData(), MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_ANY))
        throw std::runtime_error("libmdb cannot open " + path.toStdString());
    // The libmdb call takes a non-const gchar*, hence the const_cast on the literal.
    TableDef t(mdb_read_table_by_name(mdb.get(), const_cast<gchar*>("MSysQueries"), MDB_TABLE));
    if (!t)
        throw std::runtime_error("no MSysQueries");
    mdb_read_columns(t.get());
    QStringList out;
    for (const QStringList& r : fetchRows(mdb.get(), t.get()))
        out << QStringList{r[0], r[1], r[3], r[4], r[5], r[6]}.join(u'|');
    return out;
}

// Splits each line into its six fields. "<null>" becomes a null QString for the name and
// expression fields and an empty optional for the flag. Rows are grouped by the lower 24 bits of
// ObjectId, so 0x01000005 and 0x00000005 both land under 5, and each group becomes one SQL text.
std::map<unsigned long, QString> storedQuerySql(const QString& path) {
    std::map<unsigned long, std::vector<QueryRow>> byId;
    for (const QString& line : msysQueriesRows(path)) {
        const QStringList f = line.split(u'|');
        auto val = [](const QString& s) { return s == "<null>" ? QString() : s; };
        byId[static_cast<unsigned long>(f[0].toLongLong()) & 0xFFFFFFul].push_back(
            {f[1].toInt(), val(f[2]), val(f[3]), val(f[4]),
             f[5] == "<null>" ? std::nullopt : std::optional(f[5].toInt())});
    }
    std::map<unsigned long, QString> out;
    for (const auto& [id, rows] : byId)
        out[id] = QueryDefinition::fromRows(rows).sql();
    return out;
}

} // namespace zolvent::access::testing
