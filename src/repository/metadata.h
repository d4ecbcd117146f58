#pragma once

// What a project keeps of its database beyond names, types and sizes: the properties Access
// holds for tables and fields (labels, help, checks, lookups) and the relationships between
// tables. The pages are built from it; a project can turn it off.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace zolvent::repo {

// A field's properties, with Access's meaning and Access's values (see access::Field).
struct FieldMeta {
    QString field; // the field's name as the catalogue gives it
    QString caption;
    QString description;
    bool required = false;
    bool allowZeroLength = false;
    QString defaultValue;
    QString validationRule;
    QString validationText;
    QString format;
    QString inputMask;
    int decimalPlaces = 255; // 255: Auto
    // The lookup (Access's Lookup tab); displayControl 110 or 111 makes the field a list.
    int displayControl = 0;
    QString rowSourceType;
    QString rowSource;
    int boundColumn = 0;
    int columnCount = 0;
    QString columnWidths;
    bool limitToList = false;

    bool isList() const { return displayControl == 110 || displayControl == 111; }
};

struct TableMeta {
    QString table; // the table's name as the catalogue gives it
    QString description;
    QString validationRule;
    QString validationText;
    std::vector<FieldMeta> fields; // in column order

    // The properties of `name` (any case); nullptr when the table has none recorded.
    const FieldMeta* field(const QString& name) const {
        for (const FieldMeta& f : fields)
            if (f.field.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    }
};

// A relationship: `fields` of `table` (the "many" side) refer to `referencedFields` of
// `referencedTable` (the "one" side), pair by pair. Attributes as DAO numbers them.
struct Relation {
    QString name;
    std::uint32_t attributes = 0;
    QString table;
    QStringList fields;
    QString referencedTable;
    QStringList referencedFields;
};

struct ProjectMeta {
    std::vector<TableMeta> tables;
    std::vector<Relation> relations;
    // The parts of the database the reading could not read (access::Catalogue::unread): what
    // the site lacks.
    QStringList unread;

    // The properties of `table` (any case); nullptr when none are recorded.
    const TableMeta* table(const QString& name) const {
        for (const TableMeta& t : tables)
            if (t.table.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    }
};

} // namespace zolvent::repo
