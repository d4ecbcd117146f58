// Grid requests of the two kinds of page under the VBScript runner (Wine's VBScript engine, the
// ADO stand-in over SQLite), at several table sizes: the single query page and the table page
// (Table_template.inc), each on its first page, a page in the middle, the last page and a page
// filtered on one value, and the table page's form view moving record by record; with the rows
// each request fetched from the engine (the stand-in counts them) and the engine's bare start-up
// (a page that writes one word) for comparison. Median wall time of a few runs each.
//
// Usage: bench_page [runs] [rows...]      (default: 3 runs; 1000 10000 100000 rows)
// NO_INDEX=1: the sorted and filtered fields without an index.

#include "asp_runner.h"

#include "../../tests/tabletpl/site_builder.h"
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
#include <memory>
#include <tuple>
#include <vector>

using namespace zolvent;
using namespace zolvent::asptest;

namespace {
// Sorts a copy and takes the middle element. With an even count it takes the upper of the two
// middle values: sorted {1, 2, 3, 4} gives index 2, so 3. The vector must hold at least one value,
// and main keeps runs at 1 or more.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Result of one timed request. seconds is the median. rows and queries stay at -1 until a run
// fills them in.
struct Timing {
    double seconds = 0;
    int rows = -1;    // rows fetched by the last run
    int queries = -1; // queries run by the last run
};

// Median seconds of `runs` calls of `request`, which must answer without error; `before`, when
// given, runs ahead of each call, untimed.
Timing timeRequests(int runs, const std::function<AspResponse()>& request, const char* what,
                    const std::function<void()>& before = {}) {
    // Each run overwrites rows and queries, so only the counts of the last run reach the report.
    std::vector<double> times;
    Timing out;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        // The timer starts after `before` has returned, so the untimed preparation never enters
        // the measure.
        QElapsedTimer t;
        t.start();
        const AspResponse r = request();
        // Nanoseconds turned into seconds: 1,250,000,000 ns gives 1.25 s.
        times.push_back(t.nsecsElapsed() / 1e9);
        // A response counts only if it reports ok and contains the closing html tag, so a page
        // that stops halfway is a failure. Vuota.asp writes "ok</html>" so that it passes this
        // check.
        if (!r.ok() || !r.text().contains(QStringLiteral("</html>"))) {
            // Shows the error and the first 2000 characters of the page, then exits with status 2,
            // which ends the whole bench.
            std::fprintf(stderr, "%s failed: %s\n%s\n", what, qPrintable(r.error),
                         qPrintable(r.text().left(2000)));
            std::exit(2);
        }
        out.rows = r.rowsFetched;
        out.queries = r.queriesRun;
    }
    // Median of all runs, so one slow run, such as a cold cache, does not move the figure.
    out.seconds = median(times);
    return out;
}

// The ratio to the bare start-up tells how much the page costs beyond the engine starting. For
// example, 0.9 s against 0.3 s prints x3.0. The label is padded to 34 columns so the figures line
// up.
void report(const char* what, const Timing& t, double bare) {
    std::printf("  %-34s %7.3f s  (x%.1f start-up)  rows fetched %6d in %d queries\n", what,
                t.seconds, t.seconds / bare, t.rows, t.queries);
}

// Rows in the column order of Movimenti as set in main. Cliente takes i % 200, zero-padded to
// three digits, so there are 200 distinct clients: i = 7 gives "Cliente 007", the value the
// filtered request picks. Data cycles over 2000 days from a fixed day. Pagato is true on every
// third row, and Note is null on every tenth row.
std::vector<std::vector<QVariant>> movimenti(int rows) {
    std::vector<std::vector<QVariant>> data;
    data.reserve(rows);
    for (int i = 1; i <= rows; ++i)
        data.push_back({i, QStringLiteral("Cliente %1").arg(i % 200, 3, 10, QLatin1Char('0')),
                        QDateTime(QDate(2020, 1, 1).addDays(i % 2000), QTime()), (i % 9973) / 7.0,
                        i % 50, i % 3 == 0,
                        QStringLiteral("Causale del movimento numero %1").arg(i),
                        i % 10 == 0 ? QVariant() : QVariant(QStringLiteral("nota %1").arg(i))});
    return data;
}

