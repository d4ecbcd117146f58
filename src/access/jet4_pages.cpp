#include "access/jet4_pages.h"

#include <algorithm>

namespace zolvent::access::jet4 {

PageFile::PageFile() {
    bytes_.reserve(64 * kPageSize);
}

std::uint32_t PageFile::allocate(std::uint8_t type) {
    const std::uint32_t n = pageCount();
    bytes_.resize(bytes_.size() + kPageSize, 0);
    std::uint8_t* p = page(n);
    p[0] = type;
    p[1] = 0x01;
    return n;
}

void DataPageWriter::openPage() {
    const std::uint32_t n = file_.allocate(kPageData);
    std::uint8_t* p = file_.page(n);
    put32(p, data::kOwner, owner_);
    put16(p, data::kFreeSpace, kPageSize - data::kHeaderSize);
    pages_.push_back(n);
    rows_ = 0;
    top_ = kPageSize;
}

RowAddress DataPageWriter::add(const Bytes& row) {
    const int size = static_cast<int>(row.size());
    const int freeBytes = top_ - (data::kRowOffsets + 2 * rows_);
    if (pages_.empty() || size + 2 > freeBytes || rows_ >= 255)
        openPage();
    std::uint8_t* p = file_.page(pages_.back());
    top_ -= size;
    std::copy(row.begin(), row.end(), p + top_);
    put16(p, data::kRowOffsets + 2 * rows_, static_cast<std::uint32_t>(top_));
    ++rows_;
    put16(p, data::kRowCount, static_cast<std::uint32_t>(rows_));
    put16(p, data::kFreeSpace, static_cast<std::uint32_t>(top_ - (data::kRowOffsets + 2 * rows_)));
    return {pages_.back(), rows_ - 1};
}

RowAddress DataPageWriter::addAlone(const Bytes& row) {
    openPage();
    return add(row);
}

std::uint8_t* DataPageWriter::rowBytes(const RowAddress& a) {
    std::uint8_t* p = file_.page(a.page);
    return p + get16(p, data::kRowOffsets + 2 * a.row);
}

Bytes usageMapRow(PageFile& file, std::vector<std::uint32_t> pages) {
    std::sort(pages.begin(), pages.end());
    Bytes row(usage::kInlineRowSize, 0);
    const std::uint32_t start = pages.empty() ? 0 : (pages.front() / 8) * 8;
    if (pages.empty() || pages.back() - start < static_cast<std::uint32_t>(usage::kInlineBits)) {
        // Type 0: the bits are in the row, from the start page on.
        row[0] = 0x00;
        put32(row.data(), 1, start);
        for (std::uint32_t pg : pages) {
            const std::uint32_t bit = pg - start;
            row[5 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
        return row;
    }
    // Type 1: the row names map pages, each covering a fixed run of pages.
    row[0] = 0x01;
    std::vector<std::uint32_t> mapPages(usage::kReferenceSlots, 0);
    for (std::uint32_t pg : pages) {
        const std::uint32_t slot = pg / usage::kPagesPerMapPage;
        if (slot >= mapPages.size())
            continue; // beyond the largest file the format can address
        if (mapPages[slot] == 0) {
            mapPages[slot] = file.allocate(kPageUsageMap);
            put16(file.page(mapPages[slot]), 2, 0);
        }
        const std::uint32_t bit = pg % usage::kPagesPerMapPage;
        file.page(mapPages[slot])[4 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
    for (std::size_t i = 0; i < mapPages.size(); ++i)
        put32(row.data(), 1 + static_cast<int>(i) * 4, mapPages[i]);
    return row;
}

} // namespace zolvent::access::jet4
