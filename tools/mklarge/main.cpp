// zolvent-mklarge OUTPUT.mdb [TABLES FIELDS QUERIES]: writes the large benchmark database
// (by default 500 tables of 30 fields and 200 saved queries) with our writer.

#include "large_database.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    const char* usage =
        "uso: zolvent-mklarge FILE.mdb [TABELLE CAMPI QUERY]\n"
        "Scrive il database Access di prova (500 tabelle di 30 campi e 200 query se non\n"
        "indicato altrimenti). Uscita: 0 scritto, 1 scrittura non riuscita, 2 uso errato.\n";
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        QTextStream(stdout) << usage;
        return 0;
    }
    bool numbers = true;
    for (qsizetype i = 2; i < args.size(); ++i) {
        bool ok = false;
        numbers = numbers && args[i].toInt(&ok) > 0 && ok;
    }
    if ((args.size() != 2 && args.size() != 5) || args[1].startsWith(u'-') || !numbers) {
        err << usage;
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
