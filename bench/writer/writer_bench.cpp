// Writing a database of 500 tables of 30 fields and 200 saved queries; target: under one second.
// Prints the best and median of several runs, and exits 1 when the median misses the target.

#include "access/writer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace zolvent::access;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int tables = 500, fields = 30, queries = 200, runs = 5;
    const int types[] = {dbLong, dbText, dbDouble, dbDate, dbBoolean, dbMemo, dbCurrency, dbInteger};
    Catalogue c;
    for (int t = 0; t < tables; ++t) {
        Table table;
        table.name = QStringLiteral("Tabella %1").arg(t, 3, 10, QChar(u'0'));
        for (int f = 0; f < fields; ++f)
            table.fields.push_back(Field{QStringLiteral("Campo%1").arg(f), f == 0 ? dbLong : types[f % 8], f % 8 == 1 ? 50 : 0});
        table.indexes.push_back(Index{QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("Campo0")}});
        c.tables.push_back(table);
    }
    for (int q = 0; q < queries; ++q) {
        const QString a = c.tables[static_cast<std::size_t>(q)].name, b = c.tables[static_cast<std::size_t>(q + 1)].name;
        c.queries.push_back(Query{QStringLiteral("Query %1").arg(q), dbQSelect,
                                  QStringLiteral("SELECT [%1].Campo1, Sum([%2].Campo2) AS Totale\r\nFROM [%1] INNER JOIN [%2] ON [%1].Campo0 = [%2].Campo0\r\n"
                                                 "WHERE ((([%1].Campo4)=True))\r\nGROUP BY [%1].Campo1\r\nORDER BY Sum([%2].Campo2) DESC;\r\n")
                                      .arg(a, b),
                                  {}});
    }
    QTemporaryDir dir;
    std::vector<qint64> ms;
    QTextStream out(stdout);
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        writeDatabase(dir.filePath(QStringLiteral("bench.mdb")), c);
        ms.push_back(timer.elapsed());
    }
    std::sort(ms.begin(), ms.end());
    const qint64 median = ms[ms.size() / 2];
    out << "writer: " << tables << " tables x " << fields << " fields, " << queries << " queries: best " << ms.front()
        << " ms, median " << median << " ms (target < 1000 ms)\n";
    return median < 1000 ? 0 : 1;
}
