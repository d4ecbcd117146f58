#pragma once

// Little helpers to put integers into byte buffers in the orders the Jet 4 format uses.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zolvent::access::jet4 {

using Bytes = std::vector<std::uint8_t>;

inline void put8(std::uint8_t* p, int off, std::uint32_t v) {
    p[off] = static_cast<std::uint8_t>(v);
}
inline void put16(std::uint8_t* p, int off, std::uint32_t v) {
    p[off] = static_cast<std::uint8_t>(v);
    p[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, int off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint16_t get16(const std::uint8_t* p, int off) {
    return static_cast<std::uint16_t>(p[off] | (p[off + 1] << 8));
}

inline void append8(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void append16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void append32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void append64(Bytes& b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void appendBytes(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}
inline void appendZeros(Bytes& b, std::size_t n) {
    b.insert(b.end(), n, 0);
}

// A row's address: page number in the upper three bytes, row number in the lowest.
inline std::uint32_t dataPointer(std::uint32_t page, int row) {
    return (page << 8) | static_cast<std::uint32_t>(row);
}

// UCS-2 little-endian, as names in table definitions are stored.
inline Bytes ucs2(const QString& s) {
    Bytes b;
    b.reserve(static_cast<std::size_t>(s.size()) * 2);
    for (QChar c : s)
        append16(b, c.unicode());
    return b;
}

} // namespace zolvent::access::jet4
