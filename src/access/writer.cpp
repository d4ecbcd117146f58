/*
 * Builds a complete Access 2000 (Jet 4) database file in memory from a catalogue of tables,
 * queries and relationships plus the rows to store, then optionally saves it atomically to disk.
 * buildDatabase first reserves the fixed pages, validates every user table and turns it into a
 * TableLayout with its own definition page, then derives the relationship rows and the paired
 * foreign-key indexes from those layouts. It writes the user tables, collects query rows, and
 * fills the four system tables, with MSysObjects last because it lists every object gathered along
 * the way. Only then are the global usage map and the encoded header written. Helper failures
 * arrive as std::invalid_argument and are rethrown as WriterError prefixed with the object's name.
 */
#include "access/writer.h"

#include "access/access_properties.h"
#include "access/jet4_bytes.h"
#include "access/jet4_format.h"
#include "access/jet4_pages.h"
#include "access/jet4_properties.h"
#include "access/jet4_queries.h"
#include "access/jet4_sort.h"
#include "access/jet4_table.h"
#include "access/jet4_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <stdexcept>

namespace zolvent::access {

using namespace jet4;

namespace {

// Catalogue entries of the objects every database holds.
constexpr std::uint32_t kRootId = 0x0F000000u;
// Each entry is stored in a Long column after a cast through int32, so ids with the top bit set,
// such as kAccessObjectsId, land as negative values.
constexpr std::uint32_t kTablesId = 0x0F000001u;
constexpr std::uint32_t kDatabasesId = 0x0F000002u;
constexpr std::uint32_t kRelationshipsId = 0x0F000003u;
constexpr std::uint32_t kMSysDbId = 0x10000000u;
constexpr std::uint32_t kAccessObjectsId = 0x80000000u; // containers of forms, reports, ...
constexpr std::uint32_t kFirstQueryId = 0x80000010u;
// Placed in the Flags column of the containers and system tables; the six Access containers and
// user objects get 0 instead.
constexpr std::uint32_t kSystemFlag = 0x80000000u;
constexpr int kObjectTable = 1;
constexpr int kObjectDatabase = 2;
constexpr int kObjectContainer = 3;
constexpr int kObjectQuery = 5;
// Relationship attribute: deleting the referenced row sets the referring fields to Null.
constexpr std::uint32_t kRelationNullCascade = 0x2000u;

// System tables at their fixed pages.
constexpr std::uint32_t kMSysObjectsPage = 2;
// These constants assume that the four table-definition allocations in buildDatabase land on pages
// 2 to 5. The same numbers serve as the catalogue Id of each system table.
constexpr std::uint32_t kMSysACEsPage = 3;
constexpr std::uint32_t kMSysQueriesPage = 4;
constexpr std::uint32_t kMSysRelationshipsPage = 5;

// A length of 0 is kept for the variable-length kinds (Memo, OLE) that have no declared size.
ColumnLayout col(const QString& name, std::uint8_t type, int length = 0) {
    ColumnLayout c;
    c.name = name;
    c.type = type;
    c.length = length;
    return c;
}

// Byte width of each fixed-size column type; every other type gets 0 and relies on its explicit
// length.
int fixedLength(std::uint8_t type) {
    switch (type) {
    case kBool:
        return 1;
    case kByte:
        return 1;
    case kInt:
        return 2;
    case kLong:
        return 4;
    case kMoney:
        return 8;
    case kFloat:
        return 4;
    case kDouble:
        return 8;
    case kDateTime:
        return 8;
    case kGuid:
        return 16;
    case kNumeric:
        return 17;
    default:
        return 0;
    }
}

ColumnLayout fixedCol(const QString& name, std::uint8_t type) {
    return col(name, type, fixedLength(type));
}
// Text is stored two bytes per character, so a 255-character column declares 510 bytes. It is
// flagged as compressed.
ColumnLayout textCol(const QString& name, int chars) {
    ColumnLayout c = col(name, kText, chars * 2);
    c.compressed = true;
    return c;
}

// The order of these columns fixes the order of values in each row that buildDatabase builds for
// this table: seventeen values, Id first and LvExtra last.
TableLayout msysObjects() {
    TableLayout t;
    t.name = QStringLiteral("MSysObjects");
    t.system = true;
    t.columns = {fixedCol("Id", kLong),
                 fixedCol("ParentId", kLong),
                 textCol("Name", 255),
                 fixedCol("Type", kInt),
                 fixedCol("DateCreate", kDateTime),
                 fixedCol("DateUpdate", kDateTime),
                 col("Owner", kBinary, 255),
                 fixedCol("Flags", kLong),
                 col("Database", kMemo),
                 col("Connect", kMemo),
                 textCol("ForeignName", 255),
                 col("RmtInfoShort", kBinary, 255),
                 col("RmtInfoLong", kOle),
                 col("Lv", kOle),
                 col("LvProp", kOle),
                 col("LvModule", kOle),
                 col("LvExtra", kOle)};
    // One index over Id and one over the pair ParentId, Name. This is why names of tables and
    // queries must pass checkSortable.
    t.indexes = {IndexLayout{QStringLiteral("Id"), false, false, {0}},
                 IndexLayout{QStringLiteral("ParentIdName"), true, true, {1, 2}}};
    return t;
}

// Written with no rows: the database carries no access entries.
TableLayout msysACEs() {
    TableLayout t;
    t.name = QStringLiteral("MSysACEs");
    t.system = true;
    t.columns = {fixedCol("ObjectId", kLong), col("SID", kBinary, 255), fixedCol("ACM", kLong),
                 fixedCol("FInheritable", kBool)};
    t.indexes = {IndexLayout{QStringLiteral("ObjectId"), false, false, {0}}};
    return t;
}

TableLayout msysQueries() {
    TableLayout t;
    t.name = QStringLiteral("MSysQueries");
    t.system = true;
    t.columns = {fixedCol("ObjectId", kLong), fixedCol("Attribute", kByte),
                 col("Order", kBinary, 255),  textCol("Name1", 255),
                 textCol("Name2", 255),       col("Expression", kMemo),
                 fixedCol("Flag", kInt),      fixedCol("LvExtra", kLong)};
    // Column 5 is Expression, a Memo, flagged as compressed like the text columns.
    t.columns[5].compressed = true;
    t.indexes = {IndexLayout{QStringLiteral("ObjectIdAttribute"), false, false, {0, 1}}};
    return t;
}

TableLayout msysRelationships() {
    TableLayout t;
    t.name = QStringLiteral("MSysRelationships");
    t.system = true;
    t.columns = {textCol("szRelationship", 255),     fixedCol("grbit", kLong),
                 fixedCol("ccolumn", kLong),         fixedCol("icolumn", kLong),
                 textCol("szObject", 255),           textCol("szColumn", 255),
                 textCol("szReferencedObject", 255), textCol("szReferencedColumn", 255)};
    // Unlike the other system tables, this one has no index.
    return t;
}

// Names the engine accepts for tables, fields, indexes and queries.
// Names of tables and queries are keys of the catalogue's index: each character must have its
// place in the sort order.
void checkSortable(const QString& name, const QString& what) {
    // Rejects the whole name as soon as one UTF-16 unit has no sort position; the message gives it
    // as four or more uppercase hex digits.
    for (QChar c : name)
        if (!sortable(c.unicode()))
            throw std::invalid_argument(
                QStringLiteral("%1 \"%2\": il carattere U+%3 non si può ordinare nell'indice del "
                               "catalogo")
                    .arg(what, name,
                         QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'))
                    .toStdString());
}

// The limit counts UTF-16 units: more than 64 fails. A name made only of spaces counts as empty. A
// leading space is refused, trailing spaces are not.
void checkName(const QString& name, const QString& what) {
    if (name.trimmed().isEmpty())
        throw std::invalid_argument(QStringLiteral("%1 senza nome").arg(what).toStdString());
    if (name.size() > 64)
        throw std::invalid_argument(QStringLiteral("%1 \"%2\": nome più lungo di 64 caratteri")
                                        .arg(what, name)
                                        .toStdString());
    if (name.front() == u' ')
        throw std::invalid_argument(
            QStringLiteral("%1 \"%2\": il nome non può iniziare con uno spazio")
                .arg(what, name)
                .toStdString());
    for (QChar c : name)
        if (c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']' || c.unicode() < 0x20)
            throw std::invalid_argument(
                QStringLiteral(
                    "%1 \"%2\": carattere non ammesso nel nome (. ! ` [ ] o di controllo)")
                    .arg(what, name)
                    .toStdString());
}

// Declared ahead so userColumn can call it before its definition.
ColumnLayout columnOfType(const Field& f);

// Checks run in a fixed order: name, then the two newer field kinds, then the type itself, then
// the counter rule. A field that breaks several rules therefore reports the first one.
ColumnLayout userColumn(const Field& f) {
    checkName(f.name, QStringLiteral("campo"));
    // Fields of later versions of Access: as plain fields they would be other fields.
    if (f.calculated)
        throw std::invalid_argument(
            QStringLiteral("campo \"%1\": campo calcolato (%2), non supportato dal formato "
                           "Access 2000")
                .arg(f.name, f.expression.isEmpty() ? QStringLiteral("espressione non letta")
                                                    : QStringLiteral("= ") + f.expression)
                .toStdString());
    if (f.extendedDate)
        throw std::invalid_argument(
            QStringLiteral("campo \"%1\": Data/ora estesa, non supportato dal formato Access 2000")
                .arg(f.name)
                .toStdString());
    // An unsupported type throws here, before the counter check can give a less accurate message.
    ColumnLayout c = columnOfType(f); // a type the file cannot hold is refused first
    // Counters are allowed only on Long (incremental) and GUID (replication id); columnOfType has
    // already copied the flag into the layout for those two.
    if (f.autoNumber && f.type != dbLong && f.type != dbGUID)
        throw std::invalid_argument(
            QStringLiteral(
                "campo \"%1\": solo un campo Long o un ID replica può essere un contatore")
                .arg(f.name)
                .toStdString());
    return c;
}

// Maps each supported field type to a column layout. Any type not listed, or an oversized Text or
// Binary, throws invalid_argument.
ColumnLayout columnOfType(const Field& f) {
    switch (f.type) {
    case dbBoolean:
        return fixedCol(f.name, kBool);
    case dbByte:
        return fixedCol(f.name, kByte);
    case dbInteger:
        return fixedCol(f.name, kInt);
    case dbLong: {
        ColumnLayout c = fixedCol(f.name, kLong);
        c.autoNumber = f.autoNumber;
        return c;
    }
    case dbCurrency:
        return fixedCol(f.name, kMoney);
    case dbSingle:
        return fixedCol(f.name, kFloat);
    case dbDouble:
        return fixedCol(f.name, kDouble);
    case dbDate:
        return fixedCol(f.name, kDateTime);
    case dbGUID: {
        ColumnLayout c = fixedCol(f.name, kGuid);
        c.replicationId = f.autoNumber;
        return c;
    }
    case dbDecimal:
        return fixedCol(f.name, kNumeric);
    case dbText: {
        // A size of zero or less falls back to 50 characters. An explicit 300 throws; 255 gives a
        // 510-byte column.
        const int size = f.size <= 0 ? 50 : f.size;
        if (size > 255)
            throw std::invalid_argument(
                QStringLiteral("campo \"%1\": Testo di %2 caratteri (massimo 255)")
                    .arg(f.name)
                    .arg(size)
                    .toStdString());
        return textCol(f.name, size);
    }
    case dbBinary: {
        // Binary defaults to its 255-byte maximum when no size is given.
        const int size = f.size <= 0 ? 255 : f.size;
        if (size > 255)
            throw std::invalid_argument(
                QStringLiteral("campo \"%1\": Binario di %2 byte (massimo 255)")
                    .arg(f.name)
                    .arg(size)
                    .toStdString());
        return col(f.name, kBinary, size);
    }
    case dbMemo: {
        ColumnLayout c = col(f.name, kMemo);
        c.compressed = true;
        return c;
    }
    case dbLongBinary:
        return col(f.name, kOle);
    default:
        throw std::invalid_argument(
            QStringLiteral("campo \"%1\": tipo %2 non supportato dal formato Access 2000")
                .arg(f.name)
                .arg(f.type)
                .toStdString());
    }
}

// Validates a user table and builds its layout. Columns keep the order of t.fields, so the index
// positions found below are also column positions in s.
TableLayout userTable(const Table& t) {
    checkName(t.name, QStringLiteral("tabella"));
    checkSortable(t.name, QStringLiteral("tabella"));
    if (t.name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive))
        throw std::invalid_argument(
            "i nomi che iniziano con MSys sono riservati alle tabelle di sistema");
    if (t.fields.empty())
        throw std::invalid_argument("tabella senza campi");
    if (t.fields.size() > 255)
        throw std::invalid_argument("più di 255 campi");
    TableLayout s;
    s.name = t.name;
    // Duplicates are detected case-insensitively: "Name" and "NAME" count as the same field. The
    // same holds for index names below.
    QSet<QString> seen;
    for (const Field& f : t.fields) {
        if (seen.contains(f.name.toLower()))
            throw std::invalid_argument(
                QStringLiteral("campo \"%1\" ripetuto").arg(f.name).toStdString());
        seen.insert(f.name.toLower());
        s.columns.push_back(userColumn(f));
    }
    QSet<QString> indexNames;
    bool primarySeen = false;
    for (const Index& i : t.indexes) {
        checkName(i.name, QStringLiteral("indice"));
        if (indexNames.contains(i.name.toLower()))
            throw std::invalid_argument(
                QStringLiteral("indice \"%1\" ripetuto").arg(i.name).toStdString());
        indexNames.insert(i.name.toLower());
        // A second primary index throws; indexes marked only unique are unlimited.
        if (i.primary && primarySeen)
            throw std::invalid_argument("più di una chiave primaria");
        primarySeen = primarySeen || i.primary;
        // Every index must cover one to ten fields.
        if (i.fields.isEmpty() || i.fields.size() > 10)
            throw std::invalid_argument(
                QStringLiteral("indice \"%1\": da 1 a 10 campi").arg(i.name).toStdString());
        IndexLayout x;
        x.name = i.name;
        x.primary = i.primary;
        // A primary key is always stored as unique, even if the caller left unique unset.
        x.unique = i.unique || i.primary;
        for (const QString& fname : i.fields) {
            int pos = -1;
            // The last case-insensitive match wins. Field names are already unique, so at most one
            // matches.
            for (std::size_t k = 0; k < t.fields.size(); ++k)
                if (t.fields[k].name.compare(fname, Qt::CaseInsensitive) == 0)
                    pos = static_cast<int>(k);
            if (pos < 0)
                throw std::invalid_argument(
                    QStringLiteral("indice \"%1\": campo \"%2\" inesistente")
                        .arg(i.name, fname)
                        .toStdString());
            const std::uint8_t type = s.columns[static_cast<std::size_t>(pos)].type;
            if (type == kMemo || type == kOle)
                throw std::invalid_argument(
                    QStringLiteral(
                        "indice \"%1\": un campo Memo o OLE non può far parte di una chiave")
                        .arg(i.name)
                        .toStdString());
            x.columns.push_back(pos);
            // The flag is read for the key position just added: the second field of an index asks
            // isDescending(1).
            x.descending.push_back(i.isDescending(x.columns.size() - 1));
        }
        s.indexes.push_back(std::move(x));
    }
    // Runs only after every column is known. Each layout passed to writeTable here goes through
    // layoutColumns first, system tables included.
    layoutColumns(s);
    return s;
}

// Fills page 0 with the database header: signature, engine name and version, code page, sort
// order, creation date and an empty password. It then RC4-encodes the block in place with the
// fixed key. It must run once and last: a second pass would XOR the same keystream again and undo
// the encoding.
void writeHeader(PageFile& file, double created) {
    std::uint8_t* p = file.page(0);
    // put32 and put16 write little-endian values at the given byte offsets of the page.
    put32(p, header::kMagic, 0x00000100u);
    const char engine[] = "Standard Jet DB";
    std::copy(engine, engine + sizeof engine, p + header::kEngineName);
    put32(p, header::kVersion, 1);
    // Inside the encoded block.
    put32(p, 0x18, 0x100);
    put32(p, 0x1C, 0x101);
    for (int i = 0; i < 4; ++i)
        put32(p, 0x20 + 4 * i, static_cast<std::uint32_t>(2 + i));
    put16(p, header::kCodePage, 0x04E4);
    put32(p, header::kDatabaseKey, 0);
    // No password: the password field holds only its mask, the day of creation.
    const std::uint32_t day =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(created)));
    // The creation stamp is truncated to a whole day and repeated every four bytes across the
    // password field. For example, a stamp of 45000.75 writes the value 45000 at each slot.
    for (int i = 0; i < header::kPasswordLength; i += 4)
        put32(p, header::kPassword + i, day);
    put16(p, header::kSortOrder, kGeneralSortOrder);
    put16(p, header::kSortOrder + 2, 0);
    std::uint64_t bits;
    // The double's raw IEEE bits are copied, then written byte by byte from the lowest, giving a
    // little-endian layout whatever the host order.
    std::memcpy(&bits, &created, 8);
    for (int i = 0; i < 8; ++i)
        p[header::kCreationDate + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    // RC4 over the block with the fixed key.
    std::uint8_t s[256];
    // RC4 key schedule: the 256-byte state is permuted using the four key bytes in turn.
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<std::uint8_t>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + header::kEncodingKey[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    // RC4 keystream: each of the kEncodedLength bytes from kEncodedStart is XORed with the next
    // output byte.
    for (int k = 0, i = 0, j = 0; k < header::kEncodedLength; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        p[header::kEncodedStart + k] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

// The database-wide map of free pages (page 1): every page of the file is in use.
void writeGlobalMap(PageFile& file) {
    // Reads pageCount at call time, so it has to run after every page has been allocated.
    std::uint8_t* p = file.page(1);
    const std::uint32_t count = file.pageCount();
    Bytes row(usage::kInlineRowSize, 0);
    // Bits stay clear for pages 0 to count-1 and are set for each later page up to kInlineBits.
    // The first five bytes of the row stay zero, ahead of the bitmap.
    for (std::uint32_t pg = count; pg < usage::kInlineBits; ++pg)
        row[5 + pg / 8] |= static_cast<std::uint8_t>(1u << (pg % 8));
    Bytes empty(usage::kInlineRowSize, 0);
    // Rows are stacked downward from the end of the page. Each row's start offset goes into the
    // offset table at kRowOffsets, and the free space is the gap between that table and the lowest
    // row.
    int top = kPageSize;
    int n = 0;
    for (const Bytes* r : {&row, &empty}) {
        top -= static_cast<int>(r->size());
        std::copy(r->begin(), r->end(), p + top);
        put16(p, data::kRowOffsets + 2 * n, static_cast<std::uint32_t>(top));
        ++n;
    }
    put32(p, data::kOwner, 1);
    put16(p, data::kRowCount, static_cast<std::uint32_t>(n));
    // With two rows the offset table ends at kRowOffsets + 4, and the free space is what lies
    // between there and the second row.
    put16(p, data::kFreeSpace, static_cast<std::uint32_t>(top - (data::kRowOffsets + 2 * n)));
}

// Turns an empty text into Null, so empty query parts leave the column Null rather than holding a
// zero-length string.
QVariant nullIfEmpty(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A user table on its way into the file.
struct UserTable {
    // Points into the caller's catalogue, which must outlive the UserTable.
    const Table* table;
    TableLayout layout;
    // This page also becomes the table's Id in MSysObjects.
    std::uint32_t page; // its definition page, allocated before any table is written
};

// Returns the first column whose name matches case-insensitively, or -1.
int columnOf(const TableLayout& t, const QString& field) {
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// The first ".rB", ".rC", ... that the table does not use: the name the engine gives the index
// of the referenced side of a relationship.
QString referencedIndexName(const TableLayout& t) {
    // Tries ".rB" through ".rZ", then jumps past the characters after 'Z' to ".ra" and onward.
    // Comparison is case-insensitive, so ".rb" taken blocks ".rB" too.
    for (char16_t c = u'B';; ++c) {
        if (c == u'[')
            c = u'a';
        const QString name = QStringLiteral(".r") + QChar(c);
        if (std::none_of(t.indexes.begin(), t.indexes.end(), [&](const IndexLayout& i) {
                return i.name.compare(name, Qt::CaseInsensitive) == 0;
            }))
            return name;
    }
}

// Jet's limit of indexes a table can have.
constexpr std::size_t kMaxIndexes = 32;

// The rows of MSysRelationships, one per pair of fields. A relationship whose integrity is
// enforced gets the two indexes the engine enforces it with: one on the referenced table (over
// its unique key) and one, named as the relationship, on the table that refers to it.
std::vector<Row> relationshipRows(const Catalogue& catalogue, std::vector<UserTable>& tables) {
    // Relationship names share one namespace, checked case-insensitively. Each pass appends one
    // row per field pair and, when enforced, grows both tables' index lists; a later relationship
    // therefore sees the indexes earlier ones added.
    std::vector<Row> rows;
    QSet<QString> names;
    auto findTable = [&](const QString& name) -> UserTable* {
        for (UserTable& t : tables)
            if (t.table->name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    };
    // Converts field names to column positions in the table's layout, throwing WriterError on the
    // first name it cannot find.
    auto columns = [](const Relationship& r, const UserTable& t, const QStringList& fields) {
        std::vector<int> out;
        for (const QString& field : fields) {
            const int c = columnOf(t.layout, field);
            if (c < 0)
                throw WriterError(
                    QStringLiteral("Relazione \"%1\": il campo \"%2\" non è nella tabella \"%3\"")
                        .arg(r.name, field, t.table->name));
            out.push_back(c);
        }
        return out;
    };
    // checkName's invalid_argument is rewrapped so its message carries the relationship's name.
    for (const Relationship& r : catalogue.relationships) {
        try {
            checkName(r.name, QStringLiteral("relazione"));
        } catch (const std::invalid_argument& e) {
            throw WriterError(
                QStringLiteral("Relazione \"%1\": %2").arg(r.name, QString::fromUtf8(e.what())));
        }
        if (names.contains(r.name.toLower()))
            throw WriterError(QStringLiteral("Relazione \"%1\": nome ripetuto").arg(r.name));
        names.insert(r.name.toLower());
        UserTable* from = findTable(r.table);
        UserTable* to = findTable(r.referencedTable);
        if (!from || !to)
            throw WriterError(
                QStringLiteral("Relazione \"%1\": la tabella \"%2\" non è nel database")
                    .arg(r.name, from ? r.referencedTable : r.table));
        // The two field lists must be equal in length, from one to ten pairs.
        if (r.fields.isEmpty() || r.fields.size() != r.referencedFields.size() ||
            r.fields.size() > 10)
            throw WriterError(
                QStringLiteral("Relazione \"%1\": da 1 a 10 coppie di campi").arg(r.name));
        const std::vector<int> fromColumns = columns(r, *from, r.fields);
        const std::vector<int> toColumns = columns(r, *to, r.referencedFields);
        // Integrity is enforced unless the caller sets dbRelationDontEnforce.
        const bool enforced = !(r.attributes & dbRelationDontEnforce);
        // Cascades have a meaning only where integrity is enforced.
        std::uint32_t grbit = r.attributes & (dbRelationUnique | dbRelationDontEnforce |
                                              dbRelationLeft | dbRelationRight);
        // Only the four plain flags are kept in grbit; cascade bits are added only here, and any
        // other bit of attributes is dropped.
        if (enforced) {
            grbit |= r.attributes &
                     (dbRelationUpdateCascade | dbRelationDeleteCascade | kRelationNullCascade);
            // The referenced columns must match, in the same order, a unique or primary index that
            // the caller declared. Indexes added by earlier relationships are marked foreign and
            // do not count.
            const bool keyed = std::any_of(
                to->layout.indexes.begin(), to->layout.indexes.end(), [&](const IndexLayout& i) {
                    return (i.unique || i.primary) && !i.foreign && i.columns == toColumns;
                });
            if (!keyed)
                throw WriterError(
                    QStringLiteral("Relazione \"%1\": l'integrità referenziale richiede una chiave "
                                   "primaria o un indice univoco su %2 nella tabella \"%3\"")
                        .arg(r.name, r.referencedFields.join(QStringLiteral(", ")),
                             to->table->name));
            for (const IndexLayout& i : from->layout.indexes)
                if (i.name.compare(r.name, Qt::CaseInsensitive) == 0)
                    throw WriterError(
                        QStringLiteral("Relazione \"%1\": la tabella \"%2\" ha già un indice "
                                       "con questo nome")
                            .arg(r.name, from->table->name));
            // Each side gains one index; a table already holding 32 indexes makes this throw.
            if (to->layout.indexes.size() + 1 > kMaxIndexes ||
                from->layout.indexes.size() + 1 > kMaxIndexes)
                throw WriterError(
                    QStringLiteral("Relazione \"%1\": più di %2 indici in una tabella")
                        .arg(r.name)
                        .arg(kMaxIndexes));
            // The index on the referenced table is unique over the referenced key. It points at
            // the referring table's definition page and is marked as the referenced side.
            IndexLayout referenced;
            referenced.name = referencedIndexName(to->layout);
            referenced.unique = true;
            referenced.columns = toColumns;
            referenced.foreign = true;
            referenced.referencedSide = true;
            referenced.otherTablePage = from->page;
            IndexLayout referring;
            referring.name = r.name;
            referring.columns = fromColumns;
            referring.foreign = true;
            referring.otherTablePage = to->page;
            for (IndexLayout* x : {&referenced, &referring}) {
                x->cascadeUpdates = r.attributes & dbRelationUpdateCascade;
                x->cascadeDeletes = r.attributes & dbRelationDeleteCascade;
                x->cascadeNulls = r.attributes & kRelationNullCascade;
            }
            // Each new index takes the position it is about to be pushed at, and each records the
            // other's position. For example, if the referenced table holds 2 indexes and the
            // referring one holds 3, they become numbers 2 and 3, pointing at 3 and 2.
            const int referencedNumber = static_cast<int>(to->layout.indexes.size());
            to->layout.indexes.push_back(referenced);
            referring.otherIndex = referencedNumber;
            const int referringNumber = static_cast<int>(from->layout.indexes.size());
            from->layout.indexes.push_back(referring);
            // Set through the vector, because `referenced` was copied in before referringNumber
            // was known.
            to->layout.indexes[static_cast<std::size_t>(referencedNumber)].otherIndex =
                referringNumber;
        }
        // One row per field pair: ccolumn is the pair count and icolumn the 0-based position.
        // Field names are taken from the layouts, so they keep the table's own spelling rather
        // than the relationship's.
        for (qsizetype i = 0; i < r.fields.size(); ++i)
            rows.push_back(
                {r.name, QVariant(static_cast<qint64>(static_cast<std::int32_t>(grbit))),
                 QVariant(static_cast<qint64>(r.fields.size())), QVariant(static_cast<qint64>(i)),
                 from->table->name,
                 from->layout
                     .columns[static_cast<std::size_t>(fromColumns[static_cast<std::size_t>(i)])]
                     .name,
                 to->table->name,
                 to->layout
                     .columns[static_cast<std::size_t>(toColumns[static_cast<std::size_t>(i)])]
                     .name});
    }
    return rows;
}

// The properties of a table and its fields that Access shows in the table's design (the
// description, the validation rule, the labels, formats and lookups of the fields): the LvProp of
// its catalogue row.
QByteArray tableProperties(const Table& t) {
    // The block becomes the LvProp value in the table's MSysObjects row. An empty block leaves
    // that column Null.
    return writePropertyBlock(accessPropertyMaps(t));
}

} // namespace

// Everything is built in one PageFile. If validation or writing fails anywhere, a WriterError is
// thrown and no bytes are returned. Without a valid options.created, the current time stamps the
// header and every catalogue row.
QByteArray buildDatabase(const Catalogue& catalogue, const std::vector<TableData>& data,
                         const WriteOptions& options) {
    const QDateTime created =
        options.created.isValid() ? options.created : QDateTime::currentDateTime();
    const double stamp = dateToDouble(created);

    PageFile file;
    // Pages 0 and 1 are reserved first, for the header and the global usage map, which are filled
    // at the very end.
    file.allocate(kPageDatabaseDefinition);
    file.allocate(kPageData); // page 1: global usage map
    for (std::uint32_t pg = kMSysObjectsPage; pg <= kMSysRelationshipsPage; ++pg)
        file.allocate(kPageTableDefinition);
    // Created only after the six fixed pages exist; all table writes share it.
    UsageMapStore maps(file);

    // Rows given for tables the catalogue does not hold are a caller's error.
    for (const TableData& d : data) {
        // Table names match case-insensitively. Several TableData entries for one table are
        // concatenated in their given order further on.
        bool found = false;
        for (const Table& t : catalogue.tables)
            found = found || t.name.compare(d.table, Qt::CaseInsensitive) == 0;
        if (!found)
            throw WriterError(
                QStringLiteral("Tabella \"%1\": righe per una tabella che il catalogo non contiene")
                    .arg(d.table));
    }

    // One MSysObjects row to be written. An empty properties value leaves LvProp Null.
    struct Entry {
        std::uint32_t id;
        std::uint32_t parent;
        QString name;
        int type;
        std::uint32_t flags;
        QByteArray properties = {};
    };
    // The fixed catalogue: root containers, the database object, and one entry per system table
    // whose Id is its definition page.
    std::vector<Entry> objects = {
        {kTablesId, kRootId, "Tables", kObjectContainer, kSystemFlag},
        {kDatabasesId, kRootId, "Databases", kObjectContainer, kSystemFlag},
        {kRelationshipsId, kRootId, "Relationships", kObjectContainer, kSystemFlag},
        {kMSysDbId, kDatabasesId, "MSysDb", kObjectDatabase, kSystemFlag},
        {kMSysObjectsPage, kTablesId, "MSysObjects", kObjectTable, kSystemFlag},
        {kMSysACEsPage, kTablesId, "MSysACEs", kObjectTable, kSystemFlag},
        {kMSysQueriesPage, kTablesId, "MSysQueries", kObjectTable, kSystemFlag},
        {kMSysRelationshipsPage, kTablesId, "MSysRelationships", kObjectTable, kSystemFlag},
    };
    // Six Access containers take consecutive ids from kAccessObjectsId and have flags 0.
    const char* accessContainers[] = {"DataAccessPages", "Forms",   "Modules",
                                      "Reports",         "Scripts", "SysRel"};
    for (std::uint32_t i = 0; i < 6; ++i)
        objects.push_back(
            {kAccessObjectsId + i, kRootId, accessContainers[i], kObjectContainer, 0});

    // Every user table's definition first: a relationship names the definition page of the
    // table at its other end.
    QSet<QString> names;
    // Table names go into `names` case-insensitively, which the queries below also check against.
    std::vector<UserTable> users;
    for (const Table& t : catalogue.tables) {
        // The system tables are the writer's own; a catalogue read from a file may list them.
        if (t.isSystem())
            continue;
        // Linked tables are refused outright rather than skipped.
        if (t.isLinked())
            throw WriterError(
                QStringLiteral("Tabella \"%1\": le tabelle collegate non si possono creare")
                    .arg(t.name));
        if (names.contains(t.name.toLower()))
            throw WriterError(QStringLiteral("Tabella \"%1\": nome ripetuto").arg(t.name));
        names.insert(t.name.toLower());
        try {
            TableLayout layout = userTable(t);
            // The 32-index limit is checked on the caller's indexes here; relationshipRows checks
            // it again as it adds more.
            if (layout.indexes.size() > kMaxIndexes)
                throw std::invalid_argument(
                    QStringLiteral("più di %1 indici").arg(kMaxIndexes).toStdString());
            // The definition page is allocated while validating, so every user table has its page
            // before relationshipRows needs it and before any table data is written.
            users.push_back({&t, std::move(layout), file.allocate(kPageTableDefinition)});
        } catch (const std::invalid_argument& e) {
            throw WriterError(
                QStringLiteral("Tabella \"%1\": %2").arg(t.name, QString::fromUtf8(e.what())));
        }
    }
    // Must run after all tables are validated and before any is written, because it adds indexes
    // to the layouts.
    const std::vector<Row> relationships = relationshipRows(catalogue, users);
    for (const UserTable& u : users) {
        try {
            std::vector<Row> rows;
            // A table with no matching TableData is written with no rows.
            for (const TableData& d : data)
                if (d.table.compare(u.table->name, Qt::CaseInsensitive) == 0)
                    rows.insert(rows.end(), d.rows.begin(), d.rows.end());
            writeTable(file, maps, u.page, u.layout, rows);
            objects.push_back(
                {u.page, kTablesId, u.table->name, kObjectTable, 0, tableProperties(*u.table)});
        } catch (const std::invalid_argument& e) {
            throw WriterError(QStringLiteral("Tabella \"%1\": %2")
                                  .arg(u.table->name, QString::fromUtf8(e.what())));
        }
    }

    // Query objects take ids from kFirstQueryId upward, one per query, in catalogue order.
    std::vector<Row> queryRowsAll;
    std::uint32_t queryId = kFirstQueryId;
    for (const Query& q : catalogue.queries) {
        try {
            checkName(q.name, QStringLiteral("query"));
            checkSortable(q.name, QStringLiteral("query"));
            // Query names must differ from every table name and from each other, ignoring case.
            if (names.contains(q.name.toLower()))
                throw std::invalid_argument("nome già usato da una tabella o da un'altra query");
            names.insert(q.name.toLower());
            // Each query becomes several MSysQueries rows sharing its id. The Order column stays
            // Null, and a missing flag or extra value becomes Null.
            for (const QueryRow& r : jet4::queryRows(q))
                queryRowsAll.push_back(
                    {QVariant(static_cast<qint64>(static_cast<std::int32_t>(queryId))), r.attribute,
                     QVariant(), nullIfEmpty(r.name1), nullIfEmpty(r.name2),
                     nullIfEmpty(r.expression), r.flag ? QVariant(*r.flag) : QVariant(),
                     r.extra ? QVariant(*r.extra) : QVariant()});
        } catch (const std::invalid_argument& e) {
            throw WriterError(
                QStringLiteral("Query \"%1\": %2").arg(q.name, QString::fromUtf8(e.what())));
        }
        // The query's type value goes into the Flags column of its catalogue entry.
        objects.push_back(
            {queryId, kTablesId, q.name, kObjectQuery, static_cast<std::uint32_t>(q.type), {}});
        ++queryId;
    }

    try {
        // System tables are written only after all user tables and queries, so their rows are
        // complete.
        TableLayout queries = msysQueries();
        layoutColumns(queries);
        writeTable(file, maps, kMSysQueriesPage, queries, queryRowsAll);

        // Written with no rows.
        TableLayout aces = msysACEs();
        layoutColumns(aces);
        writeTable(file, maps, kMSysACEsPage, aces, {});

        TableLayout relationshipsTable = msysRelationships();
        layoutColumns(relationshipsTable);
        writeTable(file, maps, kMSysRelationshipsPage, relationshipsTable, relationships);

        // Each row lists 17 values in msysObjects column order. Both dates are set to the same
        // stamp, and every column other than the id, parent, name, type, dates, flags and LvProp
        // is Null.
        std::vector<Row> objectRows;
        for (const Entry& e : objects) {
            objectRows.push_back(
                {QVariant(static_cast<qint64>(static_cast<std::int32_t>(e.id))),
                 QVariant(static_cast<qint64>(static_cast<std::int32_t>(e.parent))), e.name, e.type,
                 stamp, stamp, QVariant() /* owner: none */,
                 QVariant(static_cast<qint64>(static_cast<std::int32_t>(e.flags))), QVariant(),
                 QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                 e.properties.isEmpty() ? QVariant() : QVariant(e.properties), QVariant(),
                 QVariant()});
        }
        // MSysObjects comes last, because its rows include every user table and query gathered
        // above.
        TableLayout objectsTable = msysObjects();
        layoutColumns(objectsTable);
        writeTable(file, maps, kMSysObjectsPage, objectsTable, objectRows);
    } catch (const std::invalid_argument& e) {
        throw WriterError(
            QStringLiteral("Tabelle di sistema: %1").arg(QString::fromUtf8(e.what())));
    }

    // Runs after the last allocation, so the map covers the final page count. The header follows,
    // encoding page 0 last.
    writeGlobalMap(file);
    writeHeader(file, stamp);
    const auto& bytes = file.bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

void writeDatabase(const QString& path, const Catalogue& catalogue,
                   const std::vector<TableData>& rows, const WriteOptions& options) {
    // The whole file is built before touching the disk, so a validation error leaves any existing
    // file as it was.
    const QByteArray bytes = buildDatabase(catalogue, rows, options);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw WriterError(QStringLiteral("Database \"%1\": la cartella non esiste")
                              .arg(QDir::toNativeSeparators(path)));
    QSaveFile out(path);
    // With the fallback off, a failure to create the temporary file makes open fail, rather than
    // writing straight into the target.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        throw WriterError(QStringLiteral("Database \"%1\": impossibile creare il file (%2)")
                              .arg(QDir::toNativeSeparators(path), out.errorString()));
    // A short write or a failed commit throws. QSaveFile then discards the temporary file, and the
    // target is replaced only after a successful commit.
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw WriterError(QStringLiteral("Database \"%1\": scrittura non riuscita (%2)")
                              .arg(QDir::toNativeSeparators(path), out.errorString()));
}

} // namespace zolvent::access