// The single query page on the table Movimenti, logged in.
std::unique_ptr<AspSite> singlePageSite(QTemporaryDir& home) {
    using namespace access;
    // The structure the generator reads: one table of eight fields with a primary key on
    // IdMovimento.
    Catalogue c;
    {
        Table t;
        t.name = QStringLiteral("Movimenti");
        // Each tuple is name, Access type and size; the memo field has size 0.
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
        // Chained assignment sets both primary and unique.
        Index pk;
        pk.name = QStringLiteral("PrimaryKey");
        pk.primary = pk.unique = true;
        pk.fields = QStringList{QStringLiteral("IdMovimento")};
        t.indexes.push_back(pk);
        c.tables.push_back(t);
    }
    // Only the catalogue is passed here. The rows for each table size are loaded into the runner
    // later, through setTable in main.
    const QString source = home.filePath(QStringLiteral("Movimenti.mdb"));
    writeDatabase(source, c);

    // GridNRow = 20 is the page length main assumes when it works out the middle and last page
    // numbers.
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
    // The site folder and its FilInc subfolder are made before the generator writes into them
    // through the sink.
    const QString folder = home.filePath(QStringLiteral("sito"));
    QDir().mkpath(folder + QStringLiteral("/FilInc"));
    s.site.dest = folder;
    s.site.database = s.project.Database;
    gen::FolderSink sink(folder);
    // The page with its include and the site's account files, as the run writes them.
    if (!single::GeneraPaginaSingola(core::ProgramFolder(home.path()), s, sink).pageWritten) {
        std::fprintf(stderr, "the page could not be written\n");
        std::exit(2);
    }
    // The one-word page used for the engine's bare start-up.
    sink.write(QStringLiteral("Vuota.asp"), {QStringLiteral("<% Response.Write \"ok</html>\" %>")});

    // The runner's Movimenti table starts with no rows ({}). main replaces it with generated rows
    // for each size.
    auto site = std::make_unique<AspSite>(folder);
    site->setTable(QStringLiteral("Movimenti"),
                   {{QStringLiteral("IdMovimento"), QStringLiteral("Long"), true},
                    {QStringLiteral("Cliente"), QStringLiteral("Text"), false, false, 50},
                    {QStringLiteral("Data"), QStringLiteral("Date")},
                    {QStringLiteral("Importo"), QStringLiteral("Currency")},
                    {QStringLiteral("Quantita"), QStringLiteral("Long")},
                    {QStringLiteral("Pagato"), QStringLiteral("Boolean")},
                    {QStringLiteral("Causale"), QStringLiteral("Text"), false, false, 100},
                    {QStringLiteral("Note"), QStringLiteral("Memo")}},
                   {});

    // The page asks for a login of its own: the initial user, with the login form's token.
    {
        // Fetching the page unauthenticated yields the login form, whose token the post must send
        // back.
        const AspResponse form = site->get(QStringLiteral("Pagina.asp"));
        const QString text = form.text();
        const qsizetype at = text.indexOf(QStringLiteral("name=\"token\" value=\""));
        // 20 is the length of the marker `name="token" value="`, so mid starts right at the value
        // and takes its 32 characters.
        const QString token = text.mid(at + 20, 32);
        site->post(QStringLiteral("Pagina.asp"),
                   {{QStringLiteral("accesso"), QStringLiteral("1")},
                    {QStringLiteral("token"), token},
                    {QStringLiteral("utente"), QStringLiteral("admin")},
                    {QStringLiteral("password"), QStringLiteral("tavol589")}});
    }

    // The site returned keeps the session of the login just made.
    return site;
}

