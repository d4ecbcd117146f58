// zolvent-mklarge OUTPUT.mdb [TABLES FIELDS QUERIES]: writes the large benchmark database
// (by default 500 tables of 30 fields and 200 saved queries) with our writer.

#include "large_database.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2 && args.size() != 5) {
        err << "uso: zolvent-mklarge FILE.mdb [TABELLE CAMPI QUERY]\n";
        return 2;
    }
    try {
        const auto c =
            args.size() == 5
                ? zolvent::tools::largeCatalogue(args[2].toInt(), args[3].toInt(), args[4].toInt())
                : zolvent::tools::largeCatalogue();
        zolvent::access::WriteOptions options;
        options.created = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
        zolvent::access::writeDatabase(args[1], c, {}, options);
    } catch (const std::exception& e) {
        err << "zolvent-mklarge: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    return 0;
}
