#include "access/catalogue_json.h"

#include <QDateTime>
#include <QJsonArray>

namespace zolvent::access {

namespace {

QJsonObject fieldJson(const Field& f) {
    QJsonObject o{{QStringLiteral("name"), f.name},
                  {QStringLiteral("type"), f.type},
                  {QStringLiteral("size"), f.size}};
    if (f.autoNumber)
        o.insert(QStringLiteral("autoNumber"), true);
    return o;
}

Field fieldFromJson(const QJsonObject& o) {
    Field f;
    f.name = o.value(u"name").toString();
    f.type = o.value(u"type").toInt();
    f.size = o.value(u"size").toInt();
    f.autoNumber = o.value(u"autoNumber").toBool();
    return f;
}

void insertText(QJsonObject& o, const QString& key, const QString& value) {
    if (!value.isEmpty())
        o.insert(key, value);
}

// A field of the catalogue: with the properties Access keeps, each left out when it is empty or
// at its default.
QJsonObject catalogueFieldJson(const Field& f) {
    QJsonObject o = fieldJson(f);
    if (f.required)
        o.insert(QStringLiteral("required"), true);
    if (f.allowZeroLength)
        o.insert(QStringLiteral("allowZeroLength"), true);
    insertText(o, QStringLiteral("defaultValue"), f.defaultValue);
    insertText(o, QStringLiteral("caption"), f.caption);
    insertText(o, QStringLiteral("description"), f.description);
    insertText(o, QStringLiteral("validationRule"), f.validationRule);
    insertText(o, QStringLiteral("validationText"), f.validationText);
    insertText(o, QStringLiteral("format"), f.format);
    insertText(o, QStringLiteral("inputMask"), f.inputMask);
    if (f.calculated)
        o.insert(QStringLiteral("calculated"), true);
    insertText(o, QStringLiteral("expression"), f.expression);
    if (f.extendedDate)
        o.insert(QStringLiteral("extendedDate"), true);
    if (f.decimalPlaces != kDecimalPlacesAuto)
        o.insert(QStringLiteral("decimalPlaces"), f.decimalPlaces);
    const Lookup& l = f.lookup;
    QJsonObject lookup;
    if (l.displayControl != 0)
        lookup.insert(QStringLiteral("displayControl"), l.displayControl);
    insertText(lookup, QStringLiteral("rowSourceType"), l.rowSourceType);
    insertText(lookup, QStringLiteral("rowSource"), l.rowSource);
    if (l.boundColumn != 0)
        lookup.insert(QStringLiteral("boundColumn"), l.boundColumn);
    if (l.columnCount != 0)
        lookup.insert(QStringLiteral("columnCount"), l.columnCount);
    insertText(lookup, QStringLiteral("columnWidths"), l.columnWidths);
    if (l.limitToList)
        lookup.insert(QStringLiteral("limitToList"), true);
    if (!lookup.isEmpty())
        o.insert(QStringLiteral("lookup"), lookup);
    return o;
}

Field catalogueFieldFromJson(const QJsonObject& o) {
    Field f = fieldFromJson(o);
    f.required = o.value(u"required").toBool();
    f.allowZeroLength = o.value(u"allowZeroLength").toBool();
    f.defaultValue = o.value(u"defaultValue").toString();
    f.caption = o.value(u"caption").toString();
    f.description = o.value(u"description").toString();
    f.validationRule = o.value(u"validationRule").toString();
    f.validationText = o.value(u"validationText").toString();
    f.format = o.value(u"format").toString();
    f.inputMask = o.value(u"inputMask").toString();
    f.decimalPlaces = o.value(u"decimalPlaces").toInt(kDecimalPlacesAuto);
    f.calculated = o.value(u"calculated").toBool();
    f.expression = o.value(u"expression").toString();
    f.extendedDate = o.value(u"extendedDate").toBool();
    const QJsonObject l = o.value(u"lookup").toObject();
    f.lookup.displayControl = l.value(u"displayControl").toInt();
    f.lookup.rowSourceType = l.value(u"rowSourceType").toString();
    f.lookup.rowSource = l.value(u"rowSource").toString();
    f.lookup.boundColumn = l.value(u"boundColumn").toInt();
    f.lookup.columnCount = l.value(u"columnCount").toInt();
    f.lookup.columnWidths = l.value(u"columnWidths").toString();
    f.lookup.limitToList = l.value(u"limitToList").toBool();
    return f;
}

QStringList strings(const QJsonArray& a) {
    QStringList out;
    for (const auto& v : a)
        out << v.toString();
    return out;
}

const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

} // namespace

QJsonObject toJson(const Catalogue& c) {
    QJsonArray tables;
    for (const Table& t : c.tables) {
        QJsonArray fields;
        for (const Field& f : t.fields)
            fields.append(catalogueFieldJson(f));
        QJsonArray indexes;
        for (const Index& i : t.indexes)
            indexes.append(
                QJsonObject{{QStringLiteral("name"), i.name},
                            {QStringLiteral("primary"), i.primary},
                            {QStringLiteral("unique"), i.unique},
                            {QStringLiteral("fields"), QJsonArray::fromStringList(i.fields)}});
        QJsonObject table{
            {QStringLiteral("name"), t.name},
            {QStringLiteral("attributes"), qint64(t.attributes)},
            {QStringLiteral("fields"), fields},
            {QStringLiteral("primaryKey"), QJsonArray::fromStringList(t.primaryKey())},
            {QStringLiteral("indexes"), indexes}};
        insertText(table, QStringLiteral("description"), t.description);
        insertText(table, QStringLiteral("validationRule"), t.validationRule);
        insertText(table, QStringLiteral("validationText"), t.validationText);
        tables.append(table);
    }
    QJsonArray queries;
    for (const Query& q : c.queries) {
        QJsonArray columns;
        for (const QueryColumn& col : q.columns)
            columns.append(QJsonObject{{QStringLiteral("name"), col.name},
                                       {QStringLiteral("type"), col.type},
                                       {QStringLiteral("size"), col.size},
                                       {QStringLiteral("sourceTable"), col.sourceTable}});
        queries.append(QJsonObject{{QStringLiteral("name"), q.name},
                                   {QStringLiteral("type"), q.type},
                                   {QStringLiteral("sql"), q.sql},
                                   {QStringLiteral("columns"), columns}});
    }
    QJsonArray relationships;
    for (const Relationship& r : c.relationships)
        relationships.append(QJsonObject{
            {QStringLiteral("name"), r.name},
            {QStringLiteral("attributes"), qint64(r.attributes)},
            {QStringLiteral("table"), r.table},
            {QStringLiteral("fields"), QJsonArray::fromStringList(r.fields)},
            {QStringLiteral("referencedTable"), r.referencedTable},
            {QStringLiteral("referencedFields"), QJsonArray::fromStringList(r.referencedFields)}});
    QJsonObject out{{QStringLiteral("tables"), tables},
                    {QStringLiteral("queries"), queries},
                    {QStringLiteral("relationships"), relationships}};
    if (!c.skipped.isEmpty())
        out.insert(QStringLiteral("skipped"), QJsonArray::fromStringList(c.skipped));
    if (!c.unread.isEmpty())
        out.insert(QStringLiteral("unread"), QJsonArray::fromStringList(c.unread));
    return out;
}

Catalogue catalogueFromJson(const QJsonObject& json, const QString& origin) {
    if (!json.value(u"tables").isArray() || !json.value(u"queries").isArray())
        throw AccessError(QStringLiteral("%1: risposta del lettore non valida").arg(origin));
    Catalogue c;
    for (const auto& tv : json.value(u"tables").toArray()) {
        const QJsonObject o = tv.toObject();
        Table t;
        t.name = o.value(u"name").toString();
        t.attributes = std::uint32_t(o.value(u"attributes").toInteger());
        t.description = o.value(u"description").toString();
        t.validationRule = o.value(u"validationRule").toString();
        t.validationText = o.value(u"validationText").toString();
        for (const auto& fv : o.value(u"fields").toArray())
            t.fields.push_back(catalogueFieldFromJson(fv.toObject()));
        for (const auto& iv : o.value(u"indexes").toArray()) {
            const QJsonObject io = iv.toObject();
            t.indexes.push_back({io.value(u"name").toString(), io.value(u"primary").toBool(),
                                 io.value(u"unique").toBool(),
                                 strings(io.value(u"fields").toArray())});
        }
        c.tables.push_back(std::move(t));
    }
    for (const auto& qv : json.value(u"queries").toArray()) {
        const QJsonObject o = qv.toObject();
        Query q;
        q.name = o.value(u"name").toString();
        q.type = o.value(u"type").toInt();
        q.sql = o.value(u"sql").toString();
        for (const auto& cv : o.value(u"columns").toArray()) {
            const QJsonObject co = cv.toObject();
            q.columns.push_back({co.value(u"name").toString(), co.value(u"type").toInt(),
                                 co.value(u"size").toInt(), co.value(u"sourceTable").toString()});
        }
        c.queries.push_back(std::move(q));
    }
    for (const auto& rv : json.value(u"relationships").toArray()) {
        const QJsonObject o = rv.toObject();
        c.relationships.push_back(
            {o.value(u"name").toString(), std::uint32_t(o.value(u"attributes").toInteger()),
             o.value(u"table").toString(), strings(o.value(u"fields").toArray()),
             o.value(u"referencedTable").toString(),
             strings(o.value(u"referencedFields").toArray())});
    }
    c.skipped = strings(json.value(u"skipped").toArray());
    c.unread = strings(json.value(u"unread").toArray());
    return c;
}

QJsonObject toJson(const RowPage& page) {
    QJsonArray columns;
    for (const Field& f : page.columns)
        columns.append(fieldJson(f));
    QJsonArray rows;
    for (const auto& row : page.rows) {
        QJsonArray r;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const QVariant& v = row[i];
            if (!v.isValid() || v.isNull()) {
                r.append(QJsonValue::Null);
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Bool:
                r.append(v.toBool());
                break;
            case QMetaType::LongLong:
                r.append(QString::number(v.toLongLong())); // exact beyond 2^53
                break;
            case QMetaType::Double:
                r.append(v.toDouble());
                break;
            case QMetaType::QDateTime:
                r.append(v.toDateTime().toString(kDateFormat));
                break;
            case QMetaType::QByteArray:
                r.append(QString::fromLatin1(v.toByteArray().toBase64()));
                break;
            default:
                r.append(v.toString());
                break;
            }
        }
        rows.append(r);
    }
    return {{QStringLiteral("first"), page.first},
            {QStringLiteral("atEnd"), page.atEnd},
            {QStringLiteral("tableRows"), page.tableRows},
            {QStringLiteral("columns"), columns},
            {QStringLiteral("rows"), rows}};
}