// The table page of the sample site on the table Ordini, logged in, in grid view.
std::unique_ptr<AspSite> tablePageSite(QTemporaryDir& home) {
    // buildSampleSite answers with its messages; any text at all means the site was not built, and
    // the bench exits with status 2.
    const QString folder = home.filePath(QStringLiteral("tabelle"));
    const QString messages = tabletpl::buildSampleSite(folder);
    if (!messages.isEmpty()) {
        std::fprintf(stderr, "the site could not be written: %s\n", qPrintable(messages));
        std::exit(2);
    }
    gen::FolderSink sink(folder);
    // The same one-word page as on the single page site. Both sites therefore carry their own
    // Vuota.asp.
    sink.write(QStringLiteral("Vuota.asp"), {QStringLiteral("<% Response.Write \"ok</html>\" %>")});
    auto site = std::make_unique<AspSite>(folder);
    // Entra.asp is requested once here, untimed. newTableVisit repeats it after each new session.
    site->get(QStringLiteral("Entra.asp"));
    return site;
}

// The hidden field "ancora" of the single page: where the page shown begins and ends.
QString anchorOf(const QString& html) {
    // Finds the value of the hidden field and returns an empty string when the field is absent.
    const QString mark = QStringLiteral("name=\"ancora\" value=\"");
    const qsizetype at = html.indexOf(mark);
    if (at < 0)
        return {};
    // The length is the position of the closing quote minus the start of the value.
    QString v = html.mid(at + mark.size(), html.indexOf(u'"', at + mark.size()) - at - mark.size());
    // The value is HTML-escaped in the page, so the entities are turned back. &amp; is replaced
    // last, so "&amp;lt;" becomes "&lt;" and not "<".
    v.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return v;
}

