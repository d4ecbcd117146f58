// One grid request of the single query page on a query of 10,000 rows, under the VBScript
// runner (Wine's VBScript engine, the ADO stand-in over SQLite): the first page, a page in the
// middle, a page filtered on one value, and a page that writes one word, for the runner's own
// cost per request. Median wall time of a few runs each; no target yet, the numbers are reported.
//
// Usage: bench_page [rows] [runs]

#include "asp_runner.h"

#include "access/writer.h"
#include "generator/common/sink.h"
#include "generator/single/auto_include.h"
#include "generator/single/pagina_unica.h"
#include "generator/single/run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>

using namespace zolvent;
using namespace zolvent::asptest;

namespace {
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median seconds of `runs` calls of `request`, which must answer without error.
double timeRequests(int runs, const std::function<AspResponse()>& request, const char* what) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const AspResponse r = request();
        times.push_back(t.nsecsElapsed() / 1e9);
        if (!r.ok() || !r.text().contains(QStringLiteral("</html>"))) {
            std::fprintf(stderr, "%s failed: %s\n%s\n", what, qPrintable(r.error),
                         qPrintable(r.text().left(2000)));
            std::exit(2);
        }
    }
    return median(times);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir home;
    using namespace access;
    Catalogue c;
    {
        Table t;
        t.name = QStringLiteral("Movimenti");
        for (const auto& [name, type, size] :
             std::vector<std::tuple<QString, int, int>>{{QStringLiteral("IdMovimento"), dbLong, 4},
                                                        {QStringLiteral("Cliente"), dbText, 50},
                                                        {QStringLiteral("Data"), dbDate, 8},
                                                        {QStringLiteral("Importo"), dbCurrency, 8},
                                                        {QStringLiteral("Quantita"), dbLong, 4},
                                                        {QStringLiteral("Pagato"), dbBoolean, 1},
                                                        {QStringLiteral("Causale"), dbText, 100},
                                                        {QStringLiteral("Note"), dbMemo, 0}}) {
            Field f;
            f.name = name;
            f.type = type;
            f.size = size;
            t.fields.push_back(f);
        }
        Index pk;
        pk.name = QStringLiteral("PrimaryKey");
        pk.primary = pk.unique = true;
        pk.fields = QStringList{QStringLiteral("IdMovimento")};
        t.indexes.push_back(pk);
        c.tables.push_back(t);
    }
    const QString source = home.filePath(QStringLiteral("Movimenti.mdb"));
    writeDatabase(source, c);

    single::SingleSnapshot s;
    s.project.ID = 1;
    s.project.Nomeprogetto = QStringLiteral("Bench");
    s.project.Database = QStringLiteral("Movimenti.mdb");
    s.project.DirDBLocale = home.path();
    s.project.Autore = QStringLiteral("Bench");
    s.project.GridNRow = 20;
    s.suffisso = QStringLiteral("120000");
    s.pageName = QStringLiteral("Pagina.asp");
    s.creato = QDateTime(QDate(2026, 12, 13), QTime(12, 0));
    s.selezionate = gen::Section<QStringList>(QStringList{QStringLiteral("Movimenti")});
    s.sourcePath = source;
    s.source = gen::Section<access::Catalogue>(c);
    const QString folder = home.filePath(QStringLiteral("sito"));
    QDir().mkpath(folder + QStringLiteral("/FilInc"));
    s.site.dest = folder;
    s.site.database = s.project.Database;
    gen::FolderSink sink(folder);
    // The page with its include and the site's account files, as the run writes them.
    if (!single::GeneraPaginaSingola(core::ProgramFolder(home.path()), s, sink).pageWritten) {
        std::fprintf(stderr, "the page could not be written\n");
        return 2;
    }
    sink.write(QStringLiteral("Vuota.asp"), {QStringLiteral("<% Response.Write \"ok</html>\" %>")});

    AspSite site(folder);
    std::vector<std::vector<QVariant>> data;
    data.reserve(rows);
    for (int i = 1; i <= rows; ++i)
        data.push_back({i, QStringLiteral("Cliente %1").arg(i % 200, 3, 10, QLatin1Char('0')),
                        QDateTime(QDate(2020, 1, 1).addDays(i % 2000), QTime()), (i % 9973) / 7.0,
                        i % 50, i % 3 == 0,
                        QStringLiteral("Causale del movimento numero %1").arg(i),
                        i % 10 == 0 ? QVariant() : QVariant(QStringLiteral("nota %1").arg(i))});
    site.setTable(QStringLiteral("Movimenti"),
                  {{QStringLiteral("IdMovimento"), QStringLiteral("Long"), true},
                   {QStringLiteral("Cliente"), QStringLiteral("Text"), false, false, 50},
                   {QStringLiteral("Data"), QStringLiteral("Date")},
                   {QStringLiteral("Importo"), QStringLiteral("Currency")},
                   {QStringLiteral("Quantita"), QStringLiteral("Long")},
                   {QStringLiteral("Pagato"), QStringLiteral("Boolean")},
                   {QStringLiteral("Causale"), QStringLiteral("Text"), false, false, 100},
                   {QStringLiteral("Note"), QStringLiteral("Memo")}},
                  data);

    // The page asks for a login of its own: the initial user, with the login form's token.
    {
        const AspResponse form = site.get(QStringLiteral("Pagina.asp"));
        const QString text = form.text();
        const qsizetype at = text.indexOf(QStringLiteral("name=\"token\" value=\""));
        const QString token = text.mid(at + 20, 32);
        site.post(QStringLiteral("Pagina.asp"),
                  {{QStringLiteral("accesso"), QStringLiteral("1")},
                   {QStringLiteral("token"), token},
                   {QStringLiteral("utente"), QStringLiteral("admin")},
                   {QStringLiteral("password"), QStringLiteral("tavol589")}});
    }

    // Warm the runner (Wine prefix, wineserver) before timing.
    timeRequests(
        1, [&] { return site.get(QStringLiteral("Vuota.asp")); }, "warm-up");
    const double empty = timeRequests(
        runs, [&] { return site.get(QStringLiteral("Vuota.asp")); }, "empty page");
    const double first = timeRequests(
        runs,
        [&] {
            return site.post(QStringLiteral("Pagina.asp"),
                             {{QStringLiteral("qry"), QStringLiteral("1")}});
        },
        "first page");
    const QString middle = QString::number(std::max(1, rows / 20 / 2));
    const double mid = timeRequests(
        runs,
        [&] {
            return site.post(
                QStringLiteral("Pagina.asp"),
                {{QStringLiteral("qry"), QStringLiteral("1")}, {QStringLiteral("pg"), middle}});
        },
        "middle page");
    const double filtered = timeRequests(
        runs,
        [&] {
            return site.post(QStringLiteral("Pagina.asp"),
                             {{QStringLiteral("qry"), QStringLiteral("1")},
                              {QStringLiteral("selNominativo"), QStringLiteral("Cliente 007")}});
        },
        "filtered page");
    const double big = timeRequests(
        runs,
        [&] {
            return site.post(QStringLiteral("Pagina.asp"),
                             {{QStringLiteral("qry"), QStringLiteral("1")},
                              {QStringLiteral("righe"), QStringLiteral("500")}});
        },
        "page of 500 rows");

    std::printf("single query page, %d rows, 20 rows per page, median of %d runs (wall seconds)\n",
                rows, runs);
    std::printf("  empty page (runner's own cost)   %7.3f\n", empty);
    std::printf("  grid, first page                 %7.3f  (page work %.3f)\n", first,
                first - empty);
    std::printf("  grid, page %-5s                 %7.3f  (page work %.3f)\n", qPrintable(middle),
                mid, mid - empty);
    std::printf("  grid, filtered on one value      %7.3f  (page work %.3f)\n", filtered,
                filtered - empty);
    std::printf("  grid, first page of 500 rows     %7.3f  (page work %.3f)\n", big, big - empty);
    return 0;
}