RowPage rowPageFromJson(const QJsonObject& json, const QString& origin) {
    if (!json.value(u"rows").isArray() || !json.value(u"columns").isArray())
        throw AccessError(QStringLiteral("%1: risposta del lettore non valida").arg(origin));
    RowPage page;
    page.first = json.value(u"first").toInteger();
    page.atEnd = json.value(u"atEnd").toBool();
    page.tableRows = json.value(u"tableRows").toInteger(-1);
    for (const auto& fv : json.value(u"columns").toArray())
        page.columns.push_back(fieldFromJson(fv.toObject()));
    for (const auto& rv : json.value(u"rows").toArray()) {
        const QJsonArray r = rv.toArray();
        std::vector<QVariant> row;
        for (qsizetype i = 0; i < r.size(); ++i) {
            const QJsonValue v = r[i];
            const int type =
                std::size_t(i) < page.columns.size() ? page.columns[std::size_t(i)].type : dbText;
            if (v.isNull()) {
                row.emplace_back();
                continue;
            }
            switch (type) {
            case dbBoolean:
                row.emplace_back(v.toBool());
                break;
            case dbByte:
            case dbInteger:
            case dbLong:
            case dbBigInt:
                row.emplace_back(v.toString().toLongLong());
                break;
            case dbSingle:
            case dbDouble:
            case dbCurrency:
            case dbDecimal:
                row.emplace_back(v.toDouble());
                break;
            case dbDate:
                row.emplace_back(QDateTime::fromString(v.toString(), kDateFormat));
                break;
            case dbBinary:
            case dbLongBinary:
                row.emplace_back(QByteArray::fromBase64(v.toString().toLatin1()));
                break;
            default:
                row.emplace_back(v.toString());
                break;
            }
        }
        page.rows.push_back(std::move(row));
    }
    return page;
}

} // namespace zolvent::access
