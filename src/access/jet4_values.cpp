#include "access/jet4_values.h"

#include "access/jet4_format.h"

#include <QDateTime>
#include <QUuid>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace zolvent::access::jet4 {

Bytes encodeText(const QString& s, bool allowCompression) {
    bool oneByte = allowCompression && s.size() > 2;
    if (oneByte)
        for (QChar c : s)
            if (c.unicode() == 0 || c.unicode() > 0xFF) {
                oneByte = false;
                break;
            }
    if (!oneByte)
        return ucs2(s);
    Bytes b;
    b.reserve(static_cast<std::size_t>(s.size()) + 2);
    b.push_back(0xFF);
    b.push_back(0xFE);
    for (QChar c : s)
        b.push_back(static_cast<std::uint8_t>(c.unicode()));
    return b;
}

double dateToDouble(const QVariant& v) {
    QDateTime dt;
    if (v.metaType().id() == QMetaType::QDate)
        dt = QDateTime(v.toDate(), QTime(0, 0));
    else if (v.metaType().id() == QMetaType::QString) {
        dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(v.toString(), Qt::ISODate), QTime(0, 0));
    } else if (v.canConvert<QDateTime>())
        dt = v.toDateTime();
    if (!dt.isValid()) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok && v.metaType().id() != QMetaType::QString)
            return d;
        throw std::invalid_argument("not a date");
    }
    static const QDate epoch(1899, 12, 30);
    const double days = static_cast<double>(epoch.daysTo(dt.date()));
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the engine keeps the day negative and the time positive.
    return days >= 0 ? days + fraction : days - fraction;
}

