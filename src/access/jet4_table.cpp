#include "access/jet4_table.h"

#include "access/jet4_values.h"

#include <algorithm>
#include <stdexcept>

namespace zolvent::access::jet4 {

namespace {

// "LVAL" in the owner field of long value pages.
constexpr std::uint32_t kLvalOwner = 0x4C41564Cu;
// Constants Access puts in the unknown words of column, real index and logical index entries.
constexpr std::uint32_t kColumnMarker = 0x0659;
constexpr std::uint32_t kRealIndexMarker = 0x0783;
// Memo and OLE values up to this many bytes stay in the row.
constexpr int kInlineLongValue = 64;
constexpr int kMaxLongValue = 0x3FFFFF;

bool isLongValue(std::uint8_t type) {
    return type == kMemo || type == kOle;
}
bool isVariable(std::uint8_t type) {
    return type == kText || type == kBinary || isLongValue(type);
}

QString describeColumn(const ColumnLayout& c) {
    return QStringLiteral("campo \"%1\"").arg(c.name);
}

// Long values of one column go to pages of their own, listed by the column's usage maps.
struct LongValueColumn {
    int column = 0;
    DataPageWriter pages;
    RowAddress usedMap, freeMap;
};

Bytes longValueBytes(const ColumnLayout& col, const QVariant& v) {
    if (col.type == kMemo) {
        const QString s = v.toString();
        return encodeText(s, col.compressed && s.size() <= 1024);
    }
    const QByteArray a = v.toByteArray();
    return Bytes(a.begin(), a.end());
}

Bytes longValueReference(const Bytes& value, DataPageWriter& lval) {
    const int size = static_cast<int>(value.size());
    if (size > kMaxLongValue)
        throw std::invalid_argument("valore troppo lungo");
    Bytes ref;
    append8(ref, size & 0xFF);
    append8(ref, (size >> 8) & 0xFF);
    append8(ref, (size >> 16) & 0xFF);
    if (size <= kInlineLongValue) {
        append8(ref, lval::kInline);
        appendZeros(ref, 8);
        appendBytes(ref, value);
        return ref;
    }
    if (size <= data::kMaxRowSize) {
        const RowAddress at = lval.add(value);
        append8(ref, lval::kSinglePage);
        append32(ref, at.pointer());
        append32(ref, 0);
        return ref;
    }
    // A chain of pages, each row starting with the address of the next one; written from the
    // last piece so that every row knows its successor.
    const int chunk = data::kMaxRowSize - 4;
    std::vector<int> starts;
    for (int off = 0; off < size; off += chunk)
        starts.push_back(off);
    std::uint32_t next = 0;
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        const int len = std::min(chunk, size - *it);
        Bytes row;
        append32(row, next);
        row.insert(row.end(), value.begin() + *it, value.begin() + *it + len);
        next = lval.addAlone(row).pointer();
    }
    append8(ref, lval::kChained);
    append32(ref, next);
    append32(ref, 0);
    return ref;
}

Bytes encodeRow(const TableLayout& t, const Row& row, std::vector<LongValueColumn>& longs,
                int varCount, int fixedSize) {
    const int n = static_cast<int>(t.columns.size());
    Bytes b;
    append16(b, static_cast<std::uint32_t>(n));
    appendZeros(b, static_cast<std::size_t>(fixedSize));
    Bytes mask(static_cast<std::size_t>((n + 7) / 8), 0);
    auto setBit = [&](int i) {
        mask[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(1u << (i % 8));
    };
    std::vector<int> varOffsets(static_cast<std::size_t>(varCount), 0);
    for (int i = 0; i < n; ++i) {
        const ColumnLayout& c = t.columns[static_cast<std::size_t>(i)];
        const QVariant& v = row[static_cast<std::size_t>(i)];
        if (!c.fixed)
            continue;
        if (c.type == kBool) {
            if (!v.isNull() && v.toBool())
                setBit(i);
            continue;
        }
        if (v.isNull())
            continue;
        try {
            const Bytes x = encodeFixed(c.type, v, c.scale);
            std::copy(x.begin(), x.end(), b.begin() + 2 + c.fixedOffset);
        } catch (const std::invalid_argument&) {
            throw std::invalid_argument(QStringLiteral("%1: valore non valido \"%2\"")
                                            .arg(describeColumn(c), v.toString())
                                            .toStdString());
        }
        setBit(i);
    }
    for (int i = 0; i < n; ++i) {
        const ColumnLayout& c = t.columns[static_cast<std::size_t>(i)];
        if (c.fixed)
            continue;
        varOffsets[static_cast<std::size_t>(c.varIndex)] = static_cast<int>(b.size());
        const QVariant& v = row[static_cast<std::size_t>(i)];
        if (v.isNull())
            continue;
        if (c.type == kText) {
            const QString s = v.toString();
            if (s.size() * 2 > c.length)
                throw std::invalid_argument(QStringLiteral("%1: testo più lungo di %2 caratteri")
                                                .arg(describeColumn(c))
                                                .arg(c.length / 2)
                                                .toStdString());
            appendBytes(b, encodeText(s, c.compressed));
        } else if (c.type == kBinary) {
            const QByteArray a = v.toByteArray();
            if (a.size() > c.length)
                throw std::invalid_argument(QStringLiteral("%1: dato binario troppo lungo")
                                                .arg(describeColumn(c))
                                                .toStdString());
            b.insert(b.end(), a.begin(), a.end());
        } else {
            auto it = std::find_if(longs.begin(), longs.end(),
                                   [&](const LongValueColumn& l) { return l.column == i; });
            try {
                appendBytes(b, longValueReference(longValueBytes(c, v), it->pages));
            } catch (const std::invalid_argument& e) {
                throw std::invalid_argument(QStringLiteral("%1: %2")
                                                .arg(describeColumn(c), QString::fromUtf8(e.what()))
                                                .toStdString());
            }
        }
        setBit(i);
    }
    if (varCount > 0) {
        append16(b, static_cast<std::uint32_t>(b.size())); // end of the variable data
        for (int v = varCount - 1; v >= 0; --v)
            append16(b, static_cast<std::uint32_t>(varOffsets[static_cast<std::size_t>(v)]));
        append16(b, static_cast<std::uint32_t>(varCount));
    }
    appendBytes(b, mask);
    return b;
}

// Index pages of one index: leaves holding every entry in key order, and node levels above them
// until one page is the root. Returns the root page; `pages` gets every page written.
std::uint32_t writeIndexPages(PageFile& file, std::uint32_t tdefPage, std::vector<Bytes> entries,
                              std::vector<std::uint32_t>& pages) {
    std::sort(entries.begin(), entries.end());
    bool leaf = true;
    for (;;) {
        // Split the entries of this level into pages.
        std::vector<std::vector<Bytes>> groups(1);
        int used = 0;
        for (Bytes& e : entries) {
            const int size = static_cast<int>(e.size());
            if (used + size > index::kCapacity && !groups.back().empty()) {
                groups.emplace_back();
                used = 0;
            }
            groups.back().push_back(std::move(e));
            used += size;
        }
        std::vector<std::uint32_t> levelPages;
        for (std::size_t g = 0; g < groups.size(); ++g)
            levelPages.push_back(file.allocate(leaf ? kPageIndexLeaf : kPageIndexNode));
        std::vector<Bytes> parentEntries;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            std::uint8_t* p = file.page(levelPages[g]);
            put32(p, index::kParent, tdefPage);
            put32(p, index::kPrevPage, g > 0 ? levelPages[g - 1] : 0);
            put32(p, index::kNextPage, g + 1 < groups.size() ? levelPages[g + 1] : 0);
            put32(p, index::kTailPage, 0);
            put16(p, index::kPrefixLength, 0);
            int pos = 0;
            for (const Bytes& e : groups[g]) {
                std::copy(e.begin(), e.end(), p + index::kFirstEntry + pos);
                pos += static_cast<int>(e.size());
                p[index::kEntryMask + pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
            }
            put16(p, index::kFreeSpace, static_cast<std::uint32_t>(index::kCapacity - pos));
            pages.push_back(levelPages[g]);
            if (!groups[g].empty()) {
                // The parent names this page by its last entry (key and row) and the page itself.
                Bytes up = groups[g].back();
                if (!leaf)
                    up.resize(up.size() - 4);
                for (int i = 3; i >= 0; --i)
                    up.push_back(static_cast<std::uint8_t>(levelPages[g] >> (8 * i)));
                parentEntries.push_back(std::move(up));
            }
        }
        if (levelPages.size() == 1)
            return levelPages.front();
        entries = std::move(parentEntries);
        leaf = false;
    }
}

} // namespace

void layoutColumns(TableLayout& table) {
    int fixedOffset = 0;
    int varIndex = 0;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        ColumnLayout& c = table.columns[i];
        c.number = static_cast<int>(i);
        c.fixed = !isVariable(c.type);
        if (c.fixed) {
            c.fixedOffset = fixedOffset;
            if (c.type != kBool)
                fixedOffset += c.length;
            c.varIndex = 0;
        } else {
            c.varIndex = varIndex++;
            c.fixedOffset = 0;
        }
    }
    if (fixedOffset > data::kMaxRowSize / 2)
        throw std::invalid_argument("troppi campi di lunghezza fissa");
}

