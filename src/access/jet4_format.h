#pragma once

// Byte layout of a Jet 4 (Access 2000-2003) database file, as the public format notes of the
// open Access libraries describe it. Offsets are from the start of the page or structure named.

#include <cstdint>

namespace zolvent::access::jet4 {

inline constexpr int kPageSize = 4096;

// Page types: first byte of every page.
enum PageType : std::uint8_t {
    kPageDatabaseDefinition = 0x00,
    kPageData = 0x01,
    kPageTableDefinition = 0x02,
    kPageIndexNode = 0x03,
    kPageIndexLeaf = 0x04,
    kPageUsageMap = 0x05,
};

// Database definition page (page 0).
namespace header {
inline constexpr int kMagic = 0x00;        // 00 01 00 00
inline constexpr int kEngineName = 0x04;   // "Standard Jet DB" NUL
inline constexpr int kVersion = 0x14;      // 1 = Jet 4
inline constexpr int kEncodedStart = 0x18; // RC4-encoded block starts here
inline constexpr int kEncodedLength = 128; // ... and is this long
inline constexpr int kCodePage = 0x3C;     // 2 bytes
inline constexpr int kDatabaseKey = 0x3E;  // 4 bytes; 0 = pages are not encoded
inline constexpr int kPassword = 0x42;     // 40 bytes, masked with the creation date
inline constexpr int kPasswordLength = 40;
inline constexpr int kSortOrder = 0x6E;    // 2 bytes language id, then 2 bytes sort version
inline constexpr int kCreationDate = 0x72; // double, days since 1899-12-30
inline constexpr std::uint8_t kEncodingKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
} // namespace header

// Data page header (data pages and long value pages).
namespace data {
inline constexpr int kFreeSpace = 0x02;  // 2 bytes
inline constexpr int kOwner = 0x04;      // 4 bytes: TDEF page, or "LVAL", or 0 for usage maps
inline constexpr int kRowCount = 0x0C;   // 2 bytes
inline constexpr int kRowOffsets = 0x0E; // 2 bytes per row
inline constexpr int kHeaderSize = 0x0E;
// Largest row a data page can hold (one row, one offset).
inline constexpr int kMaxRowSize = kPageSize - kHeaderSize - 2;
} // namespace data

// Table definition page.
namespace tdef {
inline constexpr int kFreeSpace = 0x02; // free bytes minus 8
inline constexpr int kNextPage = 0x04;  // continuation page, 0 if none
inline constexpr int kLength = 0x08;    // bytes of definition on the first page
inline constexpr int kRowCount = 0x10;
inline constexpr int kAutoNumber = 0x14;
inline constexpr int kAutoNumberFlag = 0x18;
inline constexpr int kTableType = 0x28; // 0x4E user, 0x53 system
inline constexpr int kMaxColumns = 0x29;
inline constexpr int kVarColumns = 0x2B;
inline constexpr int kColumns = 0x2D;
inline constexpr int kLogicalIndexes = 0x2F;
inline constexpr int kRealIndexes = 0x33;
inline constexpr int kUsedPagesMap = 0x37; // data pointer to the usage map row
inline constexpr int kFreePagesMap = 0x3B;
inline constexpr int kRealIndexCounts = 0x3F; // 12 bytes per real index, then the columns
inline constexpr int kRealIndexCountSize = 12;
inline constexpr int kColumnSize = 25;
inline constexpr int kRealIndexSize = 52;
inline constexpr int kLogicalIndexSize = 28;
inline constexpr int kHeaderSize = 8; // bytes at the head of continuation pages too
inline constexpr std::uint8_t kUserTable = 0x4E;
inline constexpr std::uint8_t kSystemTable = 0x53;
} // namespace tdef

// Column descriptor (25 bytes).
namespace column {
inline constexpr int kType = 0;
inline constexpr int kNumber = 5;
inline constexpr int kVarIndex = 7;
inline constexpr int kNumber2 = 9;
inline constexpr int kMisc = 11; // sort order of text, or precision/scale of decimals
inline constexpr int kMiscExt = 13;
inline constexpr int kFlags = 15;
inline constexpr int kExtFlags = 16; // 0x01: compressed unicode
inline constexpr int kFixedOffset = 21;
inline constexpr int kLength = 23;
inline constexpr std::uint8_t kFlagFixed = 0x01;
inline constexpr std::uint8_t kFlagNullable = 0x02;
inline constexpr std::uint8_t kFlagAutoNumber = 0x04;
inline constexpr std::uint8_t kFlagReplicationId = 0x40; // GUID numbered by the engine
inline constexpr std::uint8_t kFlagUpdatable = 0x10;
inline constexpr std::uint8_t kExtCompressed = 0x01;
} // namespace column

// Index pages.
namespace index {
inline constexpr int kFreeSpace = 0x02;
inline constexpr int kParent = 0x04;   // TDEF page of the table
inline constexpr int kPrevPage = 0x0C; // pages of the same level, 0 at either end
inline constexpr int kNextPage = 0x10;
inline constexpr int kTailPage = 0x14;     // a node's last child when no entry names it; 0: none
inline constexpr int kPrefixLength = 0x18; // bytes the entries share with the first one
inline constexpr int kEntryMask = 0x1B;    // bit mask of entry ends
inline constexpr int kFirstEntry = 0x1E0;
inline constexpr int kCapacity = kPageSize - kFirstEntry;
inline constexpr std::uint8_t kFlagUnique = 0x01;
inline constexpr std::uint8_t kFlagIgnoreNulls = 0x02;
inline constexpr std::uint8_t kFlagRequired = 0x08;
inline constexpr std::uint8_t kAscending = 0x01; // order byte of an index column; 0: descending
inline constexpr std::uint8_t kTypePrimary = 1;  // logical index kinds
inline constexpr std::uint8_t kTypeForeign = 2;
} // namespace index

// Long value (memo / OLE) references, 12 bytes in the row.
namespace lval {
inline constexpr std::uint8_t kInline = 0x80;
inline constexpr std::uint8_t kSinglePage = 0x40;
inline constexpr std::uint8_t kChained = 0x00;
inline constexpr int kReferenceSize = 12;
} // namespace lval

// Usage map rows: type byte, start page, 64 bytes of bits.
namespace usage {
inline constexpr int kInlineBits = 64 * 8;
inline constexpr int kInlineRowSize = 1 + 4 + 64;
inline constexpr int kPagesPerMapPage = (kPageSize - 4) * 8;
inline constexpr int kReferenceSlots =
    (kInlineRowSize - 1) / 4; // map pages one reference row names
} // namespace usage

// Column type codes of the file (the DAO numbers of the same types differ for Decimal).
enum ColumnType : std::uint8_t {
    kBool = 0x01,
    kByte = 0x02,
    kInt = 0x03,
    kLong = 0x04,
    kMoney = 0x05,
    kFloat = 0x06,
    kDouble = 0x07,
    kDateTime = 0x08,
    kBinary = 0x09,
    kText = 0x0A,
    kOle = 0x0B,
    kMemo = 0x0C,
    kGuid = 0x0F,
    kNumeric = 0x10,
};

inline constexpr std::uint16_t kGeneralSortOrder = 0x0409;
inline constexpr std::uint16_t kCodePage1252 = 1252;

} // namespace zolvent::access::jet4
