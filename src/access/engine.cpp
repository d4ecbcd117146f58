#include "access/engine.h"

#include "access/access_properties.h"
#include "access/jet4_properties.h"
#include "access/query_columns.h"
#include "access/query_rows_check.h"
#include "access/table_definition.h"

#include <QDateTime>
#include <QFileInfo>

#include <mdbtools.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <set>

namespace zolvent::access::engine {

namespace {

constexpr std::uint32_t kTablesContainerParent = 0x0F000000u;
constexpr std::size_t kBindSize =
    64 * 1024; // a saved query's text fits; larger buffers cost an mmap per value
constexpr unsigned kMaxColumns = 255; // Jet's own limit
constexpr unsigned kMaxIndexes = 255;

// MSysObjects types (the low 15 bits of Type).
constexpr int kObjLocalTable = 1;
constexpr int kObjOdbcTable = 4;
constexpr int kObjQuery = 5;
constexpr int kObjLinkedTable = 6;

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableDefCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefCloser>;

// One row of MSysObjects.
struct CatalogObject {
    std::uint32_t id = 0;
    std::uint32_t parentId = 0;
    QString name;
    int type = 0;
    int rawType = 0; // as stored: Access's own objects have negative types
    std::uint32_t flags = 0;
    QByteArray properties; // LvProp, read for tables and queries
};

QString text(const char* s) {
    return QString::fromUtf8(s);
}

std::uint32_t le16(const QByteArray& b, qsizetype at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t le32(const QByteArray& b, qsizetype at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

// Jet column types that a table definition may hold.
bool knownColumnType(int jetType) {
    return (jetType >= MDB_BOOL && jetType <= MDB_MEMO) ||
           (jetType >= MDB_REPID && jetType <= 0x14);
}

// Whether a column's size and storage agree with its type, as Jet writes them: numbers, dates,
// GUIDs and decimals are fixed and of their own size; Memo and OLE are variable; a Text holds
// 1 to 255 characters (two bytes each from Jet 4 on). Types this reading does not know, and
// calculated fields, are not judged.
bool plausibleColumn(int jetType, int size, bool fixed, bool jet3) {
    switch (jetType) {
    case MDB_BOOL:
        return fixed;
    case MDB_BYTE:
        return fixed && size == 1;
    case MDB_INT:
        return fixed && size == 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
        return fixed && size == 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case 0x13: // large number
        return fixed && size == 8;
    case MDB_REPID:
        return fixed && size == 16;
    case MDB_TEXT:
        // Jet 4 keeps the length in bytes of UTF-16 characters: two a character.
        return size > 0 && size <= 510 && (jet3 || size % 2 == 0);
    case MDB_MEMO:
    case MDB_OLE:
        return !fixed;
    default:
        return true;
    }
}

// libmdb tells what it finds wrong (a usage map that does not match its table, a row
// outside its page, a page it cannot read) only as lines on standard error, and goes on
// with what it could read. Once captured, its standard error is a stream in memory, and
// every step of the reading takes the lines added since the previous one: a look at a
// length, with no system call, since a catalogue is read in thousands of steps.
struct WarningCapture {
    std::FILE* stream = nullptr;
    char* buffer = nullptr;
    std::size_t size = 0;
};
WarningCapture& warningCapture() {
    static WarningCapture capture;
    return capture;
}

bool openWarningStream(WarningCapture& w) {
    w.stream = open_memstream(&w.buffer, &w.size);
    if (!w.stream)
        return false;
    stderr = w.stream;
    return true;
}

// The library's lines written since the last call, joined by "; " (empty when none or
// when the warnings are not captured).
QString takeWarnings() {
    WarningCapture& w = warningCapture();
    if (!w.stream)
        return {};
    std::fflush(w.stream);
    if (w.size == 0)
        return {};
    const QByteArray bytes(w.buffer, qsizetype(std::min<std::size_t>(w.size, 4096)));
    // A fresh stream for the next step: what was taken is not kept.
    std::fclose(w.stream);
    std::free(w.buffer);
    w.buffer = nullptr;
    w.size = 0;
    if (!openWarningStream(w))
        throw AccessError(
            QStringLiteral("impossibile raccogliere gli avvisi della libreria di lettura"));
    QStringList lines;
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromUtf8(line.trimmed());
    return lines.mid(0, 3).join(QStringLiteral("; "));
}

// Objects of Jet and Access themselves: system flags in MSysObjects, or a reserved name.
bool systemObject(std::uint32_t flags, const QString& name) {
    return (flags & 0x80000000u) || (flags & 0x2u) ||
           name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive);
}

// The hidden table of a complex field (Access 2007 and later): "f_", 32 hexadecimal digits,
// "_", the field's name.
bool complexFlatTableName(const QString& name) {
    if (name.size() < 36 || !name.startsWith(QStringLiteral("f_")) || name[34] != u'_')
        return false;
    return std::all_of(name.begin() + 2, name.begin() + 34, [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

// Jet's rule for the names of tables, queries and fields: 1 to 64 characters, no leading
// blank, none of . ! ` [ ] and no control character. Jet refuses any other name, so one read
// from a file is a damaged name.
bool validJetName(const QString& name) {
    if (name.isEmpty() || name.size() > 64 || name.front() == u' ')
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']' || c.unicode() < 0x20;
    });
}

// A name for a message: control characters shown as "?".
QString printable(QString name) {
    for (QChar& c : name)
        if (c.unicode() < 0x20)
            c = u'?';
    return name;
}

// The system tables every Access file holds; a catalogue without them is no catalogue.
const char16_t* const kRequiredSystemTables[] = {u"MSysObjects", u"MSysACEs", u"MSysQueries",
                                                 u"MSysRelationships"};

} // namespace

void captureLibraryWarnings() {
    WarningCapture& w = warningCapture();
    if (w.stream)
        return;
    std::fflush(stderr);
    if (!openWarningStream(w))
        throw AccessError(
            QStringLiteral("impossibile raccogliere gli avvisi della libreria di lettura"));
}

// A property block (the LvProp of an object: "MR2" or "KKD", then chunks of names and
// of values) whose every length stays inside its chunk. libmdb loops forever on a value
// record of length 0 and reads past the end on lengths too long.
bool validPropertyBlock(const QByteArray& b) {
    if (b.isEmpty())
        return true;
    if (b.size() < 4 ||
        (!b.startsWith(QByteArrayLiteral("MR2\0")) && !b.startsWith(QByteArrayLiteral("KKD\0"))))
        return false;
    const qsizetype n = b.size();
    qsizetype pos = 4;
    while (pos < n) {
        if (pos + 6 > n)
            return false;
        const qsizetype len = le32(b, pos);
        const std::uint32_t type = le16(b, pos + 4);
        if (len < 6 || len > n - pos)
            return false;
        const qsizetype end = pos + len;
        qsizetype p = pos + 6;
        if (type == 0x80) { // names: length-prefixed strings
            while (p < end) {
                if (p + 2 > end)
                    return false;
                p += 2 + qsizetype(le16(b, p));
                if (p > end)
                    return false;
            }
        } else if (type <= 2) { // values: a block name, then records
            if (p + 6 > end)
                return false;
            p += 6 + qsizetype(le16(b, p + 4));
            if (p > end)
                return false;
            while (p < end) {
                if (p + 8 > end)
                    return false;
                const qsizetype rl = le16(b, p);
                if (rl < 8 || p + rl > end)
                    return false;
                p += rl;
            }
        }
        pos = end;
    }
    return true;
}

struct Database::Impl {
    QString name;      // the file, as messages name it
    QByteArray buffer; // the data of openBuffer; must outlive the handle
    std::unique_ptr<MdbHandle, MdbCloser> mdb;
    std::deque<MdbCatalogEntry> entries; // table definitions point at their entry
    std::optional<std::vector<CatalogObject>> objects;
    // The Date/Time values of the row rowFacts() has just cracked, as stored: libmdb turns
    // no value before 30 December 1899 or after the year 4637 into a date.
    std::vector<std::optional<double>> rawDates;
    qint64 pageCount = 0;
    QStringList skipped;                // damaged parts of system objects left out
    QStringList unread;                 // parts of a sound file this reading cannot read
    std::set<std::uint32_t> skippedIds; // system objects left out of the catalogue
    QString blobWarnings;               // the library's lines while the last row's blob was read
    // The definition page that the last page checkOwnPage refused names as its table's: where
    // the definition read belongs.
    std::uint32_t foreignOwner = 0;

    [[noreturn]] void damaged(const QString& detail) const {
        throw AccessError(
            QStringLiteral("%1: il file è danneggiato o non è un database Access (%2)")
                .arg(name, detail));
    }

    // Every line the library printed since the last step is damage of `what`.
    void checkWarnings(const QString& what) const {
        const QString w = takeWarnings();
        if (!w.isEmpty())
            damaged(what + QStringLiteral(": ") + w);
    }

    bool isJet3() const { return mdb->f->jet_version == MDB_VER_JET3; }

    // The first `length` bytes of page `page` as stored, read apart from libmdb's buffers;
    // empty when they cannot be read, or when the pages are encoded (a key in the header).
    QByteArray rawPage(std::uint32_t page, qsizetype length) const {
        const qint64 at = qint64(page) * mdb->fmt->pg_size;
        if (mdb->f->db_key != 0 || qint64(page) >= pageCount || length > mdb->fmt->pg_size)
            return {};
        if (!buffer.isEmpty())
            return at + length <= buffer.size() ? buffer.mid(at, length) : QByteArray();
        FILE* f = mdb->f->stream;
        if (!f || fileno(f) < 0)
            return {};
        QByteArray bytes(length, '\0');
        if (pread(fileno(f), bytes.data(), std::size_t(length), off_t(at)) != length)
            return {};
        return bytes;
    }

    // Pages of a table (its data pages, the pages of its indexes) name their table's
    // definition page in their header. A definition read through a catalogue entry that
    // points at another table's page, or copied over a page of its own, lists pages of
    // another table: its first data page and the root of every index must be its own.
    void checkOwnPage(std::uint32_t page, std::uint32_t tdef, std::initializer_list<int> types,
                      const QString& what) {
        const QByteArray head = rawPage(page, 8);
        if (head.isEmpty())
            return;
        const int type = std::uint8_t(head[0]);
        const bool typed = std::find(types.begin(), types.end(), type) != types.end();
        if (typed && le32(head, 4) != tdef)
            foreignOwner = le32(head, 4);
        if (!typed || le32(head, 4) != tdef)
            damaged(QStringLiteral("%1: la pagina %2 non appartiene alla tabella (pagina %3)")
                        .arg(what)
                        .arg(page)
                        .arg(tdef));
    }

    void setUp() {
        mdb_set_bind_size(mdb.get(), kBindSize);
        mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
        mdb_set_shortdate_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
        mdb_set_boolean_fmt_numbers(mdb.get());
        qint64 size = 0;
        if (FILE* f = mdb->f->stream; f && fseeko(f, 0, SEEK_END) == 0)
            size = qint64(ftello(f));
        pageCount = size / mdb->fmt->pg_size;
        if (pageCount < 3)
            damaged(QStringLiteral("troppo corto"));
        // An Access file is made of whole pages: anything else has lost its end.
        if (size % mdb->fmt->pg_size != 0)
            damaged(
                QStringLiteral("troncato: %1 byte non sono un numero intero di pagine").arg(size));
    }

    // Reads a table definition with the checks libmdb lacks: the page must exist and be a
    // definition page, the usage map must not be empty (libmdb dereferences it), the
    // counts must be within Jet's limits.
    TableDefPtr openTable(std::uint32_t page, const QString& tableName) {
        if (page == 0 || qint64(page) >= pageCount)
            damaged(QStringLiteral("la tabella %1 punta fuori dal file").arg(tableName));
        MdbCatalogEntry& e = entries.emplace_back();
        std::memset(&e, 0, sizeof e);
        e.mdb = mdb.get();
        e.object_type = MDB_TABLE;
        e.table_pg = page;
        std::snprintf(e.object_name, sizeof e.object_name, "%s", tableName.toUtf8().constData());
        TableDefPtr t(mdb_read_table(&e));
        if (!t)
            damaged(QStringLiteral("definizione della tabella %1 illeggibile").arg(tableName));
        checkWarnings(QStringLiteral("definizione della tabella %1").arg(tableName));
        if (t->map_sz < 5 || !t->usage_map || t->usage_map[0] > 1)
            damaged(
                QStringLiteral("mappa delle pagine della tabella %1 non valida").arg(tableName));
        if (t->num_cols == 0 || t->num_cols > kMaxColumns || t->num_idxs > kMaxIndexes ||
            t->num_real_idxs > kMaxIndexes)
            damaged(QStringLiteral("definizione della tabella %1 non valida").arg(tableName));
        if (!mdb_read_columns(t.get()) || t->columns->len != t->num_cols)
            damaged(QStringLiteral("colonne della tabella %1 illeggibili").arg(tableName));
        checkWarnings(QStringLiteral("colonne della tabella %1").arg(tableName));
        for (unsigned i = 0; i < t->num_cols; ++i) {
            auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            if (c->name[0] == 0)
                damaged(QStringLiteral("colonna %1 della tabella %2 non valida")
                            .arg(i + 1)
                            .arg(tableName));
        }
        const gint32 first = mdb_map_find_next(mdb.get(), t->usage_map, t->map_sz, 0);
        if (first > 0)
            checkOwnPage(std::uint32_t(first), page, {0x01},
                         QStringLiteral("definizione della tabella %1").arg(tableName));
        return t;
    }

    // Calls `row` for every row of a table, with the named columns as text (empty when
    // null); a column that does not exist is damage, except one named with a leading "?"
    // (a column only some versions of Jet have), which then reads as empty.
    // `blobColumn`, when given, is read whole (an OLE column) into the last value.
    void
    scan(MdbTableDef* t, const std::vector<const char*>& columns,
         const std::function<void(const std::vector<QByteArray>&, const std::vector<int>&)>& row,
         const char* blobColumn = nullptr,
         const std::function<bool(const std::vector<QByteArray>&)>& wantBlob = {}) {
        // Left uninitialised: libmdb writes each value before its length says it is there, and
        // pages never written are never touched.
        std::vector<std::unique_ptr<char[]>> buffers;
        for (std::size_t i = 0; i < columns.size(); ++i)
            buffers.emplace_back(new char[kBindSize + 1]);
        std::vector<int> lengths(columns.size(), 0);
        std::vector<bool> bound(columns.size(), false);
        std::vector<const char*> names(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const bool optional = columns[i][0] == '?';
            names[i] = columns[i] + (optional ? 1 : 0);
            bound[i] = mdb_bind_column_by_name(t, const_cast<char*>(names[i]), buffers[i].get(),
                                               &lengths[i]) > 0;
            // A column the reading needs, missing (its name damaged in the definition), would
            // read as empty in every row.
            if (!bound[i] && !optional)
                damaged(QStringLiteral("la tabella %1 non ha la colonna %2")
                            .arg(text(t->name), QString::fromUtf8(names[i])));
        }
        std::unique_ptr<char[]> blobBuffer(new char[kBindSize + 1]);
        int blobLength = 0;
        MdbColumn* blob = nullptr;
        if (blobColumn) {
            const int n = mdb_bind_column_by_name(t, const_cast<char*>(blobColumn),
                                                  blobBuffer.get(), &blobLength);
            if (n > 0)
                blob = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, n - 1));
        }
        std::vector<int> columnIndex(columns.size(), -1);
        for (std::size_t i = 0; i < columns.size(); ++i)
            for (unsigned c = 0; bound[i] && c < t->num_cols; ++c)
                if (std::strcmp(static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c))->name,
                                names[i]) == 0)
                    columnIndex[i] = int(c);
        const QString rowsOf = QStringLiteral("righe della tabella %1").arg(text(t->name));
        checkWarnings(rowsOf);
        // libmdb passes over pages of the usage map that lie beyond the end of the file.
        qint64 pages = 0;
        for (gint32 pg = 0, next = 0;; pg = next) {
            next = mdb_map_find_next(mdb.get(), t->usage_map, t->map_sz, guint32(pg));
            if (next <= pg)
                break;
            if (qint64(next) >= pageCount || ++pages > pageCount)
                damaged(
                    QStringLiteral("pagina %1 oltre la fine del file, %2").arg(next).arg(rowsOf));
        }
        checkWarnings(rowsOf);
        mdb_rewind_table(t);
        std::vector<QByteArray> values(columns.size() + (blobColumn ? 1 : 0));
        std::vector<int> rowLengths(columns.size(), 0);
        while (mdb_fetch_row(t)) {
            const RowFacts facts = rowFacts(t);
            checkWarnings(rowsOf);
            for (std::size_t i = 0; i < columns.size(); ++i) {
                values[i] = bound[i] ? QByteArray(buffers[i].get(),
                                                  std::clamp(lengths[i], 0, int(kBindSize)))
                                     : QByteArray();
                const int c = columnIndex[i];
                rowLengths[i] = c >= 0 && facts.nulls[std::size_t(c)] ? -1 : lengths[i];
                // A Memo whose pages are gone reads as empty text, silently.
                if (c >= 0 && facts.longLengths[std::size_t(c)] > 2 && lengths[i] <= 0)
                    damaged(QStringLiteral("valore della colonna %1 illeggibile, %2")
                                .arg(QString::fromUtf8(names[i]), rowsOf));
                if (c >= 0 && !facts.valueFaults[std::size_t(c)].isEmpty())
                    damaged(QStringLiteral("valore della colonna %1: %2, %3")
                                .arg(QString::fromUtf8(names[i]), facts.valueFaults[std::size_t(c)],
                                     rowsOf));
            }
            if (blobColumn) {
                values.back().clear();
                if (blob && blobLength > 0 && blob->cur_value_len > 0 &&
                    (!wantBlob || wantBlob(values))) {
                    std::size_t size = 0;
                    void* data = mdb_ole_read_full(mdb.get(), blob, &size);
                    if (data) {
                        values.back() = QByteArray(static_cast<const char*>(data), qsizetype(size));
                        std::free(data);
                    }
                    blobWarnings = takeWarnings();
                    if (!data && blobWarnings.isEmpty())
                        blobWarnings = QStringLiteral("valore illeggibile");
                }
            }
            row(values, rowLengths);
        }
        checkWarnings(rowsOf); // a page that stopped the scan
        // The count of rows in the definition is not compared: Jet does not keep it exact in
        // either direction.
    }

    // What the row mdb_fetch_row has just read says of itself, by column number:
    // - nulls: the Null columns (Yes/No columns, whose null bit is their value, excepted).
    //   libmdb gives a Null and a zero-length text alike as empty text; the row's null mask
    //   tells them apart.
    // - longLengths: the length a Memo column declares in its 12-byte header (the low 30
    //   bits of its first four bytes), -1 for other columns.
    // The row was cracked once already by libmdb, so cracking it again is safe.
    struct RowFacts {
        std::vector<bool> nulls;
        std::vector<qint64> longLengths;
        std::vector<QString> valueFaults; // what is impossible in a text or Memo, by column
    };

    // Jet 4 keeps text as UTF-16, or compressed (one byte a character after FF FE): a text of
    // an odd number of bytes without that mark has lost it, and libmdb reads its bytes in
    // pairs as other characters, one fewer.
    static bool oddText(const unsigned char* v, std::size_t n) {
        return n % 2 == 1 && !(n >= 2 && v[0] == 0xFF && v[1] == 0xFE);
    }

    // A compressed text whose mark lost one of its two bytes, of an even length: libmdb reads
    // it in pairs, as half as many characters of other alphabets. Its first two bytes are half
    // the mark, and most of the pairs after them are two characters of a Western text (printable
    // ASCII or Latin-1, CR, LF, TAB): a text stored as UTF-16 has a zero byte in each of those.
    static bool markLost(const unsigned char* v, std::size_t n) {
        if (n < 8 || n % 2 != 0 || (v[0] == 0xFF) == (v[1] == 0xFE))
            return false;
        const auto western = [](unsigned char b) {
            return (b >= 0x20 && b <= 0x7E) || b >= 0xA0 || b == 0x0D || b == 0x0A || b == 0x09;
        };
        std::size_t pairs = 0, both = 0;
        for (std::size_t i = 2; i + 1 < n; i += 2, ++pairs)
            both += western(v[i]) && western(v[i + 1]);
        return 4 * both >= 3 * pairs;
    }
    static bool damagedText(const unsigned char* v, std::size_t n) {
        return oddText(v, n) || markLost(v, n);
    }

    // A Memo value's 12-byte header: length and kind in the first four bytes (0x80 in the
    // top byte: the text follows inline; 0x40: it is one row of a long-value page; neither:
    // a chain of such rows), then the long-value row (row number in the low byte, page in
    // the three high bytes). libmdb reads an inline text by the size of the field and a
    // single row by that row's size, whatever the header says: a header damaged into
    // another length or another row gives another text without a word. Jet 4 layout only.
    QString memoHeaderFault(const unsigned char* b, std::size_t size) const {
        if (isJet3())
            return {};
        const std::uint32_t head = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                   std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        const std::uint32_t length = head & 0x3FFFFFFFu;
        const std::uint32_t kind = head & 0xC0000000u;
        if (kind == 0xC0000000u)
            return QStringLiteral("intestazione del Memo non valida");
        if (kind == 0x80000000u) {
            if (length != size - 12)
                return QStringLiteral("lunghezza del Memo %1 invece di %2")
                    .arg(length)
                    .arg(size - 12);
            return damagedText(b + 12, size - 12) ? QStringLiteral("testo del Memo troncato")
                                                  : QString();
        }
        const std::uint32_t pointer = std::uint32_t(b[4]) | std::uint32_t(b[5]) << 8 |
                                      std::uint32_t(b[6]) << 16 | std::uint32_t(b[7]) << 24;
        const std::uint32_t page = pointer >> 8;
        const int row = int(pointer & 0xFFu);
        if (length == 0 || page == 0 || qint64(page) >= pageCount)
            return QStringLiteral("il Memo punta fuori dal file (pagina %1)").arg(page);
        const QByteArray p = rawPage(page, mdb->fmt->pg_size);
        if (p.isEmpty())
            return {};
        if (p[0] != 0x01 || p.mid(4, 4) != QByteArrayLiteral("LVAL"))
            return QStringLiteral("il Memo punta alla pagina %1, che non ne contiene").arg(page);
        const int rows = int(le16(p, 12));
        if (row >= rows || 14 + 2 * rows > p.size())
            return QStringLiteral("il Memo punta alla riga %1 della pagina %2, che non esiste")
                .arg(row)
                .arg(page);
        const std::uint32_t offset = le16(p, 14 + 2 * row);
        const std::uint32_t start = offset & 0x1FFFu;
        const std::uint32_t end =
            row == 0 ? std::uint32_t(p.size()) : le16(p, 14 + 2 * (row - 1)) & 0x1FFFu;
        if ((offset & 0xC000u) || start >= end || end > std::uint32_t(p.size()))
            return QStringLiteral("riga %1 della pagina %2 del Memo non valida").arg(row).arg(page);
        if (kind == 0x40000000u && end - start != length)
            return QStringLiteral("lunghezza del Memo %1 invece di %2")
                .arg(length)
                .arg(end - start);
        if (kind == 0x40000000u &&
            damagedText(reinterpret_cast<const unsigned char*>(p.constData()) + start, end - start))
            return QStringLiteral("testo del Memo troncato");
        return {};
    }
    RowFacts rowFacts(MdbTableDef* t) {
        RowFacts facts{std::vector<bool>(t->num_cols, false), std::vector<qint64>(t->num_cols, -1),
                       std::vector<QString>(t->num_cols)};
        rawDates.assign(t->num_cols, std::nullopt);
        int start = 0;
        std::size_t size = 0;
        if (t->cur_row == 0 || mdb_find_row(mdb.get(), int(t->cur_row) - 1, &start, &size) != 0)
            return facts;
        std::vector<MdbField> fields(t->num_cols);
        if (mdb_crack_row(t, start & 0x1FFF, size, fields.data()) < 0) // row offset without flags
            return facts;
        for (const MdbField& f : fields) {
            if (f.colnum < 0 || unsigned(f.colnum) >= t->num_cols)
                continue;
            const int type =
                static_cast<MdbColumn*>(g_ptr_array_index(t->columns, f.colnum))->col_type;
            if (f.is_null && type != MDB_BOOL)
                facts.nulls[std::size_t(f.colnum)] = true;
            // Jet stores no bytes for a Null of variable length: bytes under a Null are a value
            // whose bit in the null mask was lost.
            if (f.is_null && !f.is_fixed && f.siz > 0)
                facts.valueFaults[std::size_t(f.colnum)] =
                    QStringLiteral("valore con il segno di Null");
            if (!f.is_null && type == MDB_DATETIME && f.siz == 8 && f.value) {
                double d;
                std::memcpy(&d, f.value, 8); // little-endian in the file, as on this machine
                rawDates[std::size_t(f.colnum)] = d;
            }
            if (!f.is_null && type == MDB_TEXT && f.value && !isJet3() &&
                damagedText(static_cast<const unsigned char*>(f.value), std::size_t(f.siz)))
                facts.valueFaults[std::size_t(f.colnum)] = QStringLiteral("testo troncato");
            if (!f.is_null && type == MDB_MEMO && f.siz >= 12 && f.value) {
                const auto* b = static_cast<const unsigned char*>(f.value);
                facts.longLengths[std::size_t(f.colnum)] =
                    qint64((std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                            std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24) &
                           0x3FFFFFFFu);
                facts.valueFaults[std::size_t(f.colnum)] = memoHeaderFault(b, std::size_t(f.siz));
            }
        }
        return facts;
    }

    const std::vector<CatalogObject>& catalogObjects() {
        if (objects)
            return *objects;
        TableDefPtr t = openTable(2, QStringLiteral("MSysObjects"));
        for (const char* column : {"Id", "ParentId", "Name", "Type", "Flags", "LvProp"}) {
            bool found = false;
            for (unsigned c = 0; c < t->num_cols && !found; ++c)
                found = std::strcmp(static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c))->name,
                                    column) == 0;
            if (!found)
                damaged(QStringLiteral("il catalogo MSysObjects non ha la colonna %1")
                            .arg(QString::fromLatin1(column)));
        }
        std::vector<CatalogObject> all;
        scan(
            t.get(), {"Id", "ParentId", "Name", "Type", "Flags"},
            [&](const std::vector<QByteArray>& v, const std::vector<int>&) {
                CatalogObject o;
                o.id = std::uint32_t(v[0].toLongLong());
                o.parentId = std::uint32_t(v[1].toLongLong());
                o.name = QString::fromUtf8(v[2]);
                o.rawType = v[3].toInt();
                o.type = o.rawType & 0x7FFF;
                o.flags = std::uint32_t(v[4].toLongLong());
                if (!validPropertyBlock(v[5]) || !blobWarnings.isEmpty()) {
                    // The properties of Jet's and Access's own objects are not read: their
                    // damage costs nothing of the user's tables and queries.
                    if (!systemObject(o.flags, o.name))
                        damaged(
                            QStringLiteral("proprietà dell'oggetto %1 danneggiate").arg(o.name));
                    skipped << QStringLiteral("proprietà dell'oggetto di sistema %1").arg(o.name);
                } else
                    o.properties = v[5];
                blobWarnings.clear();
                all.push_back(o);
            },
            "LvProp",
            // Only the properties of tables and queries: those are what libmdb would parse,
            // and a damaged form must not hide the tables.
            [](const std::vector<QByteArray>& v) {
                const int type = v[3].toInt() & 0x7FFF;
                return type == kObjLocalTable || type == kObjOdbcTable || type == kObjLinkedTable ||
                       type == kObjQuery;
            });
        if (all.empty())
            damaged(QStringLiteral("catalogo vuoto"));
        checkRowsAgainstIndexes(2, QStringLiteral("MSysObjects"), qint64(all.size()));
        // Rows that libmdb reads without complaint can still be damaged: an object whose
        // container does not exist, or whose type is none that Jet or Access write, would
        // silently fall out of the catalogue.
        std::set<std::uint32_t> ids;
        for (const CatalogObject& o : all)
            ids.insert(o.id);
        std::erase_if(all, [&](const CatalogObject& o) {
            QString fault;
            if (o.parentId != kTablesContainerParent && !ids.count(o.parentId))
                fault = QStringLiteral("il contenitore dell'oggetto %1 non esiste").arg(o.name);
            else if (!((o.rawType >= 1 && o.rawType <= 10) ||
                       (o.rawType >= -32768 && o.rawType <= -32750)))
                fault = QStringLiteral("tipo %1 sconosciuto dell'oggetto %2")
                            .arg(o.rawType)
                            .arg(o.name);
            if (fault.isEmpty())
                return false;
            if (!systemObject(o.flags, o.name))
                damaged(fault);
            skipped << fault;
            skippedIds.insert(o.id);
            return true;
        });
        objects = std::move(all);
        return *objects;
    }

    // The objects of the "Tables" container (tables, links and queries).
    std::vector<CatalogObject> containerObjects() {
        const auto& all = catalogObjects();
        std::optional<std::uint32_t> tablesId;
        for (const auto& o : all)
            if (o.parentId == kTablesContainerParent && o.name == u"Tables")
                tablesId = o.id;
        if (!tablesId)
            damaged(QStringLiteral("il catalogo non ha il contenitore Tables"));
        std::vector<CatalogObject> out;
        for (const auto& o : all) {
            // Tables, links and queries live in the Tables container and nowhere else: one
            // whose container was damaged into another would fall out of the catalogue.
            if (o.parentId != *tablesId && o.parentId != kTablesContainerParent &&
                (o.rawType == kObjLocalTable || o.rawType == kObjOdbcTable ||
                 o.rawType == kObjLinkedTable || o.rawType == kObjQuery) &&
                !systemObject(o.flags, o.name))
                damaged(QStringLiteral("l'oggetto %1 (tipo %2) non è nel contenitore Tables")
                            .arg(printable(o.name))
                            .arg(o.type));
            if (o.parentId != *tablesId)
                continue;
            if (o.type == kObjLocalTable || o.type == kObjOdbcTable || o.type == kObjLinkedTable ||
                o.type == kObjQuery) {
                // The bits of a link (dbAttachedTable, dbAttachedODBC) on a local table
                // contradict its type.
                if (o.type == kObjLocalTable && (o.flags & 0x60000000u))
                    damaged(QStringLiteral("la tabella %1 ha gli attributi di un collegamento (%2)")
                                .arg(printable(o.name))
                                .arg(o.flags, 8, 16, QLatin1Char('0')));
                // Jet's and Access's own tables are MSys... and, for the complex fields of
                // Access 2007 and later, f_<32 hexadecimal digits>_<field>: the system bits
                // on a table of another name (none in the real files) would hide a user's
                // table among them.
                if (o.type == kObjLocalTable && (o.flags & 0x80000002u) &&
                    !o.name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive) &&
                    !complexFlatTableName(o.name))
                    damaged(QStringLiteral("la tabella %1 ha gli attributi di una tabella di "
                                           "sistema (%2)")
                                .arg(printable(o.name))
                                .arg(o.flags, 8, 16, QLatin1Char('0')));
                if (!systemObject(o.flags, o.name) && !validJetName(o.name))
                    damaged(QStringLiteral("nome non valido \"%1\" nel catalogo")
                                .arg(printable(o.name)));
                out.push_back(o);
            }
        }
        // Every table has a definition page of its own.
        std::map<std::uint32_t, const CatalogObject*> definitions;
        for (const CatalogObject& o : out) {
            if (o.type != kObjLocalTable)
                continue;
            const auto [at, added] = definitions.emplace(o.id & 0x00FFFFFFu, &o);
            if (!added)
                damaged(QStringLiteral("le tabelle %1 e %2 hanno la stessa definizione (pagina %3)")
                            .arg(at->second->name, o.name)
                            .arg(at->first));
        }
        for (const char16_t* name : kRequiredSystemTables) {
            const bool found = std::any_of(out.begin(), out.end(), [name](const CatalogObject& o) {
                return o.type == kObjLocalTable &&
                       o.name.compare(QStringView(name), Qt::CaseInsensitive) == 0;
            });
            if (!found)
                damaged(QStringLiteral("il catalogo non elenca la tabella di sistema %1")
                            .arg(QStringView(name)));
        }
        return out;
    }

    // The properties Access keeps for the table and its fields (Required, DefaultValue,
    // Caption, ValidationRule, the Lookup tab, ...), from the table's property block, whose
    // lengths were checked when the catalogue was read. What cannot be read inside it is named
    // among the parts not read; the rest is read.
    void addProperties(Table& table, const QByteArray& block, bool user) {
        QStringList faults;
        const auto maps = jet4::readPropertyBlock(block, &faults);
        for (QString& f : faults)
            f = QStringLiteral("proprietà della tabella %1: %2").arg(table.name, f);
        if (!maps)
            faults << QStringLiteral("proprietà della tabella %1: blocco non leggibile")
                          .arg(table.name);
        else
            faults += readAccessProperties(*maps, table);
        if (user)
            unread += faults;
    }

    Table readTable(const CatalogObject& o) {
        Table table;
        table.name = o.name;
        table.attributes = o.flags;
        if (o.flags & 0x80000000u)
            table.attributes |= dbSystemObject; // DAO reports Jet's own tables with both bits
        if (o.type == kObjLinkedTable)
            table.attributes |= dbAttachedTable;
        if (o.type == kObjOdbcTable)
            table.attributes |= dbAttachedODBC;
        if (o.type != kObjLocalTable)
            return table; // a link: its fields live in the other database
        TableDefPtr t = openTable(o.id & 0x00FFFFFFu, o.name);
        const bool user = !systemObject(o.flags, o.name);
        TableDefinitionParts parts;
        const QString fault =
            readTableDefinitionParts(definitionBytes(o.id & 0x00FFFFFFu, o.name), isJet3(), parts);
        if (!fault.isEmpty())
            damaged(QStringLiteral("indici della tabella %1: %2").arg(o.name, fault));
        for (unsigned i = 0; i < t->num_cols; ++i) {
            auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            Field f;
            f.name = text(c->name);
            f.type = daoTypeOfJet(c->col_type);
            f.size = daoSize(f.type, c->col_size, isJet3());
            f.autoNumber = c->is_long_auto != 0 || c->is_uuid_auto != 0;
            if (user && !validJetName(f.name))
                damaged(QStringLiteral("nome non valido \"%1\" di un campo della tabella %2")
                            .arg(printable(f.name), o.name));
            // A type this reading does not know (newer versions of Access add some) keeps its
            // number; the field is there, its values are not read.
            if (user && !knownColumnType(c->col_type))
                unread << QStringLiteral("campo %1 della tabella %2: tipo %3 non supportato")
                              .arg(f.name, o.name)
                              .arg(c->col_type);
            // A calculated field stores its result under a type of its own; the type of the
            // result lives in its properties, which this reading does not take.
            const bool calculated = std::any_of(
                parts.columns.begin(), parts.columns.end(),
                [&](const DefinedColumn& d) { return d.calculated && d.name == f.name; });
            if (user && !calculated &&
                !plausibleColumn(c->col_type, c->col_size, c->is_fixed != 0, isJet3()))
                damaged(QStringLiteral("campo %1 della tabella %2 non valido (tipo %3, %4 byte)")
                            .arg(f.name, o.name)
                            .arg(c->col_type)
                            .arg(c->col_size));
            f.calculated = calculated;
            f.extendedDate = c->col_type == 0x14;
            if (user && calculated)
                unread << QStringLiteral("campo %1 della tabella %2: campo calcolato, il tipo del "
                                         "risultato non è letto")
                              .arg(f.name, o.name);
            table.fields.push_back(f);
        }
        addProperties(table, o.properties, user);
        table.indexes = readIndexes(o, parts, table.fields);
        return table;
    }

    // A table definition whole: its first page, then each continuation page after its 8-byte
    // header (next page at offset 4). Pages are read through libmdb, which decodes them.
    QByteArray definitionBytes(std::uint32_t page, const QString& tableName) {
        QByteArray out;
        std::set<std::uint32_t> seen;
        const int size = mdb->fmt->pg_size;
        for (std::uint32_t p = page; p != 0;) {
            if (qint64(p) >= pageCount || !seen.insert(p).second || seen.size() > 256)
                damaged(QStringLiteral("definizione della tabella %1: pagina %2 non valida")
                            .arg(tableName)
                            .arg(p));
            if (mdb_read_alt_pg(mdb.get(), p) != size)
                damaged(QStringLiteral("definizione della tabella %1 illeggibile").arg(tableName));
            const auto* b = mdb->alt_pg_buf;
            if (b[0] != 0x02)
                damaged(QStringLiteral("definizione della tabella %1: la pagina %2 non è una "
                                       "definizione")
                            .arg(tableName)
                            .arg(p));
            out.append(reinterpret_cast<const char*>(b) + (out.isEmpty() ? 0 : 8),
                       out.isEmpty() ? size : size - 8);
            p = std::uint32_t(b[4]) | std::uint32_t(b[5]) << 8 | std::uint32_t(b[6]) << 16 |
                std::uint32_t(b[7]) << 24;
        }
        return out;
    }

    // The entries of an index, counted along its leaf pages. An index page (type 0x03 inside
    // the tree, 0x04 a leaf) names its table's definition at offset 4, the next page of its
    // level at 12 (Jet 3) or 16 (Jet 4) and, inside the tree, the last page below it that no
    // entry names at 16 / 20; a bit mask (from 0x16 / 0x1b up to where the entries start,
    // 0xf8 / 0x1e0) has one bit set where each entry ends. An entry inside the tree ends with
    // the page below it (4 bytes, most significant first): the first entries lead down to
    // the first leaf. -1 when the pages are not an index of this table.
    qint64 indexEntries(std::uint32_t root, std::uint32_t tdef) {
        const int size = mdb->fmt->pg_size;
        const int maskAt = isJet3() ? 0x16 : 0x1b;
        const int entriesAt = isJet3() ? 0xf8 : 0x1e0;
        const int nextAt = isJet3() ? 12 : 16;
        auto page = [&](std::uint32_t n) -> QByteArray {
            if (n == 0 || qint64(n) >= pageCount || mdb_read_alt_pg(mdb.get(), n) != size)
                return {};
            QByteArray b(reinterpret_cast<const char*>(mdb->alt_pg_buf), size);
            if ((b[0] != 0x03 && b[0] != 0x04) || le32(b, 4) != tdef)
                return {};
            return b;
        };
        std::uint32_t n = root;
        QByteArray b = page(n);
        for (int depth = 0; !b.isEmpty() && b[0] == 0x03; ++depth) {
            int end = 0;
            for (int bit = 1; end == 0 && maskAt + bit / 8 < entriesAt; ++bit)
                if (std::uint8_t(b[maskAt + bit / 8]) & (1u << (bit % 8)))
                    end = entriesAt + bit;
            if (depth > 32 || (end != 0 && (end < entriesAt + 4 || end > size)))
                return -1;
            n = end == 0 ? le32(b, nextAt + 4)
                         : std::uint32_t(std::uint8_t(b[end - 4])) << 24 |
                               std::uint32_t(std::uint8_t(b[end - 3])) << 16 |
                               std::uint32_t(std::uint8_t(b[end - 2])) << 8 |
                               std::uint32_t(std::uint8_t(b[end - 1]));
            b = page(n);
        }
        qint64 entries = 0;
        std::set<std::uint32_t> seen;
        while (true) {
            if (b.isEmpty() || !seen.insert(n).second)
                return -1;
            for (int at = maskAt; at < entriesAt; ++at)
                entries += std::popcount(std::uint8_t(b[at]));
            n = le32(b, nextAt);
            if (n == 0)
                return entries;
            b = page(n);
        }
    }

    // A catalogue table's rows against the entries of its indexes, which Jet keeps exact: a row
    // whose place in its page was damaged into "deleted" is missing from the scan without a word
    // from libmdb, and only its entries still count it; a deleted row brought back has none.
    void checkRowsAgainstIndexes(std::uint32_t tdef, const QString& tableName, qint64 rows) {
        TableDefinitionParts parts;
        if (!readTableDefinitionParts(definitionBytes(tdef, tableName), isJet3(), parts).isEmpty())
            damaged(QStringLiteral("indici della tabella %1 illeggibili").arg(tableName));
        for (const DefinedKey& k : parts.keys) {
            const qint64 entries = indexEntries(k.rootPage, tdef);
            if (entries < 0)
                damaged(QStringLiteral("indice della tabella %1 illeggibile (pagina %2)")
                            .arg(tableName)
                            .arg(k.rootPage));
            if (entries > rows || (entries < rows && !k.ignoresNulls))
                damaged(QStringLiteral("righe della tabella %1: lette %2, l'indice ne conta %3")
                            .arg(tableName)
                            .arg(rows)
                            .arg(entries));
        }
    }

    // The indexes of a local table, read from its definition as Jet pairs them (see
    // table_definition.h). The foreign side of a relationship is left out: it is the
    // relationship's, not the table's. A key column the table does not have is damage (left
    // out of a system table).
    std::vector<Index> readIndexes(const CatalogObject& o, const TableDefinitionParts& parts,
                                   const std::vector<Field>& fields) {
        const std::uint32_t page = o.id & 0x00FFFFFFu;
        std::vector<Index> out;
        for (const DefinedIndex& x : parts.indexes) {
            if (x.rootPage != 0)
                checkOwnPage(x.rootPage, page, {0x03, 0x04},
                             QStringLiteral("indice %1 della tabella %2").arg(x.name, o.name));
            if (x.type == 2)
                continue;
            Index idx;
            idx.name = x.name;
            if (idx.name.isEmpty())
                damaged(QStringLiteral("indice della tabella %1 senza nome").arg(o.name));
            idx.primary = x.type == 1;
            idx.unique = idx.primary || x.unique;
            bool whole = true;
            idx.descending = x.descending;
            for (const int number : x.columnNumbers) {
                const auto column =
                    std::find_if(parts.columns.begin(), parts.columns.end(),
                                 [number](const DefinedColumn& c) { return c.number == number; });
                const auto field =
                    column == parts.columns.end()
                        ? fields.end()
                        : std::find_if(fields.begin(), fields.end(),
                                       [&](const Field& f) { return f.name == column->name; });
                if (field == fields.end()) {
                    whole = false;
                    break;
                }
                idx.fields << field->name;
            }
            if (!whole) {
                // Access drops an index with the column it names (none of the real files has
                // such an index): a key column number damaged into another. Left out of a
                // system table; a user table read without the index would lose a key.
                const QString what =
                    QStringLiteral(
                        "indice %1 della tabella %2: una sua colonna non è nella tabella")
                        .arg(x.name, o.name);
                if (!systemObject(o.flags, o.name))
                    damaged(what);
                skipped << what;
                continue;
            }
            out.push_back(idx);
        }
        return out;
    }

    // The relationships of MSysRelationships, one row per pair of fields. A file without the
    // table has none; one whose table cannot be read, or that names a table the catalogue
    // does not hold, goes on without them (they are not needed to read the rest) and lists
    // what it left out.
    std::vector<Relationship> relationships(const std::vector<CatalogObject>& objs) {
        std::vector<Relationship> out;
        const CatalogObject* sys = nullptr;
        for (const auto& o : catalogObjects())
            if (o.type == kObjLocalTable &&
                o.name.compare(u"MSysRelationships", Qt::CaseInsensitive) == 0)
                sys = &o;
        if (!sys)
            return out;
        struct Pair {
            int position;
            QString field, referencedField;
        };
        std::map<QString, std::pair<Relationship, std::vector<Pair>>> byName;
        try {
            TableDefPtr t = openTable(sys->id & 0x00FFFFFFu, sys->name);
            qint64 rowCount = 0;
            scan(t.get(),
                 {"szRelationship", "grbit", "icolumn", "szObject", "szColumn",
                  "szReferencedObject", "szReferencedColumn"},
                 [&](const std::vector<QByteArray>& v, const std::vector<int>&) {
                     ++rowCount;
                     const QString name = QString::fromUtf8(v[0]);
                     auto& [r, pairs] = byName[name];
                     r.name = name;
                     r.attributes = std::uint32_t(v[1].toLongLong());
                     r.table = QString::fromUtf8(v[3]);
                     r.referencedTable = QString::fromUtf8(v[5]);
                     pairs.push_back(
                         {v[2].toInt(), QString::fromUtf8(v[4]), QString::fromUtf8(v[6])});
                 });
            // Rows lost with a damaged page would be relationships lost without a word.
            checkRowsAgainstIndexes(sys->id & 0x00FFFFFFu, sys->name, rowCount);
        } catch (const AccessError&) {
            if (!std::any_of(skipped.begin(), skipped.end(), [](const QString& s) {
                    return s.contains(QStringLiteral("MSysRelationships"));
                }))
                skipped << QStringLiteral("relazioni della tabella di sistema MSysRelationships");
            return out;
        }
        // Only relationships between objects of the file's own catalogue.
        auto known = [&](const QString& name) {
            return std::any_of(objs.begin(), objs.end(),
                               [&](const CatalogObject& o) { return o.name == name; });
        };
        for (auto& [name, entry] : byName) {
            auto& [r, pairs] = entry;
            if (name.isEmpty() || !known(r.table) || !known(r.referencedTable)) {
                skipped << QStringLiteral("relazione %1 di MSysRelationships: tabelle %2 e %3")
                               .arg(name, r.table, r.referencedTable);
                continue;
            }
            std::stable_sort(pairs.begin(), pairs.end(),
                             [](const Pair& a, const Pair& b) { return a.position < b.position; });
            for (const Pair& p : pairs) {
                r.fields << p.field;
                r.referencedFields << p.referencedField;
            }
            out.push_back(std::move(r));
        }
        return out;
    }

    // The rows of a saved query as Jet writes them (query_rows_check.h): anything else is damage.
    void checkQueryRows(const CatalogObject& o, const std::vector<QueryRow>& rows) const {
        if (const QString fault = queryRowsFault(o.name, o.flags, rows); !fault.isEmpty())
            damaged(fault);
    }

    // Rows of MSysQueries that belong to no query of the catalogue (nor to a system object left
    // out as damaged). Those that a query of the catalogue could have held (none of the kinds
    // a query holds once, its kind, options, external database, WHERE, HAVING, among both
    // theirs and the orphans) are damage: a row moved to another object id, read without it, the
    // query would be another one (a column, a table, a join less), and one that changes data
    // could touch every row. Those no query could hold (a query's whole definition, start and
    // end, or only rows of kinds every query already has) are left out and listed. Access
    // writes no such rows: none of the real files has any.
    void checkQueryOwners(const std::vector<CatalogObject>& objs,
                          const std::map<std::uint32_t, std::vector<QueryRow>>& rows) {
        static constexpr int kOnce[] = {kQueryType, kQueryFlags, kQueryRemoteDb, kQueryWhere,
                                        kQueryHaving};
        // The queries a message names at most: a catalogue may hold thousands.
        static constexpr qsizetype kNamedCandidates = 8;
        auto has = [](const std::vector<QueryRow>& group, int attribute) {
            return std::any_of(group.begin(), group.end(),
                               [attribute](const QueryRow& r) { return r.attribute == attribute; });
        };
        for (const auto& [objectId, group] : rows) {
            // A copy: clang 14 lets no lambda capture a structured binding.
            const std::uint32_t id = objectId;
            if (skippedIds.count(id))
                continue;
            const bool owned = std::any_of(objs.begin(), objs.end(), [id](const CatalogObject& o) {
                return o.type == kObjQuery && o.id == id;
            });
            if (owned)
                continue;
            QStringList candidates;
            qsizetype more = 0;
            const bool whole = has(group, kQueryStart) || has(group, kQueryEnd);
            for (const CatalogObject& o : objs) {
                const auto own = rows.find(o.id);
                if (whole || o.type != kObjQuery || own == rows.end())
                    continue;
                if (std::any_of(std::begin(kOnce), std::end(kOnce),
                                [&](int a) { return has(group, a) && has(own->second, a); }))
                    continue;
                if (candidates.size() < kNamedCandidates)
                    candidates << printable(o.name);
                else
                    ++more;
            }
            QStringList attributes;
            for (const QueryRow& r : group)
                attributes << QString::number(r.attribute);
            attributes.removeDuplicates();
            const QString what = QStringLiteral("%1 righe di MSysQueries (attributi %2) "
                                                "dell'oggetto %3, che non è una query del catalogo")
                                     .arg(group.size())
                                     .arg(attributes.join(QStringLiteral(", ")))
                                     .arg(qint32(id));
            if (!candidates.isEmpty())
                damaged(what + QStringLiteral(", potrebbero essere delle query ") +
                        candidates.join(QStringLiteral(", ")) +
                        (more > 0 ? QStringLiteral(" e di altre %1").arg(more) : QString()));
            skipped << what + QStringLiteral("; nessuna query potrebbe contenerle");
        }
    }

    std::map<std::uint32_t, std::vector<QueryRow>>
    queryRows(const std::vector<CatalogObject>& objs) {
        std::map<std::uint32_t, std::vector<QueryRow>> out;
        const CatalogObject* sys = nullptr;
        for (const auto& o : objs)
            if (o.type == kObjLocalTable &&
                o.name.compare(u"MSysQueries", Qt::CaseInsensitive) == 0)
                sys = &o;
        if (!sys)
            return out;
        TableDefPtr t = openTable(sys->id & 0x00FFFFFFu, sys->name);
        qint64 rowCount = 0;
        scan(t.get(),
             {"ObjectId", "Attribute", "Name1", "Name2", "Expression", "Flag",
              "?LvExtra"}, // Access 97's MSysQueries has no LvExtra
             [&](const std::vector<QByteArray>& v, const std::vector<int>& lengths) {
                 QueryRow r;
                 r.attribute = lengths[1] < 0 ? -1 : v[1].toInt(); // -1: no attribute at all
                 if (lengths[0] < 0)
                     damaged(QStringLiteral("riga di MSysQueries senza ObjectId"));
                 if (!v[5].isEmpty())
                     r.flag = v[5].toInt();
                 if (!v[6].isEmpty())
                     r.extra = v[6].toInt(); // the size of a Text parameter
                 r.name1 = QString::fromUtf8(v[2]);
                 r.name2 = QString::fromUtf8(v[3]);
                 r.expression = QString::fromUtf8(v[4]);
                 out[std::uint32_t(v[0].toLongLong())].push_back(std::move(r));
                 ++rowCount;
             });
        checkRowsAgainstIndexes(sys->id & 0x00FFFFFFu, sys->name, rowCount);
        return out;
    }
};

