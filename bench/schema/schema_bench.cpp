// Importing a database of 500 tables of 30 fields and 200 saved queries (structure archive,
// then its processing into the repository) against reading the same database alone.
// Target: the import takes at most twice the reading. Prints the medians of several runs
// and exits 1 when the target is missed.

#include "access/reader.h"
#include "access/writer.h"
#include "core/application.h"
#include "core/recording_ui.h"
#include "repository/repository.h"
#include "schema/processing.h"
#include "schema/structure_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace zolvent;

namespace {

// Table names are zero-padded to three digits, from "Tabella 000" to "Tabella 499". Field 0 is
// always dbLong, and the others take types[f % 8]. Only the fields where f % 8 == 1, the dbText
// ones, get size 50. Each saved query q joins table q with table q + 1, so it uses tables 0 to
// 200.
access::Catalogue largeCatalogue() {
    const int tables = 500, fields = 30, queries = 200;
    const int types[] = {access::dbLong,    access::dbText, access::dbDouble,   access::dbDate,
                         access::dbBoolean, access::dbMemo, access::dbCurrency, access::dbInteger};
    access::Catalogue c;
    for (int t = 0; t < tables; ++t) {
        access::Table table;
        table.name = QStringLiteral("Tabella %1").arg(t, 3, 10, QChar(u'0'));
        for (int f = 0; f < fields; ++f)
            table.fields.push_back({QStringLiteral("Campo%1").arg(f), f == 0 ? access::dbLong : types[f % 8],
                                    f % 8 == 1 ? 50 : 0});
        table.indexes.push_back({QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("Campo0")}});
        c.tables.push_back(table);
    }
    for (int q = 0; q < queries; ++q) {
        const QString a = c.tables[static_cast<std::size_t>(q)].name;
        const QString b = c.tables[static_cast<std::size_t>(q + 1)].name;
        c.queries.push_back({QStringLiteral("Query %1").arg(q), access::dbQSelect,
                             QStringLiteral("SELECT [%1].Campo1, [%2].Campo3 AS Valore, Sum([%2].Campo2) AS Totale\r\n"
                                            "FROM [%1] INNER JOIN [%2] ON [%1].Campo0 = [%2].Campo0\r\n"
                                            "GROUP BY [%1].Campo1, [%2].Campo3;\r\n")
                                 .arg(a, b),
                             {}});
    }
    return c;
}

// Middle element of the sorted copy; with 5 runs it is the third.
qint64 median(std::vector<qint64> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Wall milliseconds of one call of f.
qint64 timed(const std::function<void()>& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.elapsed();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("grande.mdb"));
    access::writeDatabase(database, largeCatalogue());

    // The folders Database/Backup and LOG are made before core::Application is built on home.
    const QString home = dir.filePath(QStringLiteral("Zolvent"));
    for (const char* d : {"Database/Backup", "LOG"})
        QDir().mkpath(home + u'/' + QString::fromLatin1(d));
    core::Application app(home);
    repo::Repository::create(app.folder.repositoryFile());
    repo::Repository repo;
    repo.open(app.folder.repositoryFile());
    repo::Progetto p;
    p.Nomeprogetto = QStringLiteral("Grande");
    p.DirDBLocale = database;
    const int id = repo.addProgetto(p);
    // The application state points at the new project, which the import fills.
    app.state.myStruct.ID = id;
    app.state.myStruct.DirDBLocale = database;

    // Reading and importing take turns, so that a busy machine slows both alike.
    const int runs = 5;
    std::size_t tables = 0;
    bool ok = true;
    std::vector<qint64> reading, importing;
    for (int r = 0; r < runs; ++r) {
        reading.push_back(timed([&] { tables = access::readCatalogue(database).tables.size(); }));
        importing.push_back(timed([&] {
            // The recording UI answers the first question with yes, so the import is never left
            // waiting for input.
            core::RecordingUi ui;
            ui.answers = {true};
            // `&& ok` keeps ok false once any run fails.
            ok = schema::ElaboraLog(app, repo, ui).importa(database) && ok;
        }));
    }
    const qint64 read = median(reading);
    const qint64 import = median(importing);
    // 700 rows are expected: the 500 tables plus the 200 queries.
    const std::size_t rows = repo.tabelle(id).size();
    out << "import: " << tables << " tables read, " << rows << " catalogue rows; reading alone " << read
        << " ms, import " << import << " ms (medians of " << runs << "; target <= 2 x reading = " << 2 * read
        << " ms)\n";
    if (!ok || rows != 700) {
        out << "import: the import failed\n";
        return 1;
    }
    // Exit 0 only when the median import is at most twice the median reading. For example, reading
    // 400 ms allows an import of up to 800 ms.
    return import <= 2 * read ? 0 : 1;
}
