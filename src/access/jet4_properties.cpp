#include "access/jet4_properties.h"

#include <QStringList>

#include <stdexcept>

namespace zolvent::access::jet4 {

namespace {

constexpr std::uint16_t kNamesChunk = 0x80;

std::uint32_t le16(const QByteArray& b, qsizetype at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t le32(const QByteArray& b, qsizetype at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}
void put16(QByteArray& b, std::uint32_t v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void set16(QByteArray& b, qsizetype at, std::uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void set32(QByteArray& b, qsizetype at, std::uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}

QByteArray utf16(const QString& s) {
    QByteArray b;
    for (QChar c : s)
        put16(b, c.unicode());
    return b;
}

void appendName(QByteArray& b, const QString& name) {
    const QByteArray n = utf16(name);
    put16(b, std::uint32_t(n.size()));
    b.append(n);
}

// Text of an Access 97 block ("KKD"): one byte a character, in the Western code page.
QString decodeNarrow(const QByteArray& v) {
    return QString::fromLatin1(v);
}

// Text as stored: UTF-16, or one byte a character after FF FE.
QString decodeText(const QByteArray& v) {
    if (v.size() >= 2 && std::uint8_t(v[0]) == 0xFF && std::uint8_t(v[1]) == 0xFE) {
        QString s;
        for (qsizetype i = 2; i < v.size(); ++i)
            s.append(QChar(char16_t(std::uint8_t(v[i]))));
        return s;
    }
    QString s;
    for (qsizetype i = 0; i + 1 < v.size(); i += 2)
        s.append(QChar(char16_t(le16(v, i))));
    return s;
}

} // namespace

const Property* PropertyMap::find(const QString& property) const {
    for (const Property& p : properties)
        if (p.name.compare(property, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

std::optional<bool> PropertyMap::boolean(const QString& property) const {
    const Property* p = find(property);
    if (!p || p->value.isEmpty())
        return std::nullopt;
    return p->value[0] != 0;
}

std::optional<QString> PropertyMap::text(const QString& property) const {
    const Property* p = find(property);
    if (!p || (p->type != kPropertyText && p->type != kPropertyMemo))
        return std::nullopt;
    return decodeText(p->value);
}

Property boolProperty(const QString& name, bool value) {
    return {name, kPropertyBool, QByteArray(1, value ? char(1) : char(0)), true};
}

Property memoProperty(const QString& name, const QString& value) {
    return {name, kPropertyMemo, utf16(value), true};
}

Property textProperty(const QString& name, const QString& value) {
    return {name, kPropertyText, utf16(value), true};
}

Property numberProperty(const QString& name, std::uint8_t type, qint64 value) {
    QByteArray b;
    const int bytes = type == kPropertyByte ? 1 : type == kPropertyInteger ? 2 : 4;
    for (int i = 0; i < bytes; ++i)
        b.append(char((value >> (8 * i)) & 0xFF));
    return {name, type, b, true};
}

QString propertyText(const QByteArray& value) {
    return decodeText(value);
}

QByteArray writePropertyBlock(const std::vector<PropertyMap>& maps) {
    QStringList names;
    for (const PropertyMap& m : maps)
        for (const Property& p : m.properties)
            if (!names.contains(p.name))
                names << p.name;
    if (names.isEmpty())
        return {};
    QByteArray b("MR2\0", 4);
    auto chunk = [&](std::uint16_t kind, const auto& fill) {
        const qsizetype start = b.size();
        put32(b, 0);
        put16(b, kind);
        fill();
        set32(b, start, std::uint32_t(b.size() - start));
    };
    chunk(kNamesChunk, [&] {
        for (const QString& n : names)
            appendName(b, n);
    });
    for (const PropertyMap& m : maps) {
        if (m.properties.empty())
            continue;
        chunk(m.kind, [&] {
            const qsizetype start = b.size();
            put32(b, 0);
            appendName(b, m.name);
            set32(b, start, std::uint32_t(b.size() - start));
            for (const Property& p : m.properties) {
                // A value record keeps its length in 16 bits.
                if (p.value.size() > 0xFFFF - 8)
                    throw std::invalid_argument(
                        QStringLiteral("proprietà %1%2 troppo lunga (%3 byte)")
                            .arg(p.name, m.name.isEmpty() ? QString()
                                                          : QStringLiteral(" del campo ") + m.name)
                            .arg(p.value.size())
                            .toStdString());
                const qsizetype at = b.size();
                put16(b, 0);
                b.append(char(p.ddl ? 1 : 0));
                b.append(char(p.type));
                put16(b, std::uint32_t(names.indexOf(p.name)));
                put16(b, std::uint32_t(p.value.size()));
                b.append(p.value);
                set16(b, at, std::uint32_t(b.size() - at));
            }
        });
    }
    return b;
}

std::optional<std::vector<PropertyMap>> readPropertyBlock(const QByteArray& b,
                                                          QStringList* faults) {
    std::vector<PropertyMap> maps;
    if (b.isEmpty())
        return maps;
    if (b.size() < 4 ||
        (!b.startsWith(QByteArrayLiteral("MR2\0")) && !b.startsWith(QByteArrayLiteral("KKD\0"))))
        return std::nullopt;
    // Access 97 blocks keep names and text one byte a character.
    const bool narrow = b.startsWith(QByteArrayLiteral("KKD\0"));
    auto decode = [narrow](const QByteArray& v) {
        return narrow ? decodeNarrow(v) : decodeText(v);
    };
    QStringList names;
    qsizetype pos = 4;
    while (pos < b.size()) {
        if (pos + 6 > b.size())
            return std::nullopt;
        const qsizetype length = le32(b, pos);
        const std::uint16_t kind = std::uint16_t(le16(b, pos + 4));
        if (length < 6 || length > b.size() - pos)
            return std::nullopt;
        const qsizetype end = pos + length;
        qsizetype p = pos + 6;
        if (kind == kNamesChunk) {
            while (p < end) {
                if (p + 2 > end || p + 2 + qsizetype(le16(b, p)) > end)
                    return std::nullopt;
                const qsizetype n = le16(b, p);
                names << decode(b.mid(p + 2, n));
                p += 2 + n;
            }
        } else if (kind <= 2 || !faults) {
            PropertyMap m;
            m.kind = kind;
            if (p + 4 > end)
                return std::nullopt;
            const qsizetype nameBlock = le32(b, p);
            bool nameRead = nameBlock >= 4 && nameBlock <= end - p;
            if (nameRead && nameBlock >= 6) {
                const qsizetype n = le16(b, p + 4);
                nameRead = 6 + n <= nameBlock;
                if (nameRead)
                    m.name = decode(b.mid(p + 6, n));
            }
            if (!nameRead) {
                if (!faults)
                    return std::nullopt;
                *faults << QStringLiteral("mappa %1 del blocco: nome non leggibile")
                               .arg(maps.size() + 1);
                pos = end;
                continue;
            }
            p += nameBlock;
            const QString where = m.name.isEmpty() ? QStringLiteral("dell'oggetto") : m.name;
            int record = 0;
            while (p < end) {
                ++record;
                if (p + 8 > end) {
                    if (!faults)
                        return std::nullopt;
                    *faults << QStringLiteral("valore %1 della mappa %2: tronco")
                                   .arg(record)
                                   .arg(where);
                    break;
                }
                const qsizetype valueLength = le16(b, p);
                const qsizetype index = le16(b, p + 4);
                const qsizetype size = le16(b, p + 6);
                if (valueLength < 8 || p + valueLength > end) {
                    if (!faults)
                        return std::nullopt;
                    *faults << QStringLiteral("valore %1 della mappa %2: lunghezza %3 non valida")
                                   .arg(record)
                                   .arg(where)
                                   .arg(valueLength);
                    break; // the records after it cannot be found
                }
                if (8 + size > valueLength || index >= names.size()) {
                    if (!faults)
                        return std::nullopt;
                    *faults << (index >= names.size()
                                    ? QStringLiteral("valore %1 della mappa %2: nessuna proprietà "
                                                     "di numero %3")
                                          .arg(record)
                                          .arg(where)
                                          .arg(index)
                                    : QStringLiteral("valore %1 della mappa %2 (%3): %4 byte in "
                                                     "un record di %5")
                                          .arg(record)
                                          .arg(where, names[index])
                                          .arg(size)
                                          .arg(valueLength));
                    p += valueLength;
                    continue;
                }
                const std::uint8_t type = std::uint8_t(b[p + 3]);
                QByteArray value = b.mid(p + 8, size);
                if (narrow && (type == kPropertyText || type == kPropertyMemo))
                    value = utf16(decodeNarrow(value)); // the maps hold text as UTF-16
                m.properties.push_back({names[index], type, value, b[p + 2] != 0});
                p += valueLength;
            }
            maps.push_back(std::move(m));
        }
        pos = end;
    }
    return maps;
}

} // namespace zolvent::access::jet4
