/*
 * Converts a Catalogue to a compact binary form, reads that form back, and streams it out as
 * indented UTF-8 JSON text without building JSON objects. WireWriter collects little-endian
 * numbers and UTF-16 texts and hands them to a ByteSink in pieces of about 64 KB. WireReader reads
 * them back and raises AccessError on any overrun or trailing byte. writeWire emits the members in
 * the alphabetical order of their JSON keys, so wireToJsonText can feed them through JsonText in
 * one forward pass. The reader, checkWire and wireToJsonText all walk the members in exactly the
 * order writeWire writes them.
 */
#include "access/catalogue_wire.h"

#include "access/reader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zolvent::access {

namespace {

// expectHeader rejects a form whose version byte differs, so writer and readers must change this
// together with any change to the layout below.
constexpr std::uint8_t kWireVersion = 4;

// Bits of a field's first byte.
constexpr std::uint8_t kFieldAuto = 1, kFieldRequired = 2, kFieldZeroLength = 4,
                       kFieldLimitToList = 8, kFieldCalculated = 16, kFieldExtendedDate = 32;

// Least bytes of a table and of a field in the binary form: their numbers and text counts.
constexpr std::size_t kTableBytes = 32, kFieldBytes = 73;

// ---- Binary form

constexpr std::size_t kChunk = 1 << 16;

// Buffers the form in a std::string and passes it on in pieces. The destructor does not flush, so
// a caller must end with flush() or the tail of the buffer never reaches the sink.
class WireWriter {
public:
    // Only a reference to the sink is kept, so the sink must outlive the writer.
    explicit WireWriter(const ByteSink& sink) : sink_(sink) { out_.reserve(kChunk + 4096); }
    ~WireWriter() = default;
    // The sink receives the bytes, and the buffer is emptied for reuse. With nothing buffered it
    // is handed a zero-length piece.
    void flush() {
        sink_(out_.data(), out_.size());
        out_.clear();
    }
    // Only text() calls this, so a piece can run past kChunk by the numbers written between two
    // texts, or by one long text.
    void maybeFlush() {
        if (out_.size() >= kChunk)
            flush();
    }
    void u8(std::uint8_t v) { out_ += char(v); }
    // Byte order does not depend on the host: 0x01020304 is written as 04 03 02 01.
    void u32(std::uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out_.append(b, 4);
    }
    // Written as the two's-complement bit pattern, so -1 becomes FF FF FF FF, and WireReader::i32
    // turns it back into -1.
    void i32(int v) { u32(std::uint32_t(v)); }
    void text(const QString& s) {
        maybeFlush();
        // The count is in UTF-16 code units, not bytes: "ab" is written as 02 00 00 00 followed by
        // 61 00 62 00.
        u32(std::uint32_t(s.size()));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        out_.append(reinterpret_cast<const char*>(s.utf16()), std::size_t(s.size()) * 2);
#else
        // Big-endian hosts write each unit low byte first, so the form reads the same on any host.
        const ushort* p = s.utf16();
        for (qsizetype i = 0; i < s.size(); ++i) {
            out_ += char(p[i]);
            out_ += char(p[i] >> 8);
        }
#endif
    }
    // A list is its element count followed by each text in turn, so an empty list takes just 4
    // bytes.
    void texts(const QStringList& list) {
        u32(std::uint32_t(list.size()));
        for (const QString& s : list)
            text(s);
    }

private:
    const ByteSink& sink_;
    std::string out_;
};

// Reads the form with a cursor into the caller's QByteArray. Only raw pointers are kept, so
// `bytes` must outlive the reader and every rawText() pair it hands out.
class WireReader {
public:
    WireReader(const QByteArray& bytes, const QString& origin)
        : p_(reinterpret_cast<const unsigned char*>(bytes.constData())), end_(p_ + bytes.size()),
          origin_(origin) {}