Database::Database(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
Database::~Database() = default;

std::unique_ptr<Database> Database::openFile(const QString& path) {
    auto impl = std::make_unique<Impl>();
    impl->name = path;
    const QFileInfo info(path);
    if (!info.exists())
        throw AccessError(QStringLiteral("%1: il file non esiste").arg(path));
    if (info.isDir())
        throw AccessError(QStringLiteral("%1: è una cartella, non un database Access").arg(path));
    if (!info.isReadable())
        throw AccessError(QStringLiteral("%1: il file non si può leggere").arg(path));
    if (info.size() == 0)
        throw AccessError(QStringLiteral("%1: il file è vuoto").arg(path));
    impl->mdb.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!impl->mdb)
        impl->damaged(QStringLiteral("intestazione non riconosciuta"));
    impl->setUp();
    impl->checkWarnings(QStringLiteral("intestazione"));
    return std::unique_ptr<Database>(new Database(std::move(impl)));
}

std::unique_ptr<Database> Database::openBuffer(const QByteArray& data, const QString& name) {
    auto impl = std::make_unique<Impl>();
    impl->name = name;
    impl->buffer = data;
    if (impl->buffer.isEmpty())
        throw AccessError(QStringLiteral("%1: il file è vuoto").arg(name));
    impl->mdb.reset(
        mdb_open_buffer(impl->buffer.data(), std::size_t(impl->buffer.size()), MDB_NOFLAGS));
    if (!impl->mdb)
        impl->damaged(QStringLiteral("intestazione non riconosciuta"));
    impl->setUp();
    impl->checkWarnings(QStringLiteral("intestazione"));
    return std::unique_ptr<Database>(new Database(std::move(impl)));
}

