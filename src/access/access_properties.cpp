#include "access/access_properties.h"

#include <cctype>
#include <optional>

namespace zolvent::access {

using namespace jet4;

namespace {

// The properties of one map, each read as the type Access gives it; a value of another type or
// size is named in `faults` and read as absent.
class MapReading {
public:
    MapReading(const PropertyMap& map, QString owner, QStringList& faults)
        : map_(map), owner_(std::move(owner)), faults_(faults) {}

    std::optional<QString> text(const QString& name) {
        const Property* p = map_.find(name);
        if (!p)
            return std::nullopt;
        if (p->type != kPropertyText && p->type != kPropertyMemo)
            return fault(*p, QStringLiteral("tipo %1 non previsto").arg(p->type));
        const bool compressed = p->value.size() >= 2 && std::uint8_t(p->value[0]) == 0xFF &&
                                std::uint8_t(p->value[1]) == 0xFE;
        if (!compressed && p->value.size() % 2 != 0)
            return fault(
                *p, QStringLiteral("testo di %1 byte, non un numero pari").arg(p->value.size()));
        return propertyText(p->value);
    }

    std::optional<bool> boolean(const QString& name) {
        const Property* p = map_.find(name);
        if (!p)
            return std::nullopt;
        if (p->type != kPropertyBool)
            return fault(*p, QStringLiteral("tipo %1 non previsto").arg(p->type));
        if (p->value.size() != 1)
            return fault(*p, QStringLiteral("valore Sì/No di %1 byte").arg(p->value.size()));
        return p->value[0] != 0;
    }

    // Byte, Integer or Long, as the value's size says: Access writes some Integer properties
    // in four bytes.
    std::optional<qint64> number(const QString& name) {
        const Property* p = map_.find(name);
        if (!p)
            return std::nullopt;
        if (p->type != kPropertyByte && p->type != kPropertyInteger && p->type != kPropertyLong)
            return fault(*p, QStringLiteral("tipo %1 non previsto").arg(p->type));
        const QByteArray& v = p->value;
        const auto byte = [&v](int i) { return std::uint32_t(std::uint8_t(v[i])); };
        switch (v.size()) {
        case 1:
            return qint64(byte(0));
        case 2:
            return qint64(std::int16_t(byte(0) | byte(1) << 8));
        case 4:
            return qint64(std::int32_t(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24));
        default:
            return fault(*p, QStringLiteral("numero di %1 byte").arg(v.size()));
        }
    }

    // A number that must lie within [low, high].
    std::optional<int> number(const QString& name, qint64 low, qint64 high) {
        const std::optional<qint64> n = number(name);
        if (!n)
            return std::nullopt;
        if (*n < low || *n > high) {
            fault(*map_.find(name), QStringLiteral("valore %1 fuori dall'intervallo").arg(*n));
            return std::nullopt;
        }
        return int(*n);
    }

private:
    std::nullopt_t fault(const Property& p, const QString& why) {
        faults_ << QStringLiteral("proprietà %1 %2: %3").arg(p.name, owner_, why);
        return std::nullopt;
    }

