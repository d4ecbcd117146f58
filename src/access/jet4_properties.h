#pragma once

// Property blocks: the LvProp value of an object in MSysObjects, which holds the properties
// Access and DAO give a table and each of its fields (Required, DefaultValue, Caption, ...).
// "MR2" and a NUL, a chunk of property names, then one chunk of values per object: the table's
// own (kind 0, no name) and one per field (kind 1, the field's name).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zolvent::access::jet4 {

// Value types of properties: the column type codes.
inline constexpr std::uint8_t kPropertyBool = 0x01;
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

// The LvProp bytes of the maps; empty when no map holds a property.
QByteArray writePropertyBlock(const std::vector<PropertyMap>& maps);

// The maps of a block; std::nullopt when the block is not one (unknown start, lengths past
// the end, a value naming no property). An empty block has no maps.
std::optional<std::vector<PropertyMap>> readPropertyBlock(const QByteArray& block);

} // namespace zolvent::access::jet4
