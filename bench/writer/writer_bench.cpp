// Writing a database of 500 tables of 30 fields and 200 saved queries; target: under one second.
// Prints the best and median of several runs, and exits 1 when the median misses the target.

#include "access/writer.h"
#include "large_database.h"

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
    const Catalogue c = zolvent::tools::largeCatalogue(tables, fields, queries);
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
    out << "writer: " << tables << " tables x " << fields << " fields, " << queries
        << " queries: best " << ms.front() << " ms, median " << median
        << " ms (target < 1000 ms)\n";
    return median < 1000 ? 0 : 1;
}