    const PropertyMap& map_;
    QString owner_;
    QStringList& faults_;
};

void readField(MapReading& r, Field& f) {
    f.required = r.boolean(QStringLiteral("Required")).value_or(false);
    f.allowZeroLength = r.boolean(QStringLiteral("AllowZeroLength")).value_or(false);
    f.defaultValue = r.text(QStringLiteral("DefaultValue")).value_or(QString());
    f.caption = r.text(QStringLiteral("Caption")).value_or(QString());
    f.description = r.text(QStringLiteral("Description")).value_or(QString());
    f.validationRule = r.text(QStringLiteral("ValidationRule")).value_or(QString());
    f.validationText = r.text(QStringLiteral("ValidationText")).value_or(QString());
    f.format = r.text(QStringLiteral("Format")).value_or(QString());
    f.inputMask = r.text(QStringLiteral("InputMask")).value_or(QString());
    if (f.calculated)
        f.expression = r.text(QStringLiteral("Expression")).value_or(QString());
    // A Byte: 0 to 15 places, 255 for Auto (-1 where it was written as a signed number).
    if (const auto places = r.number(QStringLiteral("DecimalPlaces"), -1, 255))
        f.decimalPlaces = *places < 0 ? kDecimalPlacesAuto : *places;
    Lookup& l = f.lookup;
    l.displayControl = r.number(QStringLiteral("DisplayControl"), 0, 0xFFFF).value_or(0);
    l.rowSourceType = r.text(QStringLiteral("RowSourceType")).value_or(QString());
    l.rowSource = r.text(QStringLiteral("RowSource")).value_or(QString());
    l.boundColumn = r.number(QStringLiteral("BoundColumn"), 0, 0xFFFF).value_or(0);
    l.columnCount = r.number(QStringLiteral("ColumnCount"), 0, 0xFFFF).value_or(0);
    l.columnWidths = r.text(QStringLiteral("ColumnWidths")).value_or(QString());
    l.limitToList = r.boolean(QStringLiteral("LimitToList")).value_or(false);
}

void addText(PropertyMap& m, const char16_t* name, const QString& value, bool memo) {
    if (value.isEmpty())
        return;
    const QString n = QString::fromUtf16(name);
    m.properties.push_back(memo ? memoProperty(n, value) : textProperty(n, value));
}

// Each property of `into` at its default takes the value of `from`.
void fillDefaults(Field& into, const Field& from) {
    const auto text = [](QString& a, const QString& b) {
        if (a.isEmpty())
            a = b;
    };
    into.required = into.required || from.required;
    into.allowZeroLength = into.allowZeroLength || from.allowZeroLength;
    text(into.defaultValue, from.defaultValue);
    text(into.caption, from.caption);
    text(into.description, from.description);
    text(into.validationRule, from.validationRule);
    text(into.validationText, from.validationText);
    text(into.format, from.format);
    text(into.inputMask, from.inputMask);
    if (into.decimalPlaces == kDecimalPlacesAuto)
        into.decimalPlaces = from.decimalPlaces;
    Lookup& l = into.lookup;
    if (l.displayControl == 0)
        l.displayControl = from.lookup.displayControl;
    text(l.rowSourceType, from.lookup.rowSourceType);
    text(l.rowSource, from.lookup.rowSource);
    if (l.boundColumn == 0)
        l.boundColumn = from.lookup.boundColumn;
    if (l.columnCount == 0)
        l.columnCount = from.lookup.columnCount;
    text(l.columnWidths, from.lookup.columnWidths);
    l.limitToList = l.limitToList || from.lookup.limitToList;
}

const Field* fieldNamed(const Table& t, const QString& name) {
    for (const Field& f : t.fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The hidden table of a complex field: "f_", 32 hexadecimal digits, "_", the field's name.
bool flatTableOf(const Table& flat, const Table& table, const Field& field) {
    const QString& n = flat.name;
    if (n.size() != 2 + 32 + 1 + field.name.size() || !n.startsWith(QStringLiteral("f_")) ||
        n[34] != u'_' || n.mid(35).compare(field.name, Qt::CaseInsensitive) != 0)
        return false;
    for (qsizetype i = 2; i < 34; ++i)
        if (n[i].unicode() > 0x7F || !std::isxdigit(int(n[i].unicode())))
            return false;
    return fieldNamed(flat, table.name + u'_' + field.name) != nullptr;
}

} // namespace

void addMultiValueProperties(std::vector<Table>& tables) {
    constexpr int kComplex = 101; // the reader's number of complex fields (attachments, lists)
    for (Table& t : tables) {
        if (t.isSystem())
            continue;
        for (Field& f : t.fields) {
            if (f.type != kComplex)
                continue;
            for (const Table& flat : tables)
                if (&flat != &t && flatTableOf(flat, t, f))
                    if (const Field* value = fieldNamed(flat, QStringLiteral("Value"))) {
                        fillDefaults(f, *value);
                        break;
                    }
        }
    }
}

QStringList readAccessProperties(const std::vector<PropertyMap>& maps, Table& table) {
    QStringList faults;
    bool tableRead = false;
    for (const PropertyMap& m : maps) {
        if (m.kind == 0) {
            // The table's own map comes first; a second one would be no table's.
            if (tableRead)
                continue;
            tableRead = true;
            MapReading r(m, QStringLiteral("della tabella %1").arg(table.name), faults);
            table.description = r.text(QStringLiteral("Description")).value_or(QString());
            table.validationRule = r.text(QStringLiteral("ValidationRule")).value_or(QString());
            table.validationText = r.text(QStringLiteral("ValidationText")).value_or(QString());
            continue;
        }
        if (m.kind != 1)
            continue;
        for (Field& f : table.fields) {
            if (f.name.compare(m.name, Qt::CaseInsensitive) != 0)
                continue;
            MapReading r(m, QStringLiteral("del campo %1 della tabella %2").arg(f.name, table.name),
                         faults);
            readField(r, f);
            break;
        }
    }
    return faults;
}

std::vector<PropertyMap> accessPropertyMaps(const Table& t) {
    std::vector<PropertyMap> maps;
    PropertyMap own;
    own.kind = 0;
    addText(own, u"Description", t.description, false);
    addText(own, u"ValidationRule", t.validationRule, true);
    addText(own, u"ValidationText", t.validationText, false);
    maps.push_back(std::move(own));
    for (const Field& f : t.fields) {
        PropertyMap m;
        m.name = f.name;
        if (f.required)
            m.properties.push_back(boolProperty(QStringLiteral("Required"), true));
        if (f.allowZeroLength && (f.type == dbText || f.type == dbMemo))
            m.properties.push_back(boolProperty(QStringLiteral("AllowZeroLength"), true));
        addText(m, u"DefaultValue", f.defaultValue, true);
        addText(m, u"Caption", f.caption, true);
        addText(m, u"Description", f.description, false);
        addText(m, u"ValidationRule", f.validationRule, true);
        addText(m, u"ValidationText", f.validationText, false);
        addText(m, u"Format", f.format, false);
        addText(m, u"InputMask", f.inputMask, false);
        if (f.decimalPlaces != kDecimalPlacesAuto)
            m.properties.push_back(
                numberProperty(QStringLiteral("DecimalPlaces"), kPropertyByte, f.decimalPlaces));
        const Lookup& l = f.lookup;
        if (l.displayControl != 0)
            m.properties.push_back(numberProperty(QStringLiteral("DisplayControl"),
                                                  kPropertyInteger, l.displayControl));
        addText(m, u"RowSourceType", l.rowSourceType, false);
        addText(m, u"RowSource", l.rowSource, true);
        if (l.boundColumn != 0)
            m.properties.push_back(
                numberProperty(QStringLiteral("BoundColumn"), kPropertyInteger, l.boundColumn));
        if (l.columnCount != 0)
            m.properties.push_back(
                numberProperty(QStringLiteral("ColumnCount"), kPropertyInteger, l.columnCount));
        addText(m, u"ColumnWidths", l.columnWidths, false);
        if (l.limitToList)
            m.properties.push_back(boolProperty(QStringLiteral("LimitToList"), true));
        maps.push_back(std::move(m));
    }
    return maps;
}

} // namespace zolvent::access
