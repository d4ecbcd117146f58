#pragma once

// A large database for benchmarks and round-trip tests: by default 500 tables of 30 fields of
// mixed types, each with a Long primary key, and 200 saved two-table join queries.

#include "access/catalogue.h"
#include "access/writer.h"

#include <QDateTime>
#include <QString>

namespace zolvent::tools {

inline access::Catalogue largeCatalogue(int tables = 500, int fields = 30, int queries = 200) {
    using namespace access;
    const int types[] = {dbLong,    dbText, dbDouble,   dbDate,
                         dbBoolean, dbMemo, dbCurrency, dbInteger};
    const int sizes[] = {4, 50, 8, 8, 1, 0, 8, 2};
    Catalogue c;
    for (int t = 0; t < tables; ++t) {
        Table table;
        table.name = QStringLiteral("Tabella %1").arg(t, 3, 10, QChar(u'0'));
        for (int f = 0; f < fields; ++f)
            table.fields.push_back(Field{QStringLiteral("Campo%1").arg(f),
                                         f == 0 ? dbLong : types[f % 8],
                                         f == 0 ? 4 : sizes[f % 8]});
        table.indexes.push_back(
            Index{QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("Campo0")}});
        c.tables.push_back(table);
    }
    for (int q = 0; q < queries && q + 1 < tables; ++q) {
        const QString a = c.tables[static_cast<std::size_t>(q)].name,
                      b = c.tables[static_cast<std::size_t>(q + 1)].name;
        c.queries.push_back(
            Query{QStringLiteral("Query %1").arg(q),
                  dbQSelect,
                  QStringLiteral("SELECT [%1].Campo1, Sum([%2].Campo2) AS Totale\r\nFROM [%1] "
                                 "INNER JOIN [%2] ON [%1].Campo0 = [%2].Campo0\r\n"
                                 "WHERE ((([%1].Campo4)=True))\r\nGROUP BY [%1].Campo1\r\nORDER BY "
                                 "Sum([%2].Campo2) DESC;\r\n")
                      .arg(a, b),
                  {}});
    }
    return c;
}

// `count` rows for a table of largeCatalogue(), the key counting from 1.
inline access::TableData largeRows(const access::Table& table, int count) {
    using namespace access;
    TableData d{table.name, {}};
    for (int r = 1; r <= count; ++r) {
        std::vector<QVariant> row;
        for (std::size_t f = 0; f < table.fields.size(); ++f) {
            switch (f == 0 ? dbLong : table.fields[f].type) {
            case dbLong:
                row.push_back(f == 0 ? r : r * static_cast<int>(f));
                break;
            case dbText:
                row.push_back(QStringLiteral("Valore %1.%2").arg(r).arg(f));
                break;
            case dbDouble:
                row.push_back(r / 8.0);
                break;
            case dbDate:
                row.push_back(
                    QDateTime(QDate(2000 + r % 25, 1 + r % 12, 1 + r % 28), QTime(r % 24, r % 60)));
                break;
            case dbBoolean:
                row.push_back(r % 2 == 0);
                break;
            case dbMemo:
                row.push_back(r % 3 ? QVariant()
                                    : QVariant(QStringLiteral("Nota lunga ").repeated(r % 50)));
                break;
            case dbCurrency:
                row.push_back(r * 1.25);
                break;
            default:
                row.push_back(r % 30000);
                break;
            }
        }
        d.rows.push_back(std::move(row));
    }
    return d;
}

} // namespace zolvent::tools
