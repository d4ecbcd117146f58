#include "text_file.h"

#include "error.h"

#include <array>

namespace zolvent::core {

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252 (0 where the byte is unassigned).
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178};

char encodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] != 0 && kHighTable[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray toWindows1252(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(encodeChar(c.unicode()));
    return out;
}

QString fromWindows1252(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F && kHighTable[b - 0x80] != 0)
            out.append(QChar(kHighTable[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

QStringList readTextLines(const QString& path) {
    const QString text = fromWindows1252(readWholeFile(path));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    return lines;
}

void TextFile::append(QStringView text) {
    bytes_.append(encoding_ == Encoding::Utf8 ? text.toUtf8() : toWindows1252(text));
}

TextFile& TextFile::line(QStringView text) {
    append(text);
    bytes_.append("\r\n", 2);
    return *this;
}

TextFile& TextFile::lines(const QStringList& texts) {
    for (const QString& t : texts)
        line(t);
    return *this;
}

TextFile& TextFile::write(QStringView text) {
    append(text);
    return *this;
}

} // namespace zolvent::core