    std::uint8_t u8() {
        need(1);
        return *p_++;
    }
    std::uint32_t u32() {
        need(4);
        const std::uint32_t v = std::uint32_t(p_[0]) | std::uint32_t(p_[1]) << 8 |
                                std::uint32_t(p_[2]) << 16 | std::uint32_t(p_[3]) << 24;
        p_ += 4;
        return v;
    }
    // This reverses WireWriter::i32 through the same unsigned bit pattern.
    int i32() { return int(u32()); }
    // A count of items each at least `minBytes` long: never more than the bytes left allow.
    std::size_t count(std::size_t minBytes) {
        const std::uint32_t n = u32();
        // Integer division bounds the allocation a forged count could cause. With 10 bytes left
        // and minBytes 4, at most 2 items pass, and a count of 3 raises AccessError before
        // anything is resized.
        if (std::size_t(end_ - p_) / minBytes < n)
            bad();
        return n;
    }
    QString text() {
        // count(2) guarantees 2n bytes remain, so the copy below stays inside the buffer. An empty
        // text reads just its 4-byte count.
        const std::size_t n = count(2);
        QString s(qsizetype(n), Qt::Uninitialized);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        std::memcpy(s.data(), p_, 2 * n);
#else
        char16_t* d = reinterpret_cast<char16_t*>(s.data());
        for (std::size_t i = 0; i < n; ++i)
            d[i] = char16_t(p_[2 * i] | p_[2 * i + 1] << 8);
#endif
        p_ += 2 * n;
        return s;
    }
    // A text left in the buffer: its first byte and its count of UTF-16 units.
    std::pair<const unsigned char*, std::size_t> rawText() {
        // The bounds check is the same as in text(), but no QString is made. checkWire and
        // wireToJsonText use it to skip or stream a text in place.
        const std::size_t n = count(2);
        const unsigned char* at = p_;
        p_ += 2 * n;
        return {at, n};
    }
    QStringList texts() {
        // Every text takes at least its 4-byte count, hence the minimum of 4 per element.
        const std::size_t n = count(4);
        QStringList out;
        out.reserve(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i)
            out << text();
        return out;
    }
    // Bytes after the last member make the form malformed, just as a short form does.
    void expectEnd() {
        if (p_ != end_)
            bad();
    }
    // Every failure, whether short data, a wrong header, a too-large count or trailing bytes,
    // raises the same AccessError prefixed with the origin.
    [[noreturn]] void bad() const {
        throw AccessError(QStringLiteral("%1: risposta del lettore non valida").arg(origin_));
    }

private:
    // This compares against the bytes left rather than advancing first, so p_ never moves past
    // end_.
    void need(std::size_t n) {
        if (std::size_t(end_ - p_) < n)
            bad();
    }
    const unsigned char* p_;
    const unsigned char* end_;
    QString origin_;
};

// ---- JSON text, as QJsonDocument::Indented writes it: members in key order, four blanks a
// level, an empty array as "[", a line break, the indentation, "]".

class JsonText {
public:
    explicit JsonText(const ByteSink& sink) : sink_(sink) { out_.reserve(kChunk + 4096); }
    void flush() {
        sink_(out_.data(), out_.size());
        out_.clear();
    }

    // A text of the wire form: `n` UTF-16 units, little-endian, from `bytes`.
    void string(const unsigned char* bytes, std::size_t n) {
        // Each unit is assembled low byte first, matching the wire form whatever the host's byte
        // order.
        units(qsizetype(n),
              [bytes](qsizetype i) { return char32_t(bytes[2 * i] | bytes[2 * i + 1] << 8); });
    }

