#pragma once

// The column and index parts of a table definition (TDEF), read from its bytes.
//
// libmdb reads the columns well, but not the indexes: it pairs each real index (the stored
// key: columns, root page, flags) with the logical index (name, kind) of the same number,
// while Jet pairs them through the number the logical index names. Files where the two
// numberings differ (an index dropped or shared, a table copied by Access) are common, and
// libmdb then reads keys from the wrong place. This reading follows Jet.
//
// A definition, whole (its continuation pages appended after their 8-byte header):
//   header (Jet 3: 43 bytes, Jet 4: 63)        column count at 25 / 45 (2 bytes), logical
//                                               index count at 27 / 47, real index count
//                                               at 31 / 51 (4 bytes each)
//   real index entries (8 / 12 bytes each)      row counts: not read
//   column entries (18 / 25 bytes each)         type at 0, column number at 1 / 5 (2 bytes),
//                                               Jet 4: extra flags at 16 (0xC0: calculated)
//   column names                                 length (1 / 2 bytes), then the name
//   real index definitions (39 / 52 bytes)      Jet 4: 4 unknown bytes; then ten key
//                                               columns (2-byte number, 0xFFFF unused, and
//                                               1 byte of flags), usage map (4), root page
//                                               (4), Jet 4: 4 unknown bytes, flags (1),
//                                               Jet 4: 5 unknown bytes
//   logical index entries (20 / 28 bytes)       Jet 4: 4 unknown bytes; index number (4),
//                                               real index number (4), foreign key: kind
//                                               (1), index (4), table page (4), update and
//                                               delete rules (1 + 1); index type (1: primary
//                                               key, 2: foreign side of a relationship);
//                                               Jet 4: 4 unknown bytes
//   logical index names                          length (1 / 2 bytes), then the name

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace zolvent::access {

struct DefinedColumn {
    int type = 0;
    int number = 0; // as index definitions name it; not the position after deletions
    QString name;
    bool calculated = false; // Access 2010 and later: an expression's result, typed elsewhere
};

struct DefinedIndex {
    QString name;
    int type = 0; // 1 primary key, 2 foreign side of a relationship, 0 other
    bool unique = false;
    std::vector<int> columnNumbers; // key columns in order, unused slots left out
    std::vector<bool> descending;   // per key column; empty when all are ascending
    std::uint32_t rootPage = 0;
};

// A real index: the stored key, which one or more logical indexes use.
struct DefinedKey {
    std::uint32_t rootPage = 0;
    bool ignoresNulls = false; // rows with a Null key have no entry
};

struct TableDefinitionParts {
    std::vector<DefinedColumn> columns;
    std::vector<DefinedKey> keys;      // real indexes, in stored order
    std::vector<DefinedIndex> indexes; // logical indexes, in stored order
};

// Reads the columns and indexes of a whole definition. Returns what is impossible in it
// (empty when nothing): a part that runs past the end, a logical index naming a real index
// that does not exist, an index without key columns.
QString readTableDefinitionParts(const QByteArray& definition, bool jet3,
                                 TableDefinitionParts& out);

} // namespace zolvent::access
