/*
 * Reads the column and index parts of a table definition through a bounds-checked cursor. It goes
 * through the regions in stored order: the counts in the header, the column entries after the real
 * index entries, the column names, the real index definitions, the logical index entries and the
 * logical index names. It then joins each logical index to the real index whose number it names.
 * Any failure returns a message, and `out` may be left partly filled.
 */
#include "access/table_definition.h"

namespace zolvent::access {

namespace {

// Offsets and sizes that differ between Jet 3 (Access 97) and Jet 4 and later.
struct Layout {
    // Offsets of the column, logical and real index counts, and the header size.
    int columnCount, logicalCount, realCount, headerSize;
    // Size of a real index entry in the header region and of a column entry; offset of the column
    // number in an entry; byte width of a name's length.
    int realEntrySize, columnEntrySize, columnNumberAt, nameLengthSize;
    // Size of a real index definition; skipped bytes before its key columns and before its flags
    // byte.
    int realDefinitionSize, skipBeforeKeys, skipBeforeIndexFlags;
    int logicalEntrySize, skipBeforeLogical;
};
constexpr Layout kJet3{25, 27, 31, 43, 8, 18, 1, 1, 39, 0, 0, 20, 0};
constexpr Layout kJet4{45, 47, 51, 63, 12, 25, 5, 2, 52, 4, 4, 28, 4};

constexpr int kExtraFlagsAt = 16; // in a Jet 4 column entry
// Any bit of this mask set in the extra flags byte marks the column as calculated.
constexpr std::uint8_t kCalculated = 0xC0;
constexpr int kKeyColumns = 10;
constexpr int kUnusedColumn = 0xFFFF;
constexpr std::uint8_t kIndexUnique = 0x01;
constexpr std::uint8_t kIndexIgnoreNulls = 0x02;

// Reads little-endian numbers and names from the definition; `past` turns true at the first
// read beyond its end (that read gives 0).
struct Cursor {
    const QByteArray& b;
    bool jet3;
    qsizetype at = 0;
    bool past = false;

    // `past` sticks: once a read overruns, every later read gives 0 or an empty name. Callers
    // therefore check it once after a batch of reads.
    bool has(qsizetype n) {
        if (at < 0 || n < 0 || at + n > b.size())
            past = true;
        return !past;
    }
    // Little-endian: the bytes 0x34 0x12 read as 0x1234.
    std::uint32_t number(int bytes) {
        if (!has(bytes))
            return 0;
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | std::uint8_t(b[at + i]);
        at += bytes;
        return v;
    }
    void skip(qsizetype n) {
        if (has(n))
            at += n;
    }
    // Jet 3 names are one Latin-1 byte per character. Jet 4 names are UTF-16 with a byte length,
    // so a length of 10 gives 5 characters.
    QString name(int lengthSize) {
        const qsizetype n = qsizetype(number(lengthSize));
        if (!has(n))
            return {};
        const char* p = b.constData() + at;
        at += n;
        if (jet3)
            return QString::fromLatin1(p, n);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), n / 2);
    }
};

} // namespace

QString readTableDefinitionParts(const QByteArray& definition, bool jet3,
                                 TableDefinitionParts& out) {
    const Layout& l = jet3 ? kJet3 : kJet4;
    Cursor c{definition, jet3};
    const auto truncated = [] { return QStringLiteral("definizione troncata"); };

    c.at = l.columnCount;
    const int columns = int(c.number(2));
    c.at = l.logicalCount;
    const std::uint32_t logical = c.number(4);
    c.at = l.realCount;
    const std::uint32_t real = c.number(4);
    // Far beyond Jet's own limit of 32 indexes a table.
    if (c.past || logical > 1000 || real > 1000)
        return truncated();

    // Column entries start after the real index entries: Jet 4 with two real indexes gives 63 + 2
    // × 12 = 87.
    c.at = l.headerSize + qsizetype(real) * l.realEntrySize;
    out.columns.resize(std::size_t(columns));
    for (DefinedColumn& col : out.columns) {
        const qsizetype start = c.at;
        col.type = int(c.number(1));
        // Each field is read at a fixed offset from the entry's start, and the next entry begins
        // one entry size later, whatever was read.
        c.at = start + l.columnNumberAt;
        col.number = int(c.number(2));
        if (!jet3) {
            c.at = start + kExtraFlagsAt;
            col.calculated = c.number(1) & kCalculated;
        }
        c.at = start + l.columnEntrySize;
    }
    // Names follow all the column entries, in the same order, each one right after the last.
    for (DefinedColumn& col : out.columns)
        col.name = c.name(l.nameLengthSize);
    if (c.past)
        return truncated();

    struct Real {
        std::vector<int> columns;
        std::vector<bool> descending;
        std::uint32_t root = 0;
        bool unique = false;
    };
    std::vector<Real> reals(real);
    // Real index definitions follow the last column name directly, each resynchronised to its
    // fixed size at the end.
    for (Real& r : reals) {
        const qsizetype start = c.at;
        c.skip(l.skipBeforeKeys);
        for (int k = 0; k < kKeyColumns; ++k) {
            const int number = int(c.number(2));
            const bool descending = c.number(1) == 0; // order byte: 1 ascending, 0 descending
            if (number != kUnusedColumn) {
                r.columns.push_back(number);
                r.descending.push_back(descending);
            }
        }
        c.skip(4); // usage map
        r.root = c.number(4);
        c.skip(l.skipBeforeIndexFlags);
        const std::uint32_t flags = c.number(1);
        r.unique = flags & kIndexUnique;
        // One key per real index, in stored order, whatever the logical indexes name.
        out.keys.push_back({r.root, (flags & kIndexIgnoreNulls) != 0});
        c.at = start + l.realDefinitionSize;
    }
    struct Logical {
        std::uint32_t real = 0;
        int type = 0;
    };
    std::vector<Logical> logicals(logical);
    for (Logical& x : logicals) {
        const qsizetype start = c.at;
        c.skip(l.skipBeforeLogical);
        c.skip(4); // index number
        x.real = c.number(4);
        // Kind 1 + index 4 + table page 4 + two rule bytes = 11 bytes.
        c.skip(1 + 4 + 4 + 1 + 1); // foreign key: kind, index, table, rules
        x.type = int(c.number(1));
        c.at = start + l.logicalEntrySize;
    }
    if (c.past)
        return truncated();
    out.indexes.resize(logicals.size());
    for (std::size_t i = 0; i < logicals.size(); ++i) {
        DefinedIndex& x = out.indexes[i];
        x.name = c.name(l.nameLengthSize);
        if (c.past)
            return truncated();
        // The number comes from the file, so it is checked before it indexes `reals`.
        if (logicals[i].real >= real)
            return QStringLiteral("l'indice %1 rimanda alla definizione %2, che non esiste")
                .arg(x.name)
                .arg(logicals[i].real);
        const Real& r = reals[logicals[i].real];
        x.type = logicals[i].type;
        x.unique = r.unique;
        x.columnNumbers = r.columns;
        // Descending flags are copied only when some key column is descending; an all-ascending
        // index keeps the vector empty.
        if (std::find(r.descending.begin(), r.descending.end(), true) != r.descending.end())
            x.descending = r.descending;
        x.rootPage = r.root;
        // Jet makes no index without a key column: an emptied key is a damaged one.
        if (x.columnNumbers.empty())
            return QStringLiteral("l'indice %1 non ha colonne").arg(x.name);
    }
    return {};
}

} // namespace zolvent::access