    // Writes n UTF-16 units as a quoted, escaped JSON string. `unit(i)` yields unit i, and units
    // may be read one ahead to pair surrogates.
    template <typename Unit> void units(qsizetype n, Unit unit) {
        // Flushing happens only when a string starts, so numbers and punctuation between strings
        // simply extend the current piece.
        if (out_.size() >= kChunk)
            flush();
        out_ += '"';
        for (qsizetype i = 0; i < n; ++i) {
            char32_t u = unit(i);
            if (u >= 0x80) {
                // UTF-8; a lone surrogate becomes U+FFFD, as QString::toUtf8 gives it.
                const char32_t next = i + 1 < n ? unit(i + 1) : 0;
                // A high surrogate followed by a low one is joined into one code point, and the
                // low unit is consumed. For example, D83D DE00 gives 0x1F600, which is written as
                // F0 9F 98 80.
                if (u >= 0xD800 && u <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
                    ++i;
                } else if (u >= 0xD800 && u <= 0xDFFF) {
                    // A high surrogate with no low one after it, or a stray low surrogate, gives
                    // U+FFFD (EF BF BD).
                    u = 0xFFFD;
                }
                // Units from 0x80 to 0x7FF take two bytes. For example, U+00E9 gives C3 A9.
                if (u < 0x800) {
                    out_ += char(0xC0 | (u >> 6));
                } else if (u < 0x10000) {
                    out_ += char(0xE0 | (u >> 12));
                    out_ += char(0x80 | ((u >> 6) & 0x3F));
                } else {
                    out_ += char(0xF0 | (u >> 18));
                    out_ += char(0x80 | ((u >> 12) & 0x3F));
                    out_ += char(0x80 | ((u >> 6) & 0x3F));
                }
                out_ += char(0x80 | (u & 0x3F));
                continue;
            }
            // Printable ASCII, including DEL 0x7F, is copied as is. Only control characters, the
            // quote and the backslash are escaped.
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                out_ += char(u);
                continue;
            }
            out_ += '\\';
            switch (u) {
            case u'"':
                out_ += '"';
                break;
            case u'\\':
                out_ += '\\';
                break;
            case 0x08:
                out_ += 'b';
                break;
            case 0x0C:
                out_ += 'f';
                break;
            case 0x0A:
                out_ += 'n';
                break;
            case 0x0D:
                out_ += 'r';
                break;
            case 0x09:
                out_ += 't';
                break;
            default: {
                static const char hex[] = "0123456789abcdef";
                out_ += "u00";
                out_ += hex[u >> 4];
                out_ += hex[u & 0xF];
            }
            }
        }
        out_ += '"';
    }
    void number(qint64 v) {
        char buffer[24];
        // 24 bytes hold the longest 64-bit value, "-9223372036854775808" at 20 characters, plus
        // the terminator.
        const int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v));
        out_.append(buffer, std::size_t(n));
    }
    void boolean(bool v) { out_ += v ? "true" : "false"; }
    void newline() { out_ += '\n'; }

    // Objects and arrays: open, then key()/item() before each member, then close.
    void openObject() { open('{'); }
    void closeObject() { close('}'); }
    void openArray() { open('['); }
    void closeArray() { close(']'); }
    // The key name is copied verbatim without escaping, so only plain literals are passed here.
    void key(const char* name) {
        separate();
        out_ += '"';
        out_ += name;
        out_ += "\": ";
    }
    void item() { separate(); }

private:
    // Each open level pushes a "no member yet" flag, which separate() and close() consult.
    void open(char c) {
        out_ += c;
        out_ += '\n';
        first_.push_back(true);
    }
    // An empty container gets no line of its own. At depth 1 an empty array becomes "[", a
    // newline, four blanks, "]", the same as QJsonDocument::Indented.
    void close(char c) {
        const bool empty = first_.back();
        first_.pop_back();
        if (!empty)
            out_ += '\n';
        out_.append(4 * first_.size(), ' ');
        out_ += c;
    }
    // From the second member of a level onward, the comma ends the previous line. The indentation
    // is four blanks for each open level.
    void separate() {
        if (!first_.back())
            out_ += ",\n";
        first_.back() = false;
        out_.append(4 * first_.size(), ' ');
    }

    const ByteSink& sink_;
    std::string out_;
    // The back of this vector is the current level, so every open() must be matched by a close().
    std::vector<bool> first_; // per open level: no member written yet
};

} // namespace

