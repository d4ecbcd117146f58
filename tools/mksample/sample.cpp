#include "sample.h"

#include "schema/rebuild.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zolvent::sample {

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SampleError(QStringLiteral("Impossibile leggere %1").arg(QDir::toNativeSeparators(path)));
    return f.readAll();
}

QVariant value(const access::Field& f, const QString& text, const QString& where) {
    if (text.isEmpty())
        return {};
    switch (f.type) {
    case access::dbBoolean:
        if (text == u"Sì" || text == u"True")
            return true;
        if (text == u"No" || text == u"False")
            return false;
        break;
    case access::dbLong: {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (ok)
            return v;
        break;
    }
    case access::dbDouble:
    case access::dbCurrency: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok)
            return v;
        break;
    }
    case access::dbDate: {
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (dt.isValid())
            return dt;
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
        break;
    }
    default:
        return text;
    }
    throw SampleError(QStringLiteral("%1, campo %2: valore non valido \"%3\"").arg(where, f.name, text));
}

} // namespace

std::vector<QStringList> parseCsv(const QString& text, const QString& fileName) {
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false, any = false;
    int line = 1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            record << field;
            field.clear();
            any = true;
        } else if (c == u'\n') {
            record << field;
            records.push_back(record);
            record.clear();
            field.clear();
            any = false;
            ++line;
        } else if (c != u'\r') {
            field += c;
            any = true;
        }
    }
    if (quoted)
        throw SampleError(QStringLiteral("%1, riga %2: virgolette non chiuse").arg(fileName).arg(line));
    if (any) {
        record << field;
        records.push_back(record);
    }
    return records;
}

Sample loadSample(const QString& folder) {
    const QString schemaFile = QDir(folder).filePath(QStringLiteral("schema.json"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(schemaFile), &error);
    if (doc.isNull())
        throw SampleError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(schemaFile), error.errorString()));
    const QJsonObject root = doc.object();
    Sample s;
    s.database = root.value(QStringLiteral("database")).toString();
    for (const QJsonValue& tv : root.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject to = tv.toObject();
        access::Table t;
        t.name = to.value(QStringLiteral("name")).toString();
        for (const QJsonValue& fv : to.value(QStringLiteral("fields")).toArray()) {
            const QJsonArray fa = fv.toArray();
            t.fields.push_back(schema::campoDaRicreare(fa.at(0).toString(), fa.at(1).toString(), fa.at(2).toInt()));
        }
        QStringList key;
        for (const QJsonValue& k : to.value(QStringLiteral("primaryKey")).toArray())
            key << k.toString();
        if (!key.isEmpty())
            t.indexes.push_back(access::Index{QStringLiteral("PrimaryKey"), true, true, key});

        const QString csvName = QStringLiteral("dati/%1.csv").arg(t.name);
        const auto records = parseCsv(QString::fromUtf8(readAll(QDir(folder).filePath(csvName))), csvName);
        if (records.empty())
            throw SampleError(QStringLiteral("%1: manca l'intestazione").arg(csvName));
        QStringList expected;
        for (const access::Field& f : t.fields)
            expected << f.name;
        if (records.front() != expected)
            throw SampleError(QStringLiteral("%1: l'intestazione non corrisponde ai campi di %2").arg(csvName, t.name));
        access::TableData data{t.name, {}};
        for (std::size_t r = 1; r < records.size(); ++r) {
            const QString where = QStringLiteral("%1, riga %2").arg(csvName).arg(r + 1);
            if (records[r].size() != expected.size())
                throw SampleError(QStringLiteral("%1: %2 valori per %3 campi").arg(where).arg(records[r].size()).arg(expected.size()));
            std::vector<QVariant> row;
            for (qsizetype i = 0; i < records[r].size(); ++i)
                row.push_back(value(t.fields[static_cast<std::size_t>(i)], records[r][i], where));
            data.rows.push_back(std::move(row));
        }
        s.catalogue.tables.push_back(std::move(t));
        s.rows.push_back(std::move(data));
    }
    for (const QJsonValue& qv : root.value(QStringLiteral("queries")).toArray()) {
        const QJsonObject qo = qv.toObject();
        QStringList lines;
        for (const QJsonValue& l : qo.value(QStringLiteral("sql")).toArray())
            lines << l.toString();
        const QString sql = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        s.catalogue.queries.push_back(access::Query{qo.value(QStringLiteral("name")).toString(), schema::tipoQuery(sql), sql, {}});
    }
    return s;
}

} // namespace zolvent::sample
