#pragma once

// The table creator: turns one table's columns, indexes and rows into its TDEF page, data pages,
// long value pages, index pages and usage maps.

#include "access/jet4_pages.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace zolvent::access::jet4 {

struct ColumnLayout {
    QString name;
    std::uint8_t type = kText;  // file column type code
    int length = 0;             // bytes in the row; 0 for memo and OLE
    bool compressed = false;    // text stored in the compressed form when shorter
    bool autoNumber = false;    // Long numbered by the engine
    bool replicationId = false; // GUID numbered by the engine
    int precision = 18;         // Decimal only
    int scale = 0;              // Decimal only
    // Layout, filled by layoutColumns().
    bool fixed = false;
    int number = 0;
    int varIndex = 0;
    int fixedOffset = 0;
};

struct IndexLayout {
    QString name;
    bool primary = false;
    bool unique = false;
    std::vector<int> columns;     // positions in the column list, key order
    std::vector<bool> descending; // per column; empty: all ascending
    // The index of one end of an enforced relationship: the table at the other end (its
    // definition page) and the number of its index there. Both ends have one; the referenced
    // ("one") side's is unique.
    bool foreign = false;
    bool referencedSide = false;
    int otherIndex = -1;
    std::uint32_t otherTablePage = 0;
    bool cascadeUpdates = false;
    bool cascadeDeletes = false;
    bool cascadeNulls = false;

    bool isDescending(std::size_t k) const { return k < descending.size() && descending[k]; }
};

struct TableLayout {
    QString name;
    bool system = false;
    std::vector<ColumnLayout> columns;
    std::vector<IndexLayout> indexes;
};

using Row = std::vector<QVariant>;

// Assigns column numbers, fixed offsets and variable slots; throws std::invalid_argument when the
// fixed part of a row cannot fit a page.
void layoutColumns(TableLayout& table);

// Rows of usage maps, on data pages owned by no table; filled when a table is complete.
class UsageMapStore {
public:
    explicit UsageMapStore(PageFile& file) : file_(file), rows_(file, 0) {}
    // Reserves a map row and returns its data pointer.
    RowAddress reserve();
    void fill(const RowAddress& at, const std::vector<std::uint32_t>& pages);

private:
    PageFile& file_;
    DataPageWriter rows_;
};

// Writes `table` with `rows` into `file`; the TDEF goes to `tdefPage` (allocated by the caller).
// Throws std::invalid_argument with a description naming the failing row or field.
void writeTable(PageFile& file, UsageMapStore& maps, std::uint32_t tdefPage,
                const TableLayout& table, const std::vector<Row>& rows);

} // namespace zolvent::access::jet4