// The members are written in the order of their JSON keys (see writeJsonText), so that the
// form turns into JSON text in one pass.
void writeWire(const Catalogue& c, const ByteSink& sink) {
    // Each member's position in this sequence is fixed. catalogueFromWire, checkWire and
    // wireToJsonText read it back in the same order.
    WireWriter w(sink);
    // The magic's characters go out without the terminating NUL, so the header is four bytes and
    // then the version byte.
    for (const char* m = kCatalogueWireMagic; *m; ++m)
        w.u8(std::uint8_t(*m));
    w.u8(kWireVersion);
    // The queries come first because "queries" is the first JSON key of the catalogue, ahead of
    // relationships, skipped, tables and unread.
    w.u32(std::uint32_t(c.queries.size()));
    for (const Query& q : c.queries) {
        w.u32(std::uint32_t(q.columns.size()));
        for (const QueryColumn& col : q.columns) {
            w.text(col.name);
            w.i32(col.size);
            w.text(col.sourceTable);
            w.i32(col.type);
        }
        w.text(q.name);
        w.text(q.sql);
        w.i32(q.type);
    }
    w.u32(std::uint32_t(c.relationships.size()));
    for (const Relationship& r : c.relationships) {
        w.u32(r.attributes);
        w.texts(r.fields);
        w.text(r.name);
        w.texts(r.referencedFields);
        w.text(r.referencedTable);
        w.text(r.table);
    }
    w.texts(c.skipped);
    w.u32(std::uint32_t(c.tables.size()));
    for (const Table& t : c.tables) {
        w.u32(t.attributes);
        w.text(t.description);
        w.u32(std::uint32_t(t.fields.size()));
        for (const Field& f : t.fields) {
            // The flags share one byte and come first because allowZeroLength, autoNumber and
            // calculated sort before caption. extendedDate, limitToList and required are taken
            // from the same byte later in the JSON pass.
            w.u8((f.autoNumber ? kFieldAuto : 0) | (f.required ? kFieldRequired : 0) |
                 (f.allowZeroLength ? kFieldZeroLength : 0) |
                 (f.lookup.limitToList ? kFieldLimitToList : 0) |
                 (f.calculated ? kFieldCalculated : 0) | (f.extendedDate ? kFieldExtendedDate : 0));
            w.text(f.caption);
            w.i32(f.decimalPlaces);
            w.text(f.defaultValue);
            w.text(f.description);
            w.text(f.expression);
            w.text(f.format);
            w.text(f.inputMask);
            w.i32(f.lookup.boundColumn);
            w.i32(f.lookup.columnCount);
            w.text(f.lookup.columnWidths);
            w.i32(f.lookup.displayControl);
            w.text(f.lookup.rowSource);
            w.text(f.lookup.rowSourceType);
            w.text(f.name);
            w.i32(f.size);
            w.i32(f.type);
            w.text(f.validationRule);
            w.text(f.validationText);
        }
        w.u32(std::uint32_t(t.indexes.size()));
        for (const Index& i : t.indexes) {
            w.texts(i.fields);
            w.text(i.name);
            w.u8(std::uint8_t((i.primary ? 1 : 0) | (i.unique ? 2 : 0)));
            // Bit k marks field k as descending. Only the first 32 fields get a bit, so on reading
            // any later field comes back not descending.
            std::uint32_t descending = 0;
            for (qsizetype k = 0; k < i.fields.size() && k < 32; ++k)
                descending |= i.isDescending(k) ? 1u << k : 0u;
            w.u32(descending);
        }
        w.text(t.name);
        // The primary key is stored here even though catalogueFromWire discards it. This lets
        // wireToJsonText print "primaryKey" without working it out from the indexes.
        w.texts(t.primaryKey());
        w.text(t.validationRule);
        w.text(t.validationText);
    }
    w.texts(c.unread);
    // A final flush is needed because WireWriter's destructor leaves the buffer unsent.
    w.flush();
}

QByteArray toWire(const Catalogue& c) {
    QByteArray out;
    // The sink appends each piece, so the returned array holds the whole form.
    writeWire(c, [&](const char* data, std::size_t n) { out.append(data, qsizetype(n)); });
    return out;
}

bool isCatalogueWire(const QByteArray& bytes) {
    // Only the magic is compared. A form with the right magic but another version passes here and
    // is rejected by expectHeader.
    return bytes.startsWith(kCatalogueWireMagic);
}

namespace {

void expectHeader(WireReader& r, const QByteArray& bytes) {
    // The content is checked before anything is read, so a different prefix fails at once, not
    // when a byte happens to mismatch.
    if (!isCatalogueWire(bytes))
        r.bad();
    // These reads only advance past the magic, which has already been matched.
    for (const char* m = kCatalogueWireMagic; *m; ++m)
        r.u8();
    if (r.u8() != kWireVersion)
        r.bad();
}

} // namespace

