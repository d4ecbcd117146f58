// zolvent-mksample SAMPLE_FOLDER OUTPUT.mdb: builds the bundled sample database with our writer.

#include "sample.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "uso: zolvent-mksample CARTELLA_ESEMPIO FILE.mdb\n";
        return 2;
    }
    try {
        const zolvent::sample::Sample s = zolvent::sample::loadSample(args[1]);
        // A fixed creation time, so that every build gives the same bytes.
        zolvent::access::WriteOptions options;
        options.created = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
        zolvent::access::writeDatabase(args[2], s.catalogue, s.rows, options);
    } catch (const std::exception& e) {
        err << "zolvent-mksample: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    return 0;
}
