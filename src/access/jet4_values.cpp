#include "access/jet4_values.h"

#include "access/jet4_format.h"
#include "access/jet4_sort.h"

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

} // namespace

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
        // Text keys invert themselves when descending (with one more end byte).
        appendBytes(b, generalSortKey(v.toString(), ascending));
        return b;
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
