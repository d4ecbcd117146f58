#pragma once

// The page channel of the writer: the whole file as pages in memory, allocated in order, plus
// the writers that fill data pages row by row and the usage maps that list a table's pages.

#include "access/jet4_bytes.h"
#include "access/jet4_format.h"

#include <cstdint>
#include <vector>

namespace zolvent::access::jet4 {

class PageFile {
public:
    PageFile();
    std::uint32_t allocate(std::uint8_t type);
    std::uint8_t* page(std::uint32_t number) {
        return &bytes_[static_cast<std::size_t>(number) * kPageSize];
    }
    std::uint32_t pageCount() const {
        return static_cast<std::uint32_t>(bytes_.size() / kPageSize);
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Where a row went.
struct RowAddress {
    std::uint32_t page = 0;
    int row = 0;
    std::uint32_t pointer() const { return dataPointer(page, row); }
};

// Fills data pages owned by one object (a table's TDEF page, "LVAL", or 0 for usage maps) with
// rows stored from the end of each page towards its header.
class DataPageWriter {
public:
    DataPageWriter(PageFile& file, std::uint32_t owner) : file_(file), owner_(owner) {}
    // Adds a row to the current page, opening a new page when it does not fit.
    RowAddress add(const Bytes& row);
    // Adds a row on a page of its own.
    RowAddress addAlone(const Bytes& row);
    // Pages this writer opened, in order.
    const std::vector<std::uint32_t>& pages() const { return pages_; }
    // Bytes of a row written before, to patch it in place (usage maps are filled last).
    std::uint8_t* rowBytes(const RowAddress& a);
    static bool fits(int rowSize) { return rowSize <= data::kMaxRowSize; }

private:
    void openPage();
    PageFile& file_;
    std::uint32_t owner_;
    std::vector<std::uint32_t> pages_;
    int rows_ = 0;
    int top_ = 0; // lowest byte used by rows on the current page
};

// The bytes of a usage map row listing `pages`; pages beyond one inline map go to map pages
// allocated from `file`.
Bytes usageMapRow(PageFile& file, std::vector<std::uint32_t> pages);

} // namespace zolvent::access::jet4