RowAddress UsageMapStore::reserve() {
    return rows_.add(Bytes(usage::kInlineRowSize, 0));
}

void UsageMapStore::fill(const RowAddress& at, const std::vector<std::uint32_t>& pages) {
    const Bytes row = usageMapRow(file_, pages);
    std::copy(row.begin(), row.end(), rows_.rowBytes(at));
}

void writeTable(PageFile& file, UsageMapStore& maps, std::uint32_t tdefPage, const TableLayout& t,
                const std::vector<Row>& rows) {
    const int n = static_cast<int>(t.columns.size());
    int varCount = 0, fixedSize = 0;
    for (const ColumnLayout& c : t.columns) {
        if (!c.fixed)
            ++varCount;
        else if (c.type != kBool)
            fixedSize = std::max(fixedSize, c.fixedOffset + c.length);
    }

    // Usage map rows first, so that the definition can point at them.
    const RowAddress usedMap = maps.reserve();
    const RowAddress freeMap = maps.reserve();
    std::vector<LongValueColumn> longs;
    for (int i = 0; i < n; ++i)
        if (isLongValue(t.columns[static_cast<std::size_t>(i)].type))
            longs.push_back({i, DataPageWriter(file, kLvalOwner), maps.reserve(), maps.reserve()});

    // Rows.
    DataPageWriter dataPages(file, tdefPage);
    std::vector<RowAddress> addresses;
    addresses.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (static_cast<int>(rows[r].size()) != n)
            throw std::invalid_argument(QStringLiteral("riga %1: %2 valori per %3 campi")
                                            .arg(r + 1)
                                            .arg(rows[r].size())
                                            .arg(n)
                                            .toStdString());
        Bytes row;
        try {
            row = encodeRow(t, rows[r], longs, varCount, fixedSize);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(QStringLiteral("riga %1, %2")
                                            .arg(r + 1)
                                            .arg(QString::fromUtf8(e.what()))
                                            .toStdString());
        }
        if (!DataPageWriter::fits(static_cast<int>(row.size())))
            throw std::invalid_argument(
                QStringLiteral("riga %1: il record supera la pagina (%2 byte)")
                    .arg(r + 1)
                    .arg(row.size())
                    .toStdString());
        addresses.push_back(dataPages.add(row));
    }
    maps.fill(usedMap, dataPages.pages());
    maps.fill(freeMap, dataPages.pages());
    for (LongValueColumn& l : longs) {
        maps.fill(l.usedMap, l.pages.pages());
        maps.fill(l.freeMap, l.pages.pages());
    }

    // Indexes. Each index of its own has a real index (its pages) of the same number; the
    // index of a relationship shares the real index of one over the same columns in the same
    // order, unique or not alike, as the engine shares them, or gets one after the others.
    struct RealIndex {
        const IndexLayout* layout; // the first logical index that uses it
        std::uint8_t flags = 0;
        std::uint32_t root = 0;
        RowAddress map;
    };
    std::vector<RealIndex> reals;
    std::vector<int> realOf;
    for (const IndexLayout& ix : t.indexes) {
        const bool unique = ix.unique || ix.primary;
        int found = -1;
        for (std::size_t k = 0; ix.foreign && k < reals.size() && found < 0; ++k) {
            const IndexLayout& other = *reals[k].layout;
            bool same = other.columns == ix.columns && (other.unique || other.primary) == unique;
            for (std::size_t c = 0; same && c < ix.columns.size(); ++c)
                same = other.isDescending(c) == ix.isDescending(c);
            if (same)
                found = static_cast<int>(k);
        }
        if (found < 0) {
            found = static_cast<int>(reals.size());
            reals.push_back({&ix,
                             static_cast<std::uint8_t>(0x80 | (unique ? index::kFlagUnique : 0)), 0,
                             maps.reserve()});
        }
        if (ix.primary)
            reals[static_cast<std::size_t>(found)].flags |= index::kFlagRequired;
        realOf.push_back(found);
    }
    for (RealIndex& real : reals) {
        const IndexLayout& ix = *real.layout;
        std::vector<Bytes> entries;
        entries.reserve(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            Bytes e;
            for (std::size_t k = 0; k < ix.columns.size(); ++k) {
                const int col = ix.columns[k];
                const ColumnLayout& c = t.columns[static_cast<std::size_t>(col)];
                try {
                    appendBytes(e, encodeKeyPart(c.type, rows[r][static_cast<std::size_t>(col)],
                                                 !ix.isDescending(k)));
                } catch (const std::invalid_argument& err) {
                    throw std::invalid_argument(
                        QStringLiteral("riga %1, %2: valore non valido per la chiave (%3)")
                            .arg(r + 1)
                            .arg(describeColumn(c), QString::fromUtf8(err.what()))
                            .toStdString());
                }
            }
            const std::uint32_t pg = addresses[r].page;
            e.push_back(static_cast<std::uint8_t>(pg >> 16));
            e.push_back(static_cast<std::uint8_t>(pg >> 8));
            e.push_back(static_cast<std::uint8_t>(pg));
            e.push_back(static_cast<std::uint8_t>(addresses[r].row));
            if (static_cast<int>(e.size()) > 255)
                throw std::invalid_argument(QStringLiteral("indice \"%1\": chiave troppo lunga")
                                                .arg(ix.name)
                                                .toStdString());
            entries.push_back(std::move(e));
        }
        if (real.flags & index::kFlagUnique) {
            std::vector<Bytes> keys;
            for (const Bytes& e : entries)
                keys.emplace_back(e.begin(), e.end() - 4);
            std::sort(keys.begin(), keys.end());
            if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
                throw std::invalid_argument(
                    QStringLiteral("indice \"%1\": valori duplicati nella chiave")
                        .arg(ix.name)
                        .toStdString());
        }
        std::vector<std::uint32_t> pages;
        real.root = writeIndexPages(file, tdefPage, std::move(entries), pages);
        maps.fill(real.map, pages);
    }

    // The table definition.
    Bytes d;
    appendZeros(d, tdef::kHeaderSize);
    append32(d, 0); // length, set below
    append32(d, kColumnMarker);
    append32(d, static_cast<std::uint32_t>(rows.size()));
    // The last AutoNumber given: the engine numbers new rows from the next one.
    std::int64_t lastAutoNumber = 0;
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].autoNumber)
            for (const Row& r : rows)
                if (i < r.size() && !r[i].isNull())
                    lastAutoNumber = std::max<std::int64_t>(lastAutoNumber, r[i].toLongLong());
    append32(d, static_cast<std::uint32_t>(lastAutoNumber));
    append32(d, 1); // autonumber flag
    append32(d, 0);
    append32(d, 0);
    append32(d, t.system ? 0 : 0xFFFFFFFFu);
    append8(d, t.system ? tdef::kSystemTable : tdef::kUserTable);
    append16(d, static_cast<std::uint32_t>(n));
    append16(d, static_cast<std::uint32_t>(varCount));
    append16(d, static_cast<std::uint32_t>(n));
    append32(d, static_cast<std::uint32_t>(t.indexes.size()));
    append32(d, static_cast<std::uint32_t>(reals.size()));
    append32(d, usedMap.pointer());
    append32(d, freeMap.pointer());
    for (std::size_t x = 0; x < reals.size(); ++x) {
        append32(d, 0);
        append32(d, static_cast<std::uint32_t>(rows.size()));
        append32(d, 0);
    }
    for (const ColumnLayout& c : t.columns) {
        append8(d, c.type);
        append32(d, kColumnMarker);
        append16(d, static_cast<std::uint32_t>(c.number));
        append16(d, static_cast<std::uint32_t>(c.varIndex));
        append16(d, static_cast<std::uint32_t>(c.number));
        if (c.type == kNumeric) {
            append8(d, static_cast<std::uint32_t>(c.precision));
            append8(d, static_cast<std::uint32_t>(c.scale));
        } else {
            append16(d, kGeneralSortOrder);
        }
        append16(d, 0);
        // Access marks the columns of its own tables 0x10 as well; user columns carry only these.
        append8(d, (t.system ? column::kFlagUpdatable : 0) | column::kFlagNullable |
                       (c.fixed ? column::kFlagFixed : 0) |
                       (c.autoNumber ? column::kFlagAutoNumber : 0) |
                       (c.replicationId ? column::kFlagReplicationId : 0));
        append8(d, c.compressed ? column::kExtCompressed : 0);
        append32(d, 0);
        append16(d, static_cast<std::uint32_t>(c.fixedOffset));
        append16(d, static_cast<std::uint32_t>(c.length));
    }
    for (const ColumnLayout& c : t.columns) {
        const Bytes name = ucs2(c.name);
        append16(d, static_cast<std::uint32_t>(name.size()));
        appendBytes(d, name);
    }
    for (const RealIndex& real : reals) {
        const IndexLayout& ix = *real.layout;
        append32(d, kRealIndexMarker);
        for (std::size_t k = 0; k < 10; ++k) {
            if (k < ix.columns.size()) {
                append16(d, static_cast<std::uint32_t>(
                                t.columns[static_cast<std::size_t>(ix.columns[k])].number));
                append8(d, ix.isDescending(k) ? 0x00 : index::kAscending);
            } else {
                append16(d, 0xFFFF);
                append8(d, 0x00);
            }
        }
        append32(d, real.map.pointer());
        append32(d, real.root);
        append32(d, 0);
        append8(d, real.flags);
        appendZeros(d, 5);
    }
    for (std::size_t x = 0; x < t.indexes.size(); ++x) {
        const IndexLayout& ix = t.indexes[x];
        append32(d, kColumnMarker);
        append32(d, static_cast<std::uint32_t>(x));         // index number
        append32(d, static_cast<std::uint32_t>(realOf[x])); // real index it uses
        if (ix.foreign) {
            append8(d, ix.referencedSide ? 1 : 2);
            append32(d, static_cast<std::uint32_t>(ix.otherIndex));
            append32(d, ix.otherTablePage);
            append8(d, ix.cascadeUpdates ? 1 : 0);
            append8(d, ix.cascadeDeletes ? 1 : (ix.cascadeNulls ? 2 : 0));
            append8(d, index::kTypeForeign);
        } else {
            append8(d, 0);
            append32(d, 0xFFFFFFFFu);
            append32(d, 0);
            append8(d, 0);
            append8(d, 0);
            append8(d, ix.primary ? index::kTypePrimary : 0);
        }
        append32(d, 0);
    }
    for (const IndexLayout& ix : t.indexes) {
        const Bytes name = ucs2(ix.name);
        append16(d, static_cast<std::uint32_t>(name.size()));
        appendBytes(d, name);
    }
    for (const LongValueColumn& l : longs) {
        append16(d,
                 static_cast<std::uint32_t>(t.columns[static_cast<std::size_t>(l.column)].number));
        append32(d, l.usedMap.pointer());
        append32(d, l.freeMap.pointer());
    }
    append16(d, 0xFFFF);
    put32(d.data(), tdef::kLength,
          static_cast<std::uint32_t>(std::min<std::size_t>(d.size(), kPageSize)));

    // Spread over continuation pages when longer than one page.
    std::uint32_t pageNo = tdefPage;
    std::size_t pos = 0;
    bool first = true;
    while (true) {
        std::uint8_t* p = file.page(pageNo);
        const std::size_t room = first ? kPageSize : kPageSize - tdef::kHeaderSize;
        const std::size_t take = std::min(room, d.size() - pos);
        if (first)
            std::copy(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(take), p);
        else
            std::copy(d.begin() + static_cast<std::ptrdiff_t>(pos),
                      d.begin() + static_cast<std::ptrdiff_t>(pos + take), p + tdef::kHeaderSize);
        p[0] = kPageTableDefinition;
        p[1] = 0x01;
        const std::size_t usedBytes = first ? take : take + tdef::kHeaderSize;
        put16(
            p, tdef::kFreeSpace,
            static_cast<std::uint32_t>(kPageSize - usedBytes >= 8 ? kPageSize - usedBytes - 8 : 0));
        pos += first ? take : take;
        first = false;
        if (pos >= d.size()) {
            put32(p, tdef::kNextPage, 0);
            break;
        }
        const std::uint32_t next = file.allocate(kPageTableDefinition);
        p = file.page(pageNo); // the allocation may have moved the pages
        put32(p, tdef::kNextPage, next);
        pageNo = next;
    }
}

} // namespace zolvent::access::jet4
