#pragma once

// Property blocks: the LvProp value of an object in MSysObjects, which holds the properties
// Access and DAO give a table and each of its fields (Required, DefaultValue, Caption, ...).
// "MR2" and a NUL, a chunk of property names, then one chunk of values per object: the table's
// own (kind 0, no name) and one per field (kind 1, the field's name).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace zolvent::access::jet4 {

// Value types of properties: the column type codes.
inline constexpr std::uint8_t kPropertyBool = 0x01;
inline constexpr std::uint8_t kPropertyByte = 0x02;
inline constexpr std::uint8_t kPropertyInteger = 0x03;
inline constexpr std::uint8_t kPropertyLong = 0x04;
inline constexpr std::uint8_t kPropertyText = 0x0A;
inline constexpr std::uint8_t kPropertyMemo = 0x0C;

struct Property {
    QString name;
    std::uint8_t type = kPropertyText;
    QByteArray value; // as stored: 1 byte for Yes/No, UTF-16 for text
    bool ddl = true;  // set through the data definition (DAO/Jet), not by Access's forms
};

struct PropertyMap {
    QString name;           // the field's name; empty for the table's own map
    std::uint16_t kind = 1; // 0: the table's map, 1: a field's
    std::vector<Property> properties;

    const Property* find(const QString& property) const;
    std::optional<bool> boolean(const QString& property) const;
    std::optional<QString> text(const QString& property) const;
};

Property boolProperty(const QString& name, bool value);
Property memoProperty(const QString& name, const QString& value);
Property textProperty(const QString& name, const QString& value);
// A number as Access stores it: Byte one byte, Integer two, Long four, little-endian.
Property numberProperty(const QString& name, std::uint8_t type, qint64 value);

// The text of a Text or Memo value as stored (UTF-16, or one byte a character after FF FE).
QString propertyText(const QByteArray& value);

// The LvProp bytes of the maps; empty when no map holds a property. Raises
// std::invalid_argument for a value too long for its record (64 KB).
QByteArray writePropertyBlock(const std::vector<PropertyMap>& maps);

// The maps of a block; std::nullopt when the block is not one (unknown start, lengths past
// the end, a value naming no property). An empty block has no maps. With `faults`, a value
// record or a map name that cannot be read inside chunks whose lengths hold is left out and
// described there instead ("valore 3 della mappa Prezzo: ..."); chunks of a kind other than
// names (0x80) and values (0 to 2) are stepped over.
std::optional<std::vector<PropertyMap>> readPropertyBlock(const QByteArray& block,
                                                          QStringList* faults = nullptr);

} // namespace zolvent::access::jet4