Catalogue Database::catalogue() {
    std::vector<CatalogObject> objs = d_->containerObjects();
    std::stable_sort(objs.begin(), objs.end(), [](const CatalogObject& a, const CatalogObject& b) {
        return jetNameLess(a.name, b.name);
    });
    Catalogue c;
    for (const auto& o : objs) {
        if (o.type == kObjQuery)
            continue;
        // A damaged definition of a system table other than the two the reading needs is
        // left out; a user table's stops the reading.
        const bool needed = o.name.compare(u"MSysObjects", Qt::CaseInsensitive) == 0 ||
                            o.name.compare(u"MSysQueries", Qt::CaseInsensitive) == 0;
        if (!systemObject(o.flags, o.name) || needed) {
            c.tables.push_back(d_->readTable(o));
            continue;
        }
        try {
            d_->foreignOwner = 0;
            c.tables.push_back(d_->readTable(o));
        } catch (const AccessError&) {
            // A system table whose definition lists the pages of a user table holds that
            // table's definition: the two were swapped, or one copied over the other, and the
            // user table read another's.
            if (d_->foreignOwner != 0)
                for (const CatalogObject& u : objs)
                    if (u.type == kObjLocalTable && !systemObject(u.flags, u.name) &&
                        (u.id & 0x00FFFFFFu) == d_->foreignOwner)
                        d_->damaged(QStringLiteral("la definizione della tabella di sistema %1 è "
                                                   "quella della tabella %2")
                                        .arg(o.name, u.name));
            Table t;
            t.name = o.name;
            t.attributes = o.flags | (o.flags & 0x80000000u ? dbSystemObject : 0u);
            c.tables.push_back(std::move(t));
            d_->skipped << QStringLiteral("definizione della tabella di sistema %1").arg(o.name);
        }
    }

    addMultiValueProperties(c.tables);

    const auto rows = d_->queryRows(objs);
    d_->checkQueryOwners(objs, rows);
    std::vector<QueryDefinition> definitions;
    for (const auto& o : objs) {
        if (o.type != kObjQuery)
            continue;
        Query q;
        q.name = o.name;
        const auto it = rows.find(o.id);
        d_->checkQueryRows(o, it != rows.end() ? it->second : std::vector<QueryRow>{});
        const QueryDefinition def = QueryDefinition::fromRows(it->second);
        q.type = def.daoType();
        q.sql = def.sql();
        c.queries.push_back(q);
        definitions.push_back(std::move(def));
    }
    deriveQueryColumns(c, definitions);
    c.relationships = d_->relationships(objs);
    c.skipped = d_->skipped;
    c.unread = d_->unread;
    return c;
}