namespace {

std::int64_t toInt(const QVariant& v, std::int64_t lo, std::int64_t hi) {
    bool ok = false;
    double d = 0;
    if (v.metaType().id() == QMetaType::Bool)
        d = v.toBool() ? -1 : 0;
    else
        d = v.toDouble(&ok), d = ok ? d : std::nan("");
    if (std::isnan(d) || d != std::floor(d) || d < static_cast<double>(lo) ||
        d > static_cast<double>(hi))
        throw std::invalid_argument("number out of range");
    return static_cast<std::int64_t>(d);
}

double toReal(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw std::invalid_argument("not a number");
    return d;
}

// Decimal text ("-123.45") to sign and the unscaled 128-bit magnitude, as four 32-bit words.
void parseDecimal(const QVariant& v, int scale, bool& negative, std::uint32_t words[4]) {
    QString s = v.toString().trimmed();
    if (v.metaType().id() == QMetaType::Double)
        s = QString::number(v.toDouble(), 'f', scale);
    negative = s.startsWith(u'-');
    if (negative || s.startsWith(u'+'))
        s.remove(0, 1);
    QString whole = s.section(u'.', 0, 0);
    QString frac = s.section(u'.', 1);
    if (frac.size() > scale)
        frac.truncate(scale);
    while (frac.size() < scale)
        frac += u'0';
    const QString digits = whole + frac;
    if (digits.isEmpty())
        throw std::invalid_argument("not a decimal");
    std::memset(words, 0, 4 * sizeof(std::uint32_t));
    for (QChar c : digits) {
        if (!c.isDigit())
            throw std::invalid_argument("not a decimal");
        std::uint64_t carry = static_cast<std::uint64_t>(c.digitValue());
        for (int i = 0; i < 4; ++i) {
            const std::uint64_t x = static_cast<std::uint64_t>(words[i]) * 10 + carry;
            words[i] = static_cast<std::uint32_t>(x);
            carry = x >> 32;
        }
        if (carry)
            throw std::invalid_argument("decimal too large");
    }
}

void appendBigEndian(Bytes& b, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The General (legacy) sort order of text keys: one weight per character, letters without
// regard to case, then a section of accents (0x02 for each unaccented character before the
// accented one), then the characters that sort as if absent (hyphen, apostrophe) with their
// positions. Weights as Access writes them for Western European text.
std::uint8_t letterWeight(char16_t c) {
    static const std::uint8_t letters[26] = {0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59,
                                             0x5B, 0x5C, 0x5E, 0x60, 0x62, 0x64, 0x66, 0x68, 0x69,
                                             0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x78};
    if (c >= u'a' && c <= u'z')
        return letters[c - u'a'];
    if (c >= u'0' && c <= u'9')
        return static_cast<std::uint8_t>(0x36 + 2 * (c - u'0'));
    return 0;
}

// A character and the byte it stands for in a sort key.
struct Weight {
    char16_t c;
    std::uint8_t weight;
};

// The byte of `c` in `table`; 0 when the table has no row for it.
template <std::size_t N> std::uint8_t weightIn(const Weight (&table)[N], char16_t c) {
    for (const Weight& w : table)
        if (w.c == c)
            return w.weight;
    return 0;
}

// The combining marks of accented letters.
constexpr Weight kAccentCodes[] = {
    {0x0301, 0x0E}, // acute
    {0x0300, 0x0F}, // grave
    {0x0302, 0x12}, // circumflex
    {0x0308, 0x13}, // diaeresis
    {0x0303, 0x19}, // tilde
    {0x030A, 0x1A}, // ring
    {0x0327, 0x1C}, // cedilla
};

std::uint8_t accentCode(char16_t mark) {
    return weightIn(kAccentCodes, mark);
}

// Characters with a weight of their own among the letters (punctuation that sorts first).
constexpr Weight kSymbolWeights[] = {
    {u' ', 0x07},  {u'!', 0x08}, {u'"', 0x09}, {u'#', 0x0A}, {u'$', 0x0B}, {u'%', 0x0C},
    {u'&', 0x12},  {u'(', 0x13}, {u')', 0x14}, {u'*', 0x15}, {u',', 0x1A}, {u'.', 0x1C},
    {u'/', 0x1E},  {u':', 0x1F}, {u';', 0x20}, {u'?', 0x21}, {u'@', 0x22}, {u'[', 0x23},
    {u'\\', 0x24}, {u']', 0x25}, {u'^', 0x26}, {u'_', 0x27}, {u'`', 0x28}, {u'{', 0x29},
    {u'|', 0x2A},  {u'}', 0x2B}, {u'~', 0x2C}, {u'+', 0x2D}, {u'<', 0x2E}, {u'=', 0x2F},
    {u'>', 0x30},
};

std::uint8_t symbolWeight(char16_t c) {
    return weightIn(kSymbolWeights, c);
}

} // namespace

Bytes generalSortKey(const QString& text) {
    Bytes primary, accents, ignored;
    int lastAccent = 0;
    std::vector<std::uint8_t> accentOf; // per primary weight, 0 when none
    for (QChar ch : text) {
        char16_t c = ch.toLower().unicode();
        const int position = static_cast<int>(primary.size());
        if (c == u'-' || c == u'\'') {
            // Sorts as if absent; recorded with its position among the weights.
            const int value = position * 4 + 7;
            ignored.push_back(static_cast<std::uint8_t>(0x80 | ((value >> 8) & 0x7F)));
            ignored.push_back(static_cast<std::uint8_t>(value & 0xFF));
            ignored.push_back(0x06);
            ignored.push_back(c == u'-' ? 0x82 : 0x80);
            continue;
        }
        if (c == 0x00DF) { // sharp s sorts as "ss"
            primary.push_back(letterWeight(u's'));
            primary.push_back(letterWeight(u's'));
            accentOf.push_back(0);
            accentOf.push_back(0);
            continue;
        }
        std::uint8_t accent = 0;
        if (c == 0x00F8) { // o with stroke
            c = u'o';
            accent = 0x21;
        } else if (c > 0x7F) {
            const QString d = QChar(c).decomposition();
            if (d.size() == 2 && accentCode(d[1].unicode()) != 0 &&
                letterWeight(d[0].toLower().unicode()) != 0) {
                c = d[0].toLower().unicode();
                accent = accentCode(d[1].unicode());
            }
        }
        std::uint8_t w = letterWeight(c);
        if (w == 0)
            w = symbolWeight(c);
        if (w == 0) // anything else after the letters, by its code
            w = static_cast<std::uint8_t>(0x80 + (c & 0x7F));
        primary.push_back(w);
        accentOf.push_back(accent);
        if (accent != 0)
            lastAccent = static_cast<int>(accentOf.size());
    }
    for (int i = 0; i < lastAccent; ++i)
        accents.push_back(accentOf[static_cast<std::size_t>(i)] != 0
                              ? accentOf[static_cast<std::size_t>(i)]
                              : 0x02);
    Bytes key = primary;
    key.push_back(0x01);
    appendBytes(key, accents);
    if (!ignored.empty()) {
        key.insert(key.end(), {0x01, 0x01, 0x01});
        appendBytes(key, ignored);
    }
    key.push_back(0x00);
    return key;
}

namespace {} // namespace

Bytes encodeFixed(std::uint8_t type, const QVariant& v, int scale) {
    Bytes b;
    switch (type) {
    case kByte:
        append8(b, static_cast<std::uint32_t>(toInt(v, 0, 255)));
        break;
    case kInt:
        append16(b, static_cast<std::uint32_t>(toInt(v, -32768, 32767)));
        break;
    case kLong:
        append32(b, static_cast<std::uint32_t>(toInt(v, INT32_MIN, INT32_MAX)));
        break;
    case kMoney: {
        const double d = toReal(v) * 10000.0;
        if (std::fabs(d) > 9.2e18)
            throw std::invalid_argument("currency out of range");
        append64(b, static_cast<std::uint64_t>(static_cast<std::int64_t>(std::llround(d))));
        break;
    }
    case kFloat: {
        const float f = static_cast<float>(toReal(v));
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        append32(b, u);
        break;
    }
    case kDouble:
    case kDateTime: {
        const double d = type == kDouble ? toReal(v) : dateToDouble(v);
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        append64(b, u);
        break;
    }
    case kGuid: {
        const QUuid id = v.metaType().id() == QMetaType::QUuid ? v.toUuid() : QUuid(v.toString());
        if (id.isNull() && !v.toString().contains(u'0'))
            throw std::invalid_argument("not a GUID");
        append32(b, id.data1);
        append16(b, id.data2);
        append16(b, id.data3);
        for (unsigned char c : id.data4)
            b.push_back(c);
        break;
    }
    case kNumeric: {
        bool negative = false;
        std::uint32_t words[4];
        parseDecimal(v, scale, negative, words);
        b.push_back(negative ? 0x80 : 0x00);
        for (int i = 3; i >= 0; --i)
            append32(b, words[i]);
        break;
    }
    default:
        throw std::invalid_argument("not a fixed-size type");
    }
    return b;
}

Bytes encodeKeyPart(std::uint8_t type, const QVariant& v, bool ascending) {
    Bytes b;
    if (v.isNull()) {
        b.push_back(ascending ? 0x00 : 0xFF);
        return b;
    }
    b.push_back(ascending ? 0x7F : 0x80);
    switch (type) {
    case kByte:
        appendBigEndian(b, static_cast<std::uint64_t>(toInt(v, 0, 255)), 1);
        break;
    case kBool:
        b.push_back(v.toBool() ? 0x00 : 0xFF);
        break;
    case kInt:
        appendBigEndian(b, static_cast<std::uint16_t>(toInt(v, -32768, 32767)) ^ 0x8000u, 2);
        break;
    case kLong:
        appendBigEndian(b, static_cast<std::uint32_t>(toInt(v, INT32_MIN, INT32_MAX)) ^ 0x80000000u,
                        4);
        break;
    case kMoney: {
        const std::int64_t x = std::llround(toReal(v) * 10000.0);
        appendBigEndian(b, static_cast<std::uint64_t>(x) ^ 0x8000000000000000ull, 8);
        break;
    }
    case kFloat: {
        const float f = static_cast<float>(toReal(v));
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        u = (u & 0x80000000u) ? ~u : (u | 0x80000000u);
        appendBigEndian(b, u, 4);
        break;
    }
    case kDouble:
    case kDateTime: {
        const double d = type == kDouble ? toReal(v) : dateToDouble(v);
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        u = (u & 0x8000000000000000ull) ? ~u : (u | 0x8000000000000000ull);
        appendBigEndian(b, u, 8);
        break;
    }
    case kText:
        appendBytes(b, generalSortKey(v.toString()));
        break;
    default: {
        const Bytes raw = encodeFixed(type, v, 0);
        appendBytes(b, raw);
    }
    }
    if (!ascending)
        for (std::size_t i = 1; i < b.size(); ++i)
            b[i] = static_cast<std::uint8_t>(~b[i]);
    return b;
}

} // namespace zolvent::access::jet4