Catalogue catalogueFromWire(const QByteArray& bytes, const QString& origin) {
    WireReader r(bytes, origin);
    expectHeader(r, bytes);
    Catalogue c;
    // Each count is checked against the bytes left before resize. With 40 bytes left, at most 2
    // queries of 16 bytes each can be announced.
    c.queries.resize(r.count(16));
    for (Query& q : c.queries) {
        q.columns.resize(r.count(16));
        for (QueryColumn& col : q.columns) {
            col.name = r.text();
            col.size = r.i32();
            col.sourceTable = r.text();
            col.type = r.i32();
        }
        q.name = r.text();
        q.sql = r.text();
        q.type = r.i32();
    }
    c.relationships.resize(r.count(24));
    for (Relationship& rel : c.relationships) {
        rel.attributes = r.u32();
        rel.fields = r.texts();
        rel.name = r.text();
        rel.referencedFields = r.texts();
        rel.referencedTable = r.text();
        rel.table = r.text();
    }
    c.skipped = r.texts();
    c.tables.resize(r.count(kTableBytes));
    for (Table& t : c.tables) {
        t.attributes = r.u32();
        t.description = r.text();
        t.fields.resize(r.count(kFieldBytes));
        for (Field& f : t.fields) {
            // This decodes the bit layout writeWire packs. Bits above kFieldExtendedDate are
            // ignored.
            const std::uint8_t flags = r.u8();
            f.autoNumber = flags & kFieldAuto;
            f.required = flags & kFieldRequired;
            f.allowZeroLength = flags & kFieldZeroLength;
            f.lookup.limitToList = flags & kFieldLimitToList;
            f.calculated = flags & kFieldCalculated;
            f.extendedDate = flags & kFieldExtendedDate;
            f.caption = r.text();
            f.decimalPlaces = r.i32();
            f.defaultValue = r.text();
            f.description = r.text();
            f.expression = r.text();
            f.format = r.text();
            f.inputMask = r.text();
            f.lookup.boundColumn = r.i32();
            f.lookup.columnCount = r.i32();
            f.lookup.columnWidths = r.text();
            f.lookup.displayControl = r.i32();
            f.lookup.rowSource = r.text();
            f.lookup.rowSourceType = r.text();
            f.name = r.text();
            f.size = r.i32();
            f.type = r.i32();
            f.validationRule = r.text();
            f.validationText = r.text();
        }
        t.indexes.resize(r.count(13));
        for (Index& i : t.indexes) {
            i.fields = r.texts();
            i.name = r.text();
            const std::uint8_t flags = r.u8();
            i.primary = flags & 1;
            i.unique = flags & 2;
            const std::uint32_t descending = r.u32();
            // A zero mask leaves `descending` empty. Otherwise it gets one entry per field, true
            // where the field's bit is set.
            if (descending != 0)
                for (qsizetype k = 0; k < i.fields.size(); ++k)
                    i.descending.push_back(k < 32 && (descending >> k) & 1u);
        }
        t.name = r.text();
        // The list must still be read, to keep the cursor aligned with the members that follow.
        r.texts(); // the primary key, which the indexes hold already
        t.validationRule = r.text();
        t.validationText = r.text();
    }
    c.unread = r.texts();
    // A form with bytes left over raises AccessError even after every member has been read.
    r.expectEnd();
    return c;
}

void checkWire(const QByteArray& bytes, const QString& origin) {
    // Walks the whole layout only to validate counts, lengths and the end, without making strings
    // or a Catalogue. Values are not checked.
    WireReader r(bytes, origin);
    expectHeader(r, bytes);
    // This skips one list of texts: its count, then each text.
    auto texts = [&] {
        for (std::size_t i = 0, n = r.count(4); i < n; ++i)
            r.rawText();
    };
    // These loops mirror catalogueFromWire member by member. A step out of order would misread
    // everything after it.
    for (std::size_t q = 0, nq = r.count(16); q < nq; ++q) {
        for (std::size_t k = 0, nc = r.count(16); k < nc; ++k) {
            r.rawText();
            r.i32();
            r.rawText();
            r.i32();
        }
        r.rawText();
        r.rawText();
        r.i32();
    }
    for (std::size_t k = 0, n = r.count(24); k < n; ++k) {
        r.u32();
        texts();
        r.rawText();
        texts();
        r.rawText();
        r.rawText();
    }
    texts();
    for (std::size_t k = 0, n = r.count(kTableBytes); k < n; ++k) {
        r.u32();
        r.rawText();
        for (std::size_t f = 0, nf = r.count(kFieldBytes); f < nf; ++f) {
            r.u8();
            // caption, decimal places, default value, description, expression, format, input mask
            r.rawText();
            r.i32();
            for (int i = 0; i < 5; ++i)
                r.rawText();
            // the lookup: bound column, column count, widths, control, row source and its type
            r.i32();
            r.i32();
            r.rawText();
            r.i32();
            r.rawText();
            r.rawText();
            // name, size, type, validation rule and text
            r.rawText();
            r.i32();
            r.i32();
            r.rawText();
            r.rawText();
        }
        for (std::size_t x = 0, ni = r.count(13); x < ni; ++x) {
            texts();
            r.rawText();
            r.u8();
            r.u32();
        }
        r.rawText();
        texts();
        r.rawText();
        r.rawText();
    }
    texts();
    r.expectEnd();
}