RowPage Database::rows(const QString& tableName, qint64 first, qint64 count) {
    const CatalogObject* found = nullptr;
    const auto objs = d_->containerObjects();
    for (const auto& o : objs)
        if (o.type == kObjLocalTable && o.name.compare(tableName, Qt::CaseInsensitive) == 0)
            found = &o;
    if (!found) {
        for (const auto& o : objs)
            if (o.name.compare(tableName, Qt::CaseInsensitive) == 0)
                throw AccessError(
                    QStringLiteral("%1: %2 non è una tabella locale: le sue righe non si leggono")
                        .arg(d_->name, tableName));
        throw AccessError(QStringLiteral("%1: la tabella %2 non esiste").arg(d_->name, tableName));
    }
    RowPage page;
    page.first = first;
    page.columns = d_->readTable(*found).fields;
    TableDefPtr t = d_->openTable(found->id & 0x00FFFFFFu, found->name);
    page.tableRows = t->num_rows;
    std::vector<const char*> names;
    std::vector<QByteArray> utf8;
    std::vector<int> jetTypes;
    for (unsigned i = 0; i < t->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        utf8.emplace_back(col->name);
        jetTypes.push_back(col->col_type);
    }
    for (const auto& n : utf8)
        names.push_back(n.constData());
    qint64 index = 0;
    bool more = false;
    d_->scan(t.get(), names,
             [&](const std::vector<QByteArray>& v, const std::vector<int>& lengths) {
                 const qint64 i = index++;
                 if (i < first)
                     return;
                 if (i - first >= count) {
                     more = true;
                     return;
                 }
                 std::vector<QVariant> row;
                 row.reserve(v.size());
                 for (std::size_t c = 0; c < v.size(); ++c) {
                     const QByteArray& s = v[c];
                     const int dao = page.columns[c].type;
                     // Negative: a Null; zero: empty, a Null for all but text (a zero-length
                     // string).
                     if (dao != dbBoolean &&
                         (lengths[c] < 0 || (lengths[c] == 0 && dao != dbText && dao != dbMemo))) {
                         row.emplace_back();
                         continue;
                     }
                     switch (dao) {
                     case dbBoolean:
                         row.emplace_back(s != "0" && !s.isEmpty());
                         break;
                     case dbByte:
                     case dbInteger:
                     case dbLong:
                     case dbBigInt:
                         row.emplace_back(s.toLongLong());
                         break;
                     case dbSingle:
                     case dbDouble:
                     case dbCurrency:
                     case dbDecimal:
                         row.emplace_back(s.toDouble());
                         break;
                     case dbDate:
                         if (c < d_->rawDates.size() && d_->rawDates[c])
                             row.emplace_back(dateFromDouble(*d_->rawDates[c]));
                         else
                             row.emplace_back(QDateTime::fromString(
                                 QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                         break;
                     case dbBinary:
                         row.emplace_back(s);
                         break;
                     case dbLongBinary:
                         row.emplace_back(QByteArray(""));
                         break;
                     default:
                         row.emplace_back(QString::fromUtf8(s));
                         break;
                     }
                 }
                 page.rows.push_back(std::move(row));
             });
    Q_UNUSED(jetTypes);
    page.atEnd = !more;
    return page;
}

QDateTime dateFromDouble(double value) {
    // Days since 30 December 1899; before it the day is negative and the fraction is still
    // the time after midnight (-1.25 is 29 December 1899 06:00). Whole seconds, as Access.
    if (!std::isfinite(value) || value < -657435.0 || value > 2958466.0)
        return {};
    const double day = std::trunc(value);
    qint64 seconds = std::llround(std::fabs(value - day) * 86400.0);
    qint64 days = qint64(day);
    if (seconds >= 86400) { // rounded up to the next midnight
        seconds -= 86400;
        days += 1;
    }
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime(0, 0).addSecs(int(seconds)));
}

int daoTypeOfJet(int jetType) {
    switch (jetType) {
    case MDB_BOOL:
        return dbBoolean;
    case MDB_BYTE:
        return dbByte;
    case MDB_INT:
        return dbInteger;
    case MDB_LONGINT:
        return dbLong;
    case MDB_MONEY:
        return dbCurrency;
    case MDB_FLOAT:
        return dbSingle;
    case MDB_DOUBLE:
        return dbDouble;
    case MDB_DATETIME:
    case 0x14: // extended date/time of recent Access versions
        return dbDate;
    case MDB_BINARY:
    case 0x11: // fixed binary of the system tables
        return dbBinary;
    case MDB_TEXT:
        return dbText;
    case MDB_OLE:
        return dbLongBinary;
    case MDB_MEMO:
        return dbMemo;
    case MDB_REPID:
        return dbGUID;
    case MDB_NUMERIC:
        return dbDecimal;
    case 0x13: // large number of recent Access versions
        return dbBigInt;
    case MDB_COMPLEX:
        return 101; // attachment / multi-valued field
    default:
        return jetType;
    }
}

int daoSize(int daoType, int jetSize, bool jet3) {
    switch (daoType) {
    case dbBoolean:
    case dbByte:
        return 1;
    case dbInteger:
        return 2;
    case dbLong:
    case dbSingle:
        return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate:
    case dbBigInt:
        return 8;
    case dbGUID:
    case dbDecimal:
        return 16;
    case dbMemo:
    case dbLongBinary:
        return 0;
    case dbText:
        return jet3 ? jetSize : jetSize / 2;
    default:
        return jetSize;
    }
}

bool jetNameLess(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return a < b;
}

} // namespace zolvent::access::engine