// EmployeeID is i % 9 + 1, so it runs from 1 to 9. The filter on 7 matches i % 9 == 6: for 1000
// rows that is 6, 15, …, 996, which is 111 rows. Città cycles over 50 values.
std::vector<std::vector<QVariant>> ordini(int rows) {
    std::vector<std::vector<QVariant>> data;
    data.reserve(rows);
    for (int i = 1; i <= rows; ++i)
        data.push_back({i, i % 9 + 1, QDateTime(QDate(2020, 1, 1).addDays(i % 2000), QTime()),
                        (i % 9973) / 7.0, QStringLiteral("Citta %1").arg(i % 50)});
    return data;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    // A missing or non-numeric count (atoi gives 0) is raised to 1 run; the default is 3.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<int> sizes;
    // Each size is clamped to at least 1 row.
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    // Indexes stay on unless NO_INDEX is exactly "1"; any other value keeps them.
    const bool indexes = qEnvironmentVariable("NO_INDEX") != QStringLiteral("1");

    // One temporary folder holds both sites, one in "sito" and one in "tabelle".
    QTemporaryDir home;
    auto single = singlePageSite(home);
    auto table = tablePageSite(home);
    // The grid request of the single page, also used for its first page.
    const AspForm grid = {{QStringLiteral("qry"), QStringLiteral("1")}};
    // Warm the runner (Wine prefix, wineserver) before timing.
    timeRequests(
        1, [&] { return single->get(QStringLiteral("Vuota.asp")); }, "warm-up");
    // The median here is the divisor of every ratio in the reports.
    const Timing bare = timeRequests(
        runs, [&] { return single->get(QStringLiteral("Vuota.asp")); }, "empty page");
    std::printf("engine's bare start-up (a page that writes one word): %.3f s, median of %d\n\n",
                bare.seconds, runs);

    // Each size reloads both tables, so the results of one size do not carry into the next.
    for (const int rows : sizes) {
        single->setTable(QStringLiteral("Movimenti"),
                         {{QStringLiteral("IdMovimento"), QStringLiteral("Long"), true},
                          {QStringLiteral("Cliente"), QStringLiteral("Text"), false, false, 50},
                          {QStringLiteral("Data"), QStringLiteral("Date")},
                          {QStringLiteral("Importo"), QStringLiteral("Currency")},
                          {QStringLiteral("Quantita"), QStringLiteral("Long")},
                          {QStringLiteral("Pagato"), QStringLiteral("Boolean")},
                          {QStringLiteral("Causale"), QStringLiteral("Text"), false, false, 100},
                          {QStringLiteral("Note"), QStringLiteral("Memo")}},
                         movimenti(rows));
        // As in an Access table sorted and filtered on a field: that field is indexed (Access
        // itself indexes the fields named ...ID). NO_INDEX=1 measures the pages without.
        if (!indexes)
            std::printf("(no index on the fields sorted and filtered)\n");
        else
            single->addIndex(QStringLiteral("Movimenti"), {QStringLiteral("Cliente")});
        // Ordini is reloaded with the same row count as Movimenti, so both pages are measured on
        // equal sizes.
        table->setTable(QStringLiteral("Ordini"),
                        {{QStringLiteral("OrderID"), QStringLiteral("Long"), true},
                         {QStringLiteral("EmployeeID"), QStringLiteral("Long")},
                         {QStringLiteral("OrderDate"), QStringLiteral("Date")},
                         {QStringLiteral("Freight"), QStringLiteral("Currency")},
                         {QStringLiteral("Città"), QStringLiteral("Text"), false, false, 50}},
                        ordini(rows));
        if (indexes)
            table->addIndex(QStringLiteral("Ordini"), {QStringLiteral("EmployeeID")});
        // Ceiling of rows / 20: 1000 rows gives 50 pages, 1001 gives 51. The middle page is pages
        // / 2 but at least 1, so 50 pages gives 25 and a single page gives 1.
        const int pages = (rows + 19) / 20;
        const QString middle = QString::number(std::max(1, pages / 2));
        const QString last = QString::number(pages);
        std::printf("%d rows, 20 rows per page, median of %d runs\n", rows, runs);
        std::printf(" single query page\n");
        // A new visit: the first request counts the rows, the next ones find the count kept.
        // The page asks for a login of its own: the initial user, with the login form's token.
        const auto newVisit = [&] {
            single->newSession();
            const AspResponse form = single->get(QStringLiteral("Pagina.asp"));
            const QString text = form.text();
            // The same 20-character offset into the login form as in singlePageSite.
            const qsizetype at = text.indexOf(QStringLiteral("name=\"token\" value=\""));
            single->post(QStringLiteral("Pagina.asp"),
                         {{QStringLiteral("accesso"), QStringLiteral("1")},
                          {QStringLiteral("token"), text.mid(at + 20, 32)},
                          {QStringLiteral("utente"), QStringLiteral("admin")},
                          {QStringLiteral("password"), QStringLiteral("tavol589")}});
        };
        // newVisit runs untimed before each run. Every run therefore starts a fresh session and
        // pays for counting the rows.
        report("first page (counts the rows)",
               timeRequests(
                   runs, [&] { return single->post(QStringLiteral("Pagina.asp"), grid); },
                   "first page", newVisit),
               bare.seconds);
        // No `before`: these runs reuse the session left by the previous report, where the count
        // is already kept.
        report("first page",
               timeRequests(
                   runs, [&] { return single->post(QStringLiteral("Pagina.asp"), grid); },
                   "first page"),
               bare.seconds);
        // The middle page is reached by its number in pg.
        report(qPrintable(QStringLiteral("page %1 (middle)").arg(middle)),
               timeRequests(
                   runs,
                   [&] {
                       return single->post(QStringLiteral("Pagina.asp"),
                                           {{QStringLiteral("qry"), QStringLiteral("1")},
                                            {QStringLiteral("pg"), middle}});
                   },
                   "middle page"),
               bare.seconds);
        {
            // The pager's numbers near the page shown: read from its last row.
            const QString shown = single
                                      ->post(QStringLiteral("Pagina.asp"),
                                             {{QStringLiteral("qry"), QStringLiteral("1")},
                                              {QStringLiteral("pg"), middle}})
                                      .text();
            // For example, 25 gives 28. The form also carries the anchor read from the middle
            // page, as the pager's own form would.
            const QString ahead = QString::number(middle.toInt() + 3);
            const AspForm jump = {{QStringLiteral("qry"), QStringLiteral("1")},
                                  {QStringLiteral("pg"), ahead},
                                  {QStringLiteral("ancora"), anchorOf(shown)}};
            report(qPrintable(QStringLiteral("page %1 (3 on from the middle)").arg(ahead)),
                   timeRequests(
                       runs, [&] { return single->post(QStringLiteral("Pagina.asp"), jump); },
                       "page near the middle"),
                   bare.seconds);
        }
        // The last page is asked for through nav=last, not through its number.
        report(qPrintable(QStringLiteral("page %1 (last)").arg(last)),
               timeRequests(
                   runs,
                   [&] {
                       return single->post(QStringLiteral("Pagina.asp"),
                                           {{QStringLiteral("qry"), QStringLiteral("1")},
                                            {QStringLiteral("nav"), QStringLiteral("last")}});
                   },
                   "last page"),
               bare.seconds);
        // Only rows whose Cliente is "Cliente 007" match: 5 rows out of 1000, at i = 7, 207, …,
        // 807.
        report("filtered on one value",
               timeRequests(
                   runs,
                   [&] {
                       return single->post(
                           QStringLiteral("Pagina.asp"),
                           {{QStringLiteral("qry"), QStringLiteral("1")},
                            {QStringLiteral("selNominativo"), QStringLiteral("Cliente 007")}});
                   },
                   "filtered page"),
               bare.seconds);

        std::printf(" table page (Table_template.inc)\n");
        // Untimed preparation for the first timed table request. It starts a new session, enters
        // the site again and requests toggleGriglia=1.
        const auto newTableVisit = [&] {
            table->newSession();
            table->get(QStringLiteral("Entra.asp"));
            table->get(QStringLiteral("Ordini.asp"), QStringLiteral("toggleGriglia=1"));
        };
        // righe=20 matches the 20 rows per page behind the middle and last page numbers.
        report("first page (counts the rows)",
               timeRequests(
                   runs,
                   [&] {
                       return table->get(QStringLiteral("Ordini.asp"),
                                         QStringLiteral("righe=20&page=1"));
                   },
                   "table first page", newTableVisit),
               bare.seconds);
        // These runs reuse the session of the previous runs, so the count is already kept.
        report("first page",
               timeRequests(
                   runs,
                   [&] {
                       return table->get(QStringLiteral("Ordini.asp"),
                                         QStringLiteral("righe=20&page=1"));
                   },
                   "table first page"),
               bare.seconds);
        report(qPrintable(QStringLiteral("page %1 (middle)").arg(middle)),
               timeRequests(
                   runs,
                   [&] {
                       return table->get(QStringLiteral("Ordini.asp"),
                                         QStringLiteral("righe=20&page=") + middle);
                   },
                   "table middle page"),
               bare.seconds);
        report(qPrintable(QStringLiteral("page %1 (last)").arg(last)),
               timeRequests(
                   runs,
                   [&] {
                       return table->get(QStringLiteral("Ordini.asp"),
                                         QStringLiteral("righe=20&page=") + last);
                   },
                   "table last page"),
               bare.seconds);
        // EmployeeID = 7 matches one row in nine: 111 of 1000.
        report(
            "filtered on one value",
            timeRequests(
                runs,
                [&] {
                    return table->get(
                        QStringLiteral("Ordini.asp"),
                        QStringLiteral("righe=20&page=1&campoRicerca=EmployeeID&valoreRicerca=7"));
                },
                "table filtered page"),
            bare.seconds);
        // The form view: one record at a time, moved with the record buttons.
        table->get(QStringLiteral("Ordini.asp"), QStringLiteral("toggleGriglia=1"));
        // These requests follow the toggle in the same session.
        report("form view, first record",
               timeRequests(
                   runs,
                   [&] {
                       return table->get(QStringLiteral("Ordini.asp"), QStringLiteral("nav=first"));
                   },
                   "form first record"),
               bare.seconds);
        // The runs of nav=next come right after nav=first in the same session, so they move on
        // from the first record.
        report("form view, next record",
               timeRequests(
                   runs,
                   [&] {
                       return table->get(QStringLiteral("Ordini.asp"), QStringLiteral("nav=next"));
                   },
                   "form next record"),
               bare.seconds);
        report("form view, last record",
               timeRequests(
                   runs,
                   [&] {
                       return table->get(QStringLiteral("Ordini.asp"), QStringLiteral("nav=last"));
                   },
                   "form last record"),
               bare.seconds);
        std::printf("\n");
        // Flushing makes each size's results show as soon as they are done, even when the output
        // is piped.
        std::fflush(stdout);
    }
    return 0;
}