void wireToJsonText(const QByteArray& bytes, const QString& origin, const ByteSink& sink) {
    // The JSON pass below sends text to the sink before it reaches the end of the form. Checking
    // first keeps a malformed form from leaving half a document behind.
    checkWire(bytes, origin); // no text at all from a malformed form
    // A fresh reader restarts at the first byte. After checkWire has passed, none of its reads can
    // fail.
    WireReader r(bytes, origin);
    expectHeader(r, bytes);
    JsonText j(sink);
    auto text = [&] {
        const auto [at, n] = r.rawText();
        j.string(at, n);
    };
    // A member left out when it is empty, or at its default.
    auto optionalText = [&](const char* key) {
        // A text of zero units leaves out both the key and the value.
        const auto [at, n] = r.rawText();
        if (n == 0)
            return;
        j.key(key);
        j.string(at, n);
    };
    // The key is left out when the value equals `omitted`. For decimalPlaces that value is
    // kDecimalPlacesAuto.
    auto optionalNumber = [&](const char* key, int omitted) {
        const int v = r.i32();
        if (v == omitted)
            return;
        j.key(key);
        j.number(v);
    };
    // A list is always written, as "[", a newline, the indentation and "]" when empty.
    auto texts = [&] {
        const std::size_t n = r.count(4);
        j.openArray();
        for (std::size_t i = 0; i < n; ++i) {
            j.item();
            text();
        }
        j.closeArray();
    };
    // Object members are emitted in sorted key order, which is the order writeWire laid them out.
    j.openObject();
    j.key("queries");
    j.openArray();
    for (std::size_t q = 0, nq = r.count(16); q < nq; ++q) {
        j.item();
        j.openObject();
        j.key("columns");
        j.openArray();
        for (std::size_t k = 0, nc = r.count(16); k < nc; ++k) {
            j.item();
            j.openObject();
            j.key("name");
            text();
            j.key("size");
            j.number(r.i32());
            j.key("sourceTable");
            text();
            j.key("type");
            j.number(r.i32());
            j.closeObject();
        }
        j.closeArray();
        j.key("name");
        text();
        j.key("sql");
        text();
        j.key("type");
        j.number(r.i32());
        j.closeObject();
    }
    j.closeArray();
    j.key("relationships");
    j.openArray();
    for (std::size_t k = 0, n = r.count(24); k < n; ++k) {
        j.item();
        j.openObject();
        j.key("attributes");
        j.number(r.u32());
        j.key("fields");
        texts();
        j.key("name");
        text();
        j.key("referencedFields");
        texts();
        j.key("referencedTable");
        text();
        j.key("table");
        text();
        j.closeObject();
    }
    j.closeArray();
    // Left out, as the JSON form leaves it out, when nothing was skipped.
    if (const std::size_t ns = r.count(4); ns > 0) {
        j.key("skipped");
        j.openArray();
        for (std::size_t i = 0; i < ns; ++i) {
            j.item();
            text();
        }
        j.closeArray();
    }
    j.key("tables");
    j.openArray();
    for (std::size_t k = 0, n = r.count(kTableBytes); k < n; ++k) {
        j.item();
        j.openObject();
        j.key("attributes");
        j.number(r.u32());
        optionalText("description");
        j.key("fields");
        j.openArray();
        for (std::size_t f = 0, nf = r.count(kFieldBytes); f < nf; ++f) {
            j.item();
            j.openObject();
            const std::uint8_t flags = r.u8();
            // The flag keys are placed alphabetically among the text members, so extendedDate
            // comes after expression and required after name.
            if (flags & kFieldZeroLength) {
                j.key("allowZeroLength");
                j.boolean(true);
            }
            if (flags & kFieldAuto) {
                j.key("autoNumber");
                j.boolean(true);
            }
            if (flags & kFieldCalculated) {
                j.key("calculated");
                j.boolean(true);
            }
            optionalText("caption");
            // decimalPlaces is written only when it differs from kDecimalPlacesAuto.
            optionalNumber("decimalPlaces", kDecimalPlacesAuto);
            optionalText("defaultValue");
            optionalText("description");
            optionalText("expression");
            if (flags & kFieldExtendedDate) {
                j.key("extendedDate");
                j.boolean(true);
            }
            optionalText("format");
            optionalText("inputMask");
            // The lookup: an object of the members that are set, when any is.
            const auto bound = r.i32(), count = r.i32();
            // All six lookup values are read into locals first. The wire order differs from the
            // key order, where limitToList falls between displayControl and rowSource, and the
            // object appears only when at least one value is set.
            const auto widths = r.rawText();
            const auto control = r.i32();
            const auto source = r.rawText(), sourceType = r.rawText();
            const bool limit = flags & kFieldLimitToList;
            // A lookup with every number zero, every text empty and limitToList off produces no
            // "lookup" key at all.
            if (bound || count || widths.second || control || source.second || sourceType.second ||
                limit) {
                j.key("lookup");
                j.openObject();
                if (bound) {
                    j.key("boundColumn");
                    j.number(bound);
                }
                if (count) {
                    j.key("columnCount");
                    j.number(count);
                }
                if (widths.second) {
                    j.key("columnWidths");
                    j.string(widths.first, widths.second);
                }
                if (control) {
                    j.key("displayControl");
                    j.number(control);
                }
                if (limit) {
                    j.key("limitToList");
                    j.boolean(true);
                }
                if (source.second) {
                    j.key("rowSource");
                    j.string(source.first, source.second);
                }
                if (sourceType.second) {
                    j.key("rowSourceType");
                    j.string(sourceType.first, sourceType.second);
                }
                j.closeObject();
            }
            j.key("name");
            text();
            if (flags & kFieldRequired) {
                j.key("required");
                j.boolean(true);
            }
            j.key("size");
            j.number(r.i32());
            j.key("type");
            j.number(r.i32());
            optionalText("validationRule");
            optionalText("validationText");
            j.closeObject();
        }
        j.closeArray();
        j.key("indexes");
        j.openArray();
        // checkWire has already validated every index count in this form, so only the walk matters
        // here.
        for (std::size_t x = 0, ni = r.count(9); x < ni; ++x) {
            j.item();
            j.openObject();
            j.key("fields");
            texts();
            j.key("name");
            text();
            const std::uint8_t flags = r.u8();
            j.key("primary");
            // primary and unique are always written, even when false.
            j.boolean(flags & 1);
            j.key("unique");
            j.boolean(flags & 2);
            // The mask must still be consumed, to reach the table name that follows.
            r.u32(); // descending fields: not part of the text form
            j.closeObject();
        }
        j.closeArray();
        j.key("name");
        text();
        j.key("primaryKey");
        texts();
        optionalText("validationRule");
        optionalText("validationText");
        j.closeObject();
    }
    j.closeArray();
    // Left out when everything was read.
    if (const std::size_t nu = r.count(4); nu > 0) {
        j.key("unread");
        j.openArray();
        for (std::size_t i = 0; i < nu; ++i) {
            j.item();
            text();
        }
        j.closeArray();
    }
    j.closeObject();
    // The text ends with a newline, as QJsonDocument::Indented output does.
    j.newline();
    // After checkWire this cannot fail. It confirms the pass ended exactly where the form does.
    r.expectEnd();
    // JsonText does not flush on destruction, so the last piece goes out here.
    j.flush();
}

// The whole binary form is built in memory first and then streamed as text. Errors name the origin
// "catalogo".
void writeJsonText(const Catalogue& c, const ByteSink& sink) {
    // One text writer: the catalogue goes through its binary form.
    wireToJsonText(toWire(c), QStringLiteral("catalogo"), sink);
}

QByteArray toJsonText(const Catalogue& c) {
    // The sink appends every piece, so the result is the full UTF-8 text.
    QByteArray out;
    writeJsonText(c, [&](const char* data, std::size_t n) { out.append(data, qsizetype(n)); });
    return out;
}

} // namespace zolvent::access
