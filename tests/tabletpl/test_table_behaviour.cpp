// The generated table page and field-configuration page, run request by request under the
// VBScript runner over stand-in tables: what a visitor sees and what the tables and the
// session hold afterwards.

#include "../support/process_run.h"
#include "asp_runner.h"
#include "browser_form.h"
#include "site_builder.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace zolvent;
using namespace zolvent::asptest;
using zolvent::tabletpl::browserForm;
using zolvent::tabletpl::pressed;
using zolvent::tabletpl::unescapeHtml;
using zolvent::tests::ProcessRun;
using zolvent::tests::runProcess;

namespace {

// The site is generated once; every test is a new visitor on its own copy.
QString siteFolder() {
    // A function-local static that lives until the program exits, so the generated folder stays on
    // disk for every test in the run. Each AspSite built on it in SetUp is the fresh visitor the
    // comment above describes.
    static QTemporaryDir dir;
    // The lambda runs once, on the first call. Every later call returns the same path without
    // building the site again.
    static const QString folder = [] {
        const QString f = dir.filePath(u"Sito"_qs);
        const QString messages = tabletpl::buildSampleSite(f);
        // Messages from the site builder become a non-fatal failure. The folder path is still
        // returned, so the tests run and show what the generated pages do.
        if (!messages.isEmpty())
            ADD_FAILURE() << "writers reported: " << messages.toStdString();
        return f;
    }();
    return folder;
}

// Column name and type pairs, in the same order as the values of each row handed to setTable.
// Tests index stored rows by that order: t.rows[i][1] is Nome and t.rows[i][3] is Eta.
const std::vector<AspColumn> kClienti = {
    {u"ID"_qs, u"Counter"_qs}, {u"Nome"_qs, u"Text"_qs}, {u"Attivo"_qs, u"Boolean"_qs},
    {u"Eta"_qs, u"Long"_qs}, {u"Note"_qs, u"Memo"_qs}};

// QUrl::toPercentEncoding encodes the UTF-8 bytes of everything but unreserved characters. For
// example "Città" becomes "Citt%C3%A0", "'Bri" becomes "%27Bri" and a space becomes "%20", which
// matches what a browser sends in a query.
QString pct(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

// Counter of the action bar: "Record <b>n</b> di <b>m</b>".
std::pair<int, int> counter(const AspResponse& r) {
    // Compiled once. Only the first counter on the page is read, the one in the action bar.
    static const QRegularExpression re(u"Record <b>(\\d+)</b> di <b>(\\d+)</b>"_qs);
    const auto m = re.match(r.text());
    // A pair of -1 never equals an expected counter, so a page without the counter fails the
    // comparison instead of crashing the test.
    if (!m.hasMatch())
        return {-1, -1};
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

// The value of a record-form field: a text box, a text area or the option chosen in a list;
// "<none>" when the field is absent.
QString inputValue(const AspResponse& r, const QString& field) {
    // The attributes in any order: the pages built from Access's properties write the id first.
    const QString id = QRegularExpression::escape(u"id=\"fld_"_qs + field + u"\""_qs);
    // The id is regex-escaped, so a field name such as "Prezzo (euro)" matches literally. The
    // caller must pass the name as the page writes it, HTML-escaped (see the "Nome
    // &quot;breve&quot;" call). The value attribute has to come after the id.
    const QRegularExpression box(u"<input type=\"text\"[^>]* "_qs + id +
                                 u"[^>]*value=\"([^\"]*)\""_qs);
    auto m = box.match(r.text());
    if (m.hasMatch())
        return m.captured(1);
    // The text area content is taken up to the first '<'. Because the page escapes its text, the
    // content holds entities and never a raw '<'.
    const QRegularExpression area(u"<textarea[^>]* "_qs + id + u"[^>]*>([^<]*)</textarea>"_qs);
    m = area.match(r.text());
    if (m.hasMatch())
        return m.captured(1);
    // A list: the value of the option chosen.
    const QRegularExpression list(u"<select "_qs + id + u"[^>]*>(.*?)</select>"_qs);
    m = list.match(r.text());
    if (!m.hasMatch())
        return u"<none>"_qs;
    static const QRegularExpression chosen(u"<option value=\"([^\"]*)\" selected>"_qs);
    return chosen.match(m.captured(1)).captured(1);
}

// The numbers of the top pager, in order.
QList<int> pagerNumbers(const AspResponse& r) {
    QList<int> out;
    // Matches both the plain page buttons and the current-page button, which has the extra class.
    // It counts only buttons whose whole text is digits, and capture 2 is that number.
    static const QRegularExpression re(u"<button type=\"button\" class=\"btn-pag( btn-pag-curr)?\"[^>]*>(\\d+)</button>"_qs);
    auto it = re.globalMatch(r.text());
    while (it.hasNext())
        out << it.next().captured(2).toInt();
    return out;
}

// The Città column and the accented city names check that text is encoded and decoded as UTF-8 at
// every step.
const std::vector<AspColumn> kOrdini = {{u"OrderID"_qs, u"Long"_qs},
                                        {u"EmployeeID"_qs, u"Long"_qs},
                                        {u"OrderDate"_qs, u"Date"_qs},
                                        {u"Freight"_qs, u"Currency"_qs},
                                        {u"Città"_qs, u"Text"_qs}};

// Midnight of the given day, so the date tests compare only dates.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Two of the four orders fall on 8 July 1996, so the date search further down expects 2 matches.
std::vector<std::vector<QVariant>> ordini() {
    return {{10248, 5, day(1996, 7, 4), 32.38, u"Reims"_qs},
            {10249, 6, day(1996, 7, 5), 11.61, u"Münster"_qs},
            {10250, 4, day(1996, 7, 8), 65.83, u"Luleå"_qs},
            {10251, 3, day(1996, 7, 8), 41.34, u"México D.F."_qs}};
}

// Every row of `after` equals the same row of `before`, except row `except` (-1: none).
void expectOthersUnchanged(const AspTable& after, const std::vector<std::vector<QVariant>>& before, int except) {
    // An ASSERT inside a void helper only returns from this helper. The calling test goes on and
    // reports its own later checks.
    ASSERT_EQ(after.rows.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // With except at -1 no index is skipped, since i is never negative.
        if (static_cast<int>(i) == except)
            continue;
        // The comparison goes through toString(), so a value stored as a different numeric
        // QVariant type than the expected one still compares equal when both print the same.
        for (std::size_t c = 0; c < before[i].size(); ++c)
            EXPECT_EQ(after.rows[i][c].toString(), before[i][c].toString()) << "row " << i << " column " << c;
    }
}


// Each grid row carries this title, with "à" written as the entity &agrave;. Counting the title
// counts the data rows and leaves the header out.
int gridRows(const AspResponse& r) { return r.text().count(u"<tr title=\"Clic per aprire questo record in modalit&agrave; form\""_qs); }

// Fixture for the generated table page. SetUp gives every test the same three Clienti rows and an
// open session. The helpers post with the session's form token and can dump each exchange.
class TableTemplatePage : public ::testing::Test {
protected:
    void SetUp() override {
        // A new AspSite on the shared folder for each test. The session, cookies and tables set up
        // here start empty and belong to this test.
        site = std::make_unique<AspSite>(siteFolder());
        // Row 2 has an apostrophe in Nome and a null Note. Row 3 has a null Eta. Later checks rely
        // on both the HTML escaping and the handling of nulls.
        site->setTable(u"Clienti"_qs, kClienti,
                       {{1, u"Rossi"_qs, true, 40, u"nota uno"_qs},
                        {2, u"O'Brien"_qs, false, 33, QVariant()},
                        {3, u"Verdi"_qs, true, QVariant(), u"nota tre"_qs}});
        // The visit to Entra.asp opens the session that later requests need; without the access
        // cookie the page redirects to Login.asp, as a later test shows. The ASSERT stops the test
        // here if that first request fails.
        const AspResponse in = site->get(u"Entra.asp"_qs);
        ASSERT_TRUE(in.ok()) << in.error.toStdString();
    }

    AspResponse get(const QString& page, const QString& query = {}) {
        AspResponse r = site->get(page, query);
        // Setting TABLETPL_DUMP in the environment prints each status, error and body to stderr,
        // for reading a failing run by hand.
        if (qEnvironmentVariableIsSet("TABLETPL_DUMP"))
            std::cerr << r.status << " " << r.error.toStdString() << "\n" << r.text().toStdString() << "\n";
        EXPECT_TRUE(r.ok()) << page.toStdString() << "?" << query.toStdString() << ": " << r.error.toStdString();
        return r;
    }
    // A post as the page's form sends it: with the session's form token unless the form names one.
    AspResponse post(const QString& page, AspForm form, const QString& query = {}) {
        // The real token is added only when the form carries no "token" entry. A test can then
        // post an empty or wrong token on purpose and see the refusal.
        if (std::none_of(form.begin(), form.end(),
                         [](const auto& kv) { return kv.first == u"token"_qs; }))
            form.emplace_back(u"token"_qs, site->session(u"Token"_qs).toString());
        AspResponse r = site->post(page, form, query);
        if (qEnvironmentVariableIsSet("TABLETPL_DUMP")) {
            for (const auto& [k, v] : form)
                std::cerr << "  form " << k.toStdString() << "=" << v.toStdString() << "\n";
            std::cerr << "POST " << r.status << " " << r.error.toStdString() << "\n" << r.text().toStdString() << "\n";
        }
        EXPECT_TRUE(r.ok()) << page.toStdString() << " POST: " << r.error.toStdString();
        return r;
    }
    // A post of the action form as the page sends it.
    AspResponse action(const QString& azione, const QString& nav = {}, AspForm extra = {}) {
        // The fields the page's action form carries. An empty azione means navigation only, isNew
        // defaults to "0", and the two search fields are empty unless a test overrides them.
        AspForm f = {{u"azione"_qs, azione}, {u"nav"_qs, nav}, {u"isNew"_qs, u"0"_qs},
                     {u"campoRicerca"_qs, {}}, {u"valoreRicerca"_qs, {}}};
        // Each extra entry replaces a field of the same name in place, or is appended when there
        // is none. This is how a test sets isNew=1 or supplies its own token.
        for (auto& kv : extra) {
            bool replaced = false;
            for (auto& have : f)
                if (have.first == kv.first) {
                    have.second = kv.second;
                    replaced = true;
                }
            if (!replaced)
                f.push_back(kv);
        }
        // The helper always posts to Clienti.asp, so it serves only the Clienti table.
        return post(u"Clienti.asp"_qs, f);
    }
    void gridView() {
        // toggleGriglia flips the view and answers with a redirect. A second call returns to form
        // view, which later tests use to leave the grid.
        const AspResponse r = get(u"Clienti.asp"_qs, u"toggleGriglia=1"_qs);
        ASSERT_EQ(r.status, 302);
        // Precondition: the session is in form view when this is called. Otherwise the toggle
        // switches the grid off and the ASSERT fails.
        ASSERT_EQ(site->session(u"VistaGriglia"_qs).toString(), u"1"_qs);
    }

    std::unique_ptr<AspSite> site;
};

} // namespace

TEST_F(TableTemplatePage, FirstVisitShowsRecordOneAndNavigationWalksTheTableAcrossRequests) {
    // The first visit without a kept position shows record 1 of 3.
    AspResponse r = get(u"Clienti.asp"_qs);
    EXPECT_EQ(counter(r), std::make_pair(1, 3));
    EXPECT_EQ(inputValue(r, u"Nome"_qs), u"Rossi"_qs);
    // The key of an existing record is shown read-only, with a grey background.
    EXPECT_TRUE(r.text().contains(u"readonly style=\"background:#eee\""_qs)) << "key of an existing record";

    struct Step {
        const char16_t* nav;
        bool viaQuery;
        int expected;
        const char16_t* nome;
    };
    // Navigation is clamped at both ends: "next" on record 3 stays on 3 and "prev" on record 1
    // stays on 1. viaQuery alternates GET with a posted action, so both routes are covered. Names
    // are expected HTML-escaped, with &#39; for the apostrophe.
    const Step steps[] = {
        {u"next", false, 2, u"O&#39;Brien"}, {u"next", true, 3, u"Verdi"}, {u"next", false, 3, u"Verdi"},
        {u"prev", false, 2, u"O&#39;Brien"}, {u"prev", true, 1, u"Rossi"}, {u"prev", false, 1, u"Rossi"},
        {u"last", false, 3, u"Verdi"},       {u"first", true, 1, u"Rossi"},
    };
    for (const Step& s : steps) {
        const QString nav = QString::fromUtf16(s.nav);
        // action({}, nav) posts with an empty azione, which moves without saving or deleting.
        r = s.viaQuery ? get(u"Clienti.asp"_qs, u"nav="_qs + nav) : action({}, nav);
        EXPECT_EQ(counter(r).first, s.expected) << nav.toStdString();
        EXPECT_EQ(inputValue(r, u"Nome"_qs), QString::fromUtf16(s.nome)) << nav.toStdString();
        // After every step the session's PosRecord_Clienti holds the shown position.
        EXPECT_EQ(site->session(u"PosRecord_Clienti"_qs).toInt(), s.expected);
    }
    // A plain request comes back to the record of the table.
    r = action(u"x"_qs, u"last"_qs);
    r = get(u"Clienti.asp"_qs);
    // A plain GET with no nav shows the position kept in the session, 3 of 3.
    EXPECT_EQ(counter(r), std::make_pair(3, 3));
}

TEST_F(TableTemplatePage, ToggleRedirectsWithOrWithoutTheSearch) {
    // The toggle stores VistaGriglia="1", resets GrigliaPage to 1 and redirects back carrying the
    // search.
    AspResponse r = get(u"Clienti.asp"_qs, u"toggleGriglia=1&campoRicerca=Nome&valoreRicerca=ros"_qs);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.redirect, u"Clienti.asp?campoRicerca=Nome&valoreRicerca=ros"_qs);
    EXPECT_EQ(site->session(u"VistaGriglia"_qs).toString(), u"1"_qs);
    EXPECT_EQ(site->session(u"GrigliaPage"_qs).toInt(), 1);
    // With no search in the query, the redirect is the bare page and the view flips back to "0".
    r = get(u"Clienti.asp"_qs, u"toggleGriglia=1"_qs);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.redirect, u"Clienti.asp"_qs);
    EXPECT_EQ(site->session(u"VistaGriglia"_qs).toString(), u"0"_qs);
    // Only one of the two still carries both.
    r = get(u"Clienti.asp"_qs, u"toggleGriglia=1&valoreRicerca=a%20b"_qs);
    // When only the value arrives, the redirect still carries both search fields, with an empty
    // campoRicerca, and the value is re-encoded with '+' for the space.
    EXPECT_EQ(r.redirect, u"Clienti.asp?campoRicerca=&valoreRicerca=a+b"_qs);
}

TEST_F(TableTemplatePage, RowsPerPageAreHeldBetweenOneAndFiveHundredAndKeptForOtherTables) {
    // The righe box is checked in grid view, where it is shown.
    gridView();
    struct Case {
        const char16_t* righe;
        int expected;
    };
    // Worked clamps: "0" gives 1, "9999" gives 500, "abc" gives 500, "25.7" is cut to 25 and "-4"
    // gives 1. The last one applied is 1, which the check on Numeri reads back.
    for (const Case& c : {Case{u"0", 1}, Case{u"9999", 500}, Case{u"abc", 500}, Case{u"25.7", 25}, Case{u"-4", 1}}) {
        const AspResponse r = get(u"Clienti.asp"_qs, u"righe="_qs + QString::fromUtf16(c.righe));
        // The clamped value is both stored in the session and written back into the righe box.
        EXPECT_EQ(site->session(u"GrigliaRighe"_qs).toInt(), c.expected) << QString::fromUtf16(c.righe).toStdString();
        EXPECT_TRUE(r.text().contains(u"id=\"txtRighe\" name=\"righe\" value=\""_qs + QString::number(c.expected) + u"\""_qs));
    }
    // Numeri gets no righe of its own. Its page shows 1, the value left by the "-4" case, so
    // GrigliaRighe is shared by every table in the session.
    site->setTable(u"Numeri"_qs, {{u"ID"_qs, u"Long"_qs}, {u"Valore"_qs, u"Long"_qs}}, {{1, 10}});
    const AspResponse other = get(u"Numeri.asp"_qs);
    EXPECT_TRUE(other.text().contains(u"id=\"txtRighe\" name=\"righe\" value=\"1\""_qs));
}

TEST_F(TableTemplatePage, GridPagesAndPager) {
    std::vector<std::vector<QVariant>> rows;
    // 250 rows with ID i and Valore i*10, enough to need several pages at every page size used.
    for (int i = 1; i <= 250; ++i)
        rows.push_back({i, i * 10});
    site->setTable(u"Numeri"_qs, {{u"ID"_qs, u"Long"_qs}, {u"Valore"_qs, u"Long"_qs}}, rows);
    get(u"Numeri.asp"_qs, u"toggleGriglia=1"_qs);

    // The project's GridNRow (10) until the visitor asks for another number.
    AspResponse r = get(u"Numeri.asp"_qs);
    // The default page size is 10: 250 / 10 gives 25 pages, and page 1 holds rows 1 to 10.
    EXPECT_EQ(gridRows(r), 10);
    EXPECT_TRUE(r.text().contains(u"Record <b>1</b>-<b>10</b> di <b>250</b> | Pagina <b>1</b> di <b>25</b>"_qs));

    // With 100 per page there are 3 pages. Page 7 is out of range and is clamped to page 3, which
    // shows rows 201 to 250, that is 50 rows.
    r = get(u"Numeri.asp"_qs, u"righe=100&page=7"_qs);
    EXPECT_TRUE(r.text().contains(
        u"Record <b>201</b>-<b>250</b> di <b>250</b> | Pagina <b>3</b> di <b>3</b>"_qs));
    EXPECT_EQ(gridRows(r), 50);
    EXPECT_TRUE(r.text().contains(u"selezionaRiga('201')"_qs));
    EXPECT_TRUE(r.text().contains(u"(100 per pagina)"_qs));
    // The session stores the clamped page (3), not the page asked for (7).
    EXPECT_EQ(site->session(u"GrigliaPage"_qs).toInt(), 3);

    struct Case {
        int righe, page;
        QList<int> numbers;
    };
    // The pager shows a window of up to seven numbers around the current page. With 13 per page
    // there are 20 pages (250 / 13 is 19.2, rounded up). Page 5 gives 2..8, page 1 starts the
    // window at 1, and page 19 shifts it to end at 20. With 100 per page all 3 pages are shown.
    const Case cases[] = {
        {13, 5, {2, 3, 4, 5, 6, 7, 8}},       {13, 1, {1, 2, 3, 4, 5, 6, 7}},
        {13, 19, {14, 15, 16, 17, 18, 19, 20}}, {100, 2, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Each request sets both the size and the page, so the cases do not depend on one another.
        r = get(u"Numeri.asp"_qs, u"righe=%1&page=%2"_qs.arg(c.righe).arg(c.page));
        EXPECT_EQ(pagerNumbers(r), c.numbers) << c.righe << "/" << c.page;
        // The current page's button also carries the link to its own page number.
        EXPECT_TRUE(r.text().contains(u"class=\"btn-pag btn-pag-curr\" onclick=\"location.href='Numeri.asp?page=%1'\">%1</button>"_qs.arg(c.page)))
            << c.page;
    }
    // First page: the two backward buttons are disabled, with their titles.
    r = get(u"Numeri.asp"_qs, u"righe=13&page=1"_qs);
    // Disabled buttons are matched by their titles. On page 1 the first-page and previous-page
    // buttons are disabled and the next-page button is not.
    EXPECT_TRUE(r.text().contains(u"class=\"btn-pag\" disabled title=\"Prima pagina\""_qs));
    EXPECT_TRUE(r.text().contains(u"class=\"btn-pag\" disabled title=\"Pagina precedente\""_qs));
    EXPECT_FALSE(r.text().contains(u"class=\"btn-pag\" disabled title=\"Pagina successiva\""_qs));
    EXPECT_TRUE(r.text().contains(u"<span>Pagina 1 / 20</span>"_qs));
    // One page: no pager, no "per pagina" note.
    r = get(u"Numeri.asp"_qs, u"righe=500"_qs);
    EXPECT_EQ(gridRows(r), 250);
    EXPECT_FALSE(r.text().contains(u"class=\"btn-pag"_qs));
    EXPECT_FALSE(r.text().contains(u"per pagina)"_qs));
    // No records at all.
    site->setTable(u"Numeri"_qs, {{u"ID"_qs, u"Long"_qs}, {u"Valore"_qs, u"Long"_qs}}, {});
    r = get(u"Numeri.asp"_qs);
    EXPECT_TRUE(r.text().contains(u"Nessun record da visualizzare."_qs));
    EXPECT_FALSE(r.text().contains(u"<table class=\"griglia\">"_qs));
}

TEST_F(TableTemplatePage, SearchFiltersOnlyOnCatalogueFieldsWithBoundValues) {
    // Row 4's Nome is made of quotes and SQL words. It is a value that must match only as text.
    site->setTable(u"Clienti"_qs, kClienti,
                   {{1, u"Rossi"_qs, true, 40, QVariant()}, {2, u"O'Brien"_qs, false, 33, QVariant()},
                    {3, u"Verdi"_qs, true, 40, QVariant()}, {4, u"x' OR '1'='1"_qs, false, 7, QVariant()}});
    gridView();
    struct Case {
        const char16_t* campo;
        const char16_t* valore;
        int count;
    };
    // Boolean searches accept si, SI and 1 for true and no for false, 2 rows each. A value that is
    // not a number on the Long Eta field ("abc", "40 OR 1=1") adds no filter, so all 4 rows come
    // back. Nome matches part of a name whatever the case of the field name. The quote-laden value
    // finds only row 4. A field that is not in the catalogue, or the bracketed name, applies no
    // filter. An empty value shows all rows.
    const Case cases[] = {
        {u"Attivo", u"si", 2},           {u"Attivo", u"SI", 2},         {u"Attivo", u"1", 2},
        {u"Attivo", u"no", 2},           {u"Eta", u"40", 2},            {u"Eta", u"abc", 4},
        {u"Eta", u"40 OR 1=1", 4},       {u"Nome", u"'Bri", 1},         {u"nome", u"ROSSI", 1},
        {u"Nome", u"x' OR '1'='1", 1},   {u"Nome", u"zzz", 0},          {u"Inesistente", u"a", 4},
        {u"Nome] = 1 OR [ID", u"a", 4},  {u"Nome", u"", 4},
    };
    for (const Case& c : cases) {
        const QString campo = QString::fromUtf16(c.campo), valore = QString::fromUtf16(c.valore);
        // Both parts are percent-encoded, as a browser would send them from the search box.
        const AspResponse r = get(u"Clienti.asp"_qs, u"campoRicerca="_qs + pct(campo) + u"&valoreRicerca="_qs + pct(valore));
        EXPECT_EQ(counter(r).second, c.count) << campo.toStdString() << " = " << valore.toStdString();
        // None of the cases may reach the server-error page.
        EXPECT_FALSE(r.text().contains(u"Errore del server durante"_qs)) << campo.toStdString();
    }
    // The search list offers the shown fields and keeps the one chosen (exact spelling).
    const AspResponse r = get(u"Clienti.asp"_qs, u"campoRicerca=Nome&valoreRicerca=O%27B"_qs);
    // The field list keeps the chosen field with its catalogue spelling.
    EXPECT_TRUE(r.text().contains(u"<option value=\"Nome\" selected>Nome</option>"_qs));
    // The search box refills the value, HTML-escaped.
    EXPECT_TRUE(r.text().contains(u"value=\"O&#39;B\" placeholder"_qs));
}

TEST_F(TableTemplatePage, NewSaveAndDeleteWithTheirMessagesAndCounter) {
    // New: an empty form flagged as new, the key editable, Boolean on "No".
    AspResponse r = action(u"new"_qs);
    EXPECT_EQ(counter(r), std::make_pair(0, 3));
    EXPECT_TRUE(r.text().contains(u"name=\"isNew\" id=\"isNew\" value=\"1\""_qs));
    EXPECT_TRUE(r.text().contains(u"<span style=\"color:#c60\">(modifica)</span>"_qs));
    EXPECT_EQ(inputValue(r, u"Nome"_qs), u""_qs);
    EXPECT_EQ(inputValue(r, u"ID"_qs), u""_qs);
    // No "readonly" anywhere on the page, so the key of a new record can be typed.
    EXPECT_FALSE(r.text().contains(u"readonly"_qs));
    // A Boolean on a new record starts on No.
    EXPECT_TRUE(r.text().contains(u"<option value=\"0\" selected>No</option><option value=\"1\">Si</option>"_qs));

    // The mark survives navigation and other tables until a save succeeds.
    r = action({}, u"next"_qs);
    EXPECT_TRUE(r.text().contains(u"(modifica)"_qs));
    site->setTable(u"Numeri"_qs, {{u"ID"_qs, u"Long"_qs}, {u"Valore"_qs, u"Long"_qs}}, {{1, 1}});
    EXPECT_TRUE(get(u"Numeri.asp"_qs).text().contains(u"(modifica)"_qs));
    // New again, so the form saved below is a new-record form.
    r = action(u"new"_qs);

    // Salva of the new record: a value the field cannot hold (too large for a Long) refuses the
    // whole save, names the field and keeps what was typed.
    const AspResponse newForm = r;
    // pressed builds the post of this page's form, with the given field values and the button
    // named. 99999999999 is beyond the range of a Long, so the whole save is refused and no row is
    // added.
    r = post(u"Clienti.asp"_qs, pressed(newForm, u"salva"_qs,
                                        {{u"Nome"_qs, u"Neri"_qs}, {u"Attivo"_qs, u"1"_qs},
                                         {u"Eta"_qs, u"99999999999"_qs}, {u"Note"_qs, u"riga\r\nnuova"_qs}}));
    EXPECT_TRUE(r.text().contains(u"<div class=\"msg\">Valore non valido nel campo Eta</div>"_qs));
    EXPECT_EQ(inputValue(r, u"Eta"_qs), u"99999999999"_qs);
    // Still 3 rows: no part of the refused record was written.
    EXPECT_EQ(site->table(u"Clienti"_qs).rows.size(), 3u);
    // An empty Eta is stored as null. The other values, including a CRLF inside the memo, are
    // written as posted.
    r = post(u"Clienti.asp"_qs, pressed(newForm, u"salva"_qs,
                                        {{u"Nome"_qs, u"Neri"_qs}, {u"Attivo"_qs, u"1"_qs}, {u"Eta"_qs, {}},
                                         {u"Note"_qs, u"riga\r\nnuova"_qs}}));
    EXPECT_TRUE(r.text().contains(u"<div class=\"msg\">Record salvato correttamente.</div>"_qs));
    // The saved record is shown as the last, 4 of 4, and the edit mark and ModoEdit are cleared.
    EXPECT_EQ(counter(r), std::make_pair(4, 4));
    EXPECT_FALSE(r.text().contains(u"(modifica)"_qs));
    EXPECT_EQ(site->session(u"ModoEdit"_qs).toString(), u"0"_qs);
    EXPECT_EQ(inputValue(r, u"Nome"_qs), u"Neri"_qs);
    AspTable t = site->table(u"Clienti"_qs);
    ASSERT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(t.rows[3][1].toString(), u"Neri"_qs);
    EXPECT_EQ(t.rows[3][2].toBool(), true);
    // Column 3 is Eta: the empty box became a null.
    EXPECT_TRUE(t.rows[3][3].isNull());
    // The CR LF pair typed in the text area survives unchanged.
    EXPECT_EQ(t.rows[3][4].toString(), u"riga\r\nnuova"_qs);

    // Salva of an existing record (the one shown): the key is not changed.
    r = action({}, u"first"_qs);
    // The ID typed (77) is ignored for an existing record, which is still found and updated by its
    // key 1.
    r = post(u"Clienti.asp"_qs, pressed(r, u"salva"_qs,
                                        {{u"ID"_qs, u"77"_qs}, {u"Nome"_qs, u"Rossini"_qs}, {u"Attivo"_qs, u"0"_qs},
                                         {u"Eta"_qs, u"41"_qs}, {u"Note"_qs, {}}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    EXPECT_EQ(counter(r), std::make_pair(1, 4));
    t = site->table(u"Clienti"_qs);
    // The key stays 1 while the other fields take the new values.
    EXPECT_EQ(t.rows[0][0].toInt(), 1);
    EXPECT_EQ(t.rows[0][1].toString(), u"Rossini"_qs);
    EXPECT_EQ(t.rows[0][2].toBool(), false);
    EXPECT_EQ(t.rows[0][3].toInt(), 41);

    // Cancella of the last record leaves the form on the new last one.
    r = action({}, u"last"_qs);
    // Deleting the last of 4 records leaves 3, and the form shows the new last one (Verdi), 3 of
    // 3.
    r = post(u"Clienti.asp"_qs, pressed(r, u"cancella"_qs));
    EXPECT_TRUE(r.text().contains(u"<div class=\"msg\">Record cancellato.</div>"_qs));
    EXPECT_EQ(counter(r), std::make_pair(3, 3));
    EXPECT_EQ(inputValue(r, u"Nome"_qs), u"Verdi"_qs);
    EXPECT_EQ(site->table(u"Clienti"_qs).rows.size(), 3u);

    // Cancella of the only record: 0 of 0.
    site->setTable(u"Clienti"_qs, kClienti, {{5, u"Solo"_qs, true, 1, QVariant()}});
    // The page fetched with get() supplies the form that pressed turns into the delete post.
    r = post(u"Clienti.asp"_qs, pressed(get(u"Clienti.asp"_qs), u"cancella"_qs));
    EXPECT_TRUE(r.text().contains(u"Record cancellato."_qs));
    // After deleting the only record the counter reads 0 of 0 and the kept position is 0.
    EXPECT_EQ(counter(r), std::make_pair(0, 0));
    EXPECT_EQ(site->table(u"Clienti"_qs).rows.size(), 0u);
    EXPECT_EQ(site->session(u"PosRecord_Clienti"_qs).toInt(), 0);
}

TEST_F(TableTemplatePage, SalvaInGridViewIsOfferedOnlyAfterNew) {
    gridView();
    AspResponse r = get(u"Clienti.asp"_qs);
    // In grid view with no new record, Salva is disabled and its title says how to enable it. The
    // record form is not on the page.
    EXPECT_TRUE(r.text().contains(u"class=\"btn-success\" disabled title=\"Passa alla vista form o premi New per modificare\""_qs));
    EXPECT_FALSE(r.text().contains(u"id=\"frmDati\""_qs));
    // After New, Salva is an active button and the empty record form appears above the grid.
    r = action(u"new"_qs);
    EXPECT_TRUE(r.text().contains(u"<button type=\"button\" class=\"btn-success\" onclick=\"inviaAzione('salva')\">Salva</button>"_qs));
    // The new record's form is there to fill, above the grid.
    EXPECT_TRUE(r.text().contains(u"id=\"frmDati\""_qs));
    EXPECT_EQ(inputValue(r, u"Nome"_qs), u""_qs);
}

TEST_F(TableTemplatePage, TableWithoutPrimaryKey) {
    // A table with no key column. The rows are set in the order b, a.
    site->setTable(u"Appunti"_qs, {{u"Testo"_qs, u"Text"_qs}, {u"Valore"_qs, u"Long"_qs}},
                   {{u"b"_qs, 2}, {u"a"_qs, 1}});
    AspResponse r = get(u"Appunti.asp"_qs);
    EXPECT_EQ(counter(r), std::make_pair(1, 2));
    // With no key there is no ORDER BY, so the first record is the first row stored.
    EXPECT_EQ(inputValue(r, u"Testo"_qs), u"b"_qs) << "rows in table order, no ORDER BY";
    // No key field means no read-only field.
    EXPECT_FALSE(r.text().contains(u"readonly"_qs));
    get(u"Appunti.asp"_qs, u"toggleGriglia=1"_qs);
    r = get(u"Appunti.asp"_qs);
    EXPECT_EQ(gridRows(r), 2);
    // Each grid row gets an empty key argument, since there is no key to pass.
    EXPECT_EQ(r.text().count(u"onclick=\"selezionaRiga('')\""_qs), 2);

    // Edited in form view: the row that still holds the shown values, and only that one.
    get(u"Appunti.asp"_qs, u"toggleGriglia=1"_qs);
    // Back in form view, nav=last shows the row "a", 1.
    r = get(u"Appunti.asp"_qs, u"nav=last"_qs);
    ASSERT_EQ(inputValue(r, u"Testo"_qs), u"a"_qs);
    // With no key, the save updates the row that still holds the shown values ("a", 1) and leaves
    // row "b" alone.
    AspResponse saved = post(u"Appunti.asp"_qs, pressed(r, u"salva"_qs, {{u"Valore"_qs, u"10"_qs}}));
    EXPECT_TRUE(saved.text().contains(u"Record salvato correttamente."_qs));
    AspTable t = site->table(u"Appunti"_qs);
    EXPECT_EQ(t.rows[0][1].toInt(), 2);
    EXPECT_EQ(t.rows[1][1].toInt(), 10);
    // The same form again: the row no longer holds the values it was opened with.
    saved = post(u"Appunti.asp"_qs, pressed(r, u"salva"_qs, {{u"Valore"_qs, u"20"_qs}}));
    // Posting the same form again carries the old values ("a", 1). The row now holds 10, so
    // nothing matches, the save is refused and both rows keep their values.
    EXPECT_TRUE(saved.text().contains(u"Errore salvataggio: il record non ha piu&#39; i valori mostrati"_qs)) << saved.text().toStdString();
    t = site->table(u"Appunti"_qs);
    EXPECT_EQ(t.rows[0][1].toInt(), 2);
    EXPECT_EQ(t.rows[1][1].toInt(), 10);
}

TEST_F(TableTemplatePage, KeysWithApostropheAndBackslashAndBinaryFields) {
    // Immagine is declared as Text here, yet the page treats it as binary, as the checks below
    // show. The second key holds an apostrophe, a backslash, a double quote and angle brackets.
    site->setTable(u"Codici"_qs, {{u"Codice"_qs, u"Text"_qs}, {u"Descrizione"_qs, u"Text"_qs}, {u"Immagine"_qs, u"Text"_qs}},
                   {{u"A1"_qs, u"primo"_qs, u"BINARIO"_qs}, {u"O'Re\\x\"<y>"_qs, u"secondo"_qs, u"BINARIO"_qs}});
    get(u"Codici.asp"_qs, u"toggleGriglia=1"_qs);
    AspResponse r = get(u"Codici.asp"_qs);
    // The key as a script string inside the attribute: \ doubled, ' and " escaped, < > as \x3C \x3E.
    EXPECT_TRUE(r.text().contains(u"onclick=\"selezionaRiga('O\\&#39;Re\\\\x\\&quot;\\x3Cy\\x3E')\""_qs)) << r.text().toStdString();
    // Binary values are never read: a placeholder in the grid, no input in the form.
    EXPECT_TRUE(r.text().contains(u"<td title=\"(dati binari)\">(dati binari)</td>"_qs));
    // The stored text "BINARIO" never reaches the page: the grid shows the placeholder.
    EXPECT_FALSE(r.text().contains(u"BINARIO"_qs));

    // What selezionaRiga asks for opens that record in form view.
    r = get(u"Codici.asp"_qs, u"toggleGriglia=1&riga="_qs + pct(u"O'Re\\x\"<y>"_qs));
    // A click with riga answers with a redirect that switches to form view on that record. The
    // test follows it by re-requesting the part after '?'.
    ASSERT_EQ(r.status, 302);
    const QString target = r.redirect;
    ASSERT_TRUE(target.startsWith(u"Codici.asp"_qs));
    // mid(indexOf('?') + 1) keeps only the query. If there were no '?', indexOf returns -1 and the
    // whole target would be sent.
    r = get(u"Codici.asp"_qs, target.mid(target.indexOf(u'?') + 1));
    EXPECT_EQ(counter(r), std::make_pair(2, 2));
    // The key comes back HTML-escaped in the text box, record 2 of 2.
    EXPECT_EQ(inputValue(r, u"Codice"_qs), u"O&#39;Re\\x&quot;&lt;y&gt;"_qs);
    // The binary field gets no input in the form, so inputValue finds none.
    EXPECT_EQ(inputValue(r, u"Immagine"_qs), u"<none>"_qs);
    EXPECT_FALSE(r.text().contains(u"BINARIO"_qs));

    // A save never touches the binary field, even when a value for it is posted.
    AspForm f = pressed(r, u"salva"_qs, {{u"Descrizione"_qs, u"nuova"_qs}});
    // A value for the binary field added by hand is ignored by the save. The stored "BINARIO"
    // stays as it was.
    f.emplace_back(u"fld_Immagine"_qs, u"X"_qs);
    r = post(u"Codici.asp"_qs, f);
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    const AspTable t = site->table(u"Codici"_qs);
    EXPECT_EQ(t.rows[1][1].toString(), u"nuova"_qs);
    EXPECT_EQ(t.rows[1][2].toString(), u"BINARIO"_qs);
}

TEST_F(TableTemplatePage, LongCellsAreCutWithTooltips) {
    // 20 chunks of "abcdefghi" plus one digit, 10 characters each, make 200 characters.
    QString longText;
    for (int i = 0; i < 20; ++i)
        longText += u"abcdefghi%1"_qs.arg(i % 10);   // 200 characters
    site->setTable(u"Clienti"_qs, kClienti, {{1, u"Rossi"_qs, true, 1, longText}});
    gridView();
    const AspResponse r = get(u"Clienti.asp"_qs);
    const QString ellipsis = QString(QChar(0x2026));
    // The tooltip holds the first 120 characters and the cell the first 80, each followed by the
    // single ellipsis character U+2026.
    EXPECT_TRUE(r.text().contains(u"<td title=\""_qs + longText.left(120) + ellipsis + u"\">"_qs + longText.left(80) +
                                  ellipsis + u"</td>"_qs))
        << r.text().toStdString();
}

TEST_F(TableTemplatePage, TableMissingFromTheCatalogue) {
    // The page is written straight into the site root. It includes the template for a table name
    // the catalogue does not know.
    QFile page(site->root() + u"/Fantasma.asp"_qs);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<!--#include file=\"include/Config.inc\"-->\r\n<!--#include file=\"include/Common.inc\"-->\r\n"
               "<% Dim nomeTabella\r\nnomeTabella = \"Fan<tasma>\" %>\r\n"
               "<!--#include file=\"include/Table_Template.inc\"-->\r\n");
    page.close();
    const AspResponse r = get(u"Fantasma.asp"_qs);
    // The page's whole output is the message, with the name HTML-escaped.
    EXPECT_EQ(r.text().trimmed(), u"Tabella non configurata: Fan&lt;tasma&gt;"_qs);
}

// --- The field-configuration page

class CnfTemplatePage : public TableTemplatePage {
protected:
    QString selectionFile() {
        QFile f(site->root() + u"/CampiSelezionati.ini"_qs);
        if (!f.open(QIODevice::ReadOnly))
            return u"<none>"_qs;
        // UTF-16 with its byte-order mark, as the page writes it.
        const QByteArray bytes = f.readAll();
        // The file must start with FF FE. Anything else is returned raw, after a marker, so the
        // failing comparison shows what was written.
        if (!bytes.startsWith("\xFF\xFE"))
            return u"<not UTF-16>"_qs + QString::fromLatin1(bytes);
        // The bytes after the mark are read as char16_t in the host byte order. An odd trailing
        // byte is dropped by the division.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    }
    static QStringList ticked(const AspResponse& r) {
        QStringList out;
        // Captures each checkbox name after "chk_" and the optional " checked". Only names with
        // the second capture set are kept, in page order.
        static const QRegularExpression re(u"<input type=\"checkbox\" name=\"chk_([^\"]*)\" id=\"[^\"]*\" value=\"1\"( checked)?>"_qs);
        auto it = re.globalMatch(r.text());
        while (it.hasNext()) {
            const auto m = it.next();
            if (!m.captured(2).isEmpty())
                out << m.captured(1);
        }
        return out;
    }
    AspResponse save(const QString& azione, const QStringList& fields) {
        // Posts only the action and a "chk_" entry set to "1" for each field given. post() adds
        // the token, and an empty list sends no checkbox at all.
        AspForm f = {{u"azioneCNF"_qs, azione}};
        for (const QString& n : fields)
            f.push_back({u"chk_"_qs + n, u"1"_qs});
        return post(u"ClientiCnf.asp"_qs, f);
    }
};

TEST_F(CnfTemplatePage, RecordsTheChoiceAndTheTablePageFollowsIt) {
    const QStringList all = {u"ID"_qs, u"Nome"_qs, u"Attivo"_qs, u"Eta"_qs, u"Note"_qs};
    AspResponse r = get(u"ClientiCnf.asp"_qs);
    // With no selection file, every field of Clienti is ticked.
    EXPECT_EQ(ticked(r), all);
    EXPECT_FALSE(r.text().contains(u"class=\"msg\""_qs));

    // Saving Nome and Eta writes one line per catalogue field, in column order, with 1 for the
    // chosen fields and 0 for the rest.
    r = save(u"salva"_qs, {u"Nome"_qs, u"Eta"_qs});
    EXPECT_TRUE(r.text().contains(u"<div class=\"msg\">Selezione campi registrata.</div>"_qs));
    EXPECT_EQ(ticked(r), (QStringList{u"Nome"_qs, u"Eta"_qs}));
    // The file holds a [Clienti] section, CRLF line ends and no trailing blank line.
    EXPECT_EQ(selectionFile(), u"[Clienti]\r\nID=0\r\nNome=1\r\nAttivo=0\r\nEta=1\r\nNote=0\r\n"_qs);

    // The table page shows those two only: search list, grid columns.
    gridView();
    r = get(u"Clienti.asp"_qs);
    // Either layout of the header row is accepted, as long as Nome and Eta are the only columns.
    EXPECT_TRUE(r.text().contains(u"<thead><tr>\r\n<th>Nome</th><th>Eta</th>\r\n</tr></thead>"_qs) ||
                r.text().contains(u"<th>Nome</th><th>Eta</th>"_qs));
    EXPECT_FALSE(r.text().contains(u"<th>Attivo</th>"_qs));
    // Fields that are not chosen leave both the grid header and the search list.
    EXPECT_FALSE(r.text().contains(u"<option value=\"Attivo\""_qs));

    // Clearing everything records all "=0", read back as "all shown".
    r = save(u"salva"_qs, {});
    // Every field written as 0 is read back as "show all", so all five boxes come back ticked.
    EXPECT_EQ(selectionFile(), u"[Clienti]\r\nID=0\r\nNome=0\r\nAttivo=0\r\nEta=0\r\nNote=0\r\n"_qs);
    EXPECT_EQ(ticked(r), all);
}

TEST_F(CnfTemplatePage, SaveAndOpenRedirectsAndNothingElseSaves) {
    // A GET carrying the same fields as a save writes no file.
    AspResponse r = get(u"ClientiCnf.asp"_qs, u"azioneCNF=salva&chk_Nome=1"_qs);
    EXPECT_EQ(selectionFile(), u"<none>"_qs) << "a GET saves nothing";
    // An azioneCNF the page does not know writes nothing and shows no message.
    r = save(u"altro"_qs, {u"Nome"_qs});
    EXPECT_EQ(selectionFile(), u"<none>"_qs) << "an unknown action saves nothing";
    EXPECT_FALSE(r.text().contains(u"class=\"msg\""_qs));
    // salvaelancia saves and redirects to the table page instead of showing the message.
    r = save(u"salvaelancia"_qs, {u"Nome"_qs});
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.redirect, u"Clienti.asp"_qs);
    EXPECT_EQ(selectionFile(), u"[Clienti]\r\nID=0\r\nNome=1\r\nAttivo=0\r\nEta=0\r\nNote=0\r\n"_qs);
}

// Posts of the table and field-selection pages without the session's form token (a page of
// another site posting into this one) change nothing and say so.
TEST_F(CnfTemplatePage, PostsWithoutTheFormTokenChangeNothing) {
    // The prefix the refusal message starts with on both pages.
    const QString msg =
        u"<div class=\"msg\">Richiesta non valida o scaduta: nessuna modifica eseguita."_qs;
    // A snapshot of the rows, compared after each refused post.
    const auto rows = site->table(u"Clienti"_qs).rows;
    // Two tokens that are not the session's: an empty one and a fixed 32-character one. Both are
    // given explicitly, so post() does not add the real token.
    for (const QString& token : {QString(), u"0123456789ABCDEF0123456789ABCDEF"_qs}) {
        // A new-record save, an update and a delete all come back refused.
        AspResponse r = action(u"salva"_qs, {},
                               {{u"isNew"_qs, u"1"_qs},
                                {u"fld_ID"_qs, u"9"_qs},
                                {u"fld_Nome"_qs, u"Intruso"_qs},
                                {u"token"_qs, token}});
        EXPECT_TRUE(r.text().contains(msg)) << r.text().toStdString();
        r = action(u"salva"_qs, {}, {{u"fld_Nome"_qs, u"Cambiato"_qs}, {u"token"_qs, token}});
        EXPECT_TRUE(r.text().contains(msg));
        r = action(u"cancella"_qs, {}, {{u"token"_qs, token}});
        EXPECT_TRUE(r.text().contains(msg));
        EXPECT_EQ(site->table(u"Clienti"_qs).rows, rows);
        r = post(u"ClientiCnf.asp"_qs, {{u"azioneCNF"_qs, u"salvaelancia"_qs},
                                        {u"chk_Nome"_qs, u"1"_qs},
                                        {u"token"_qs, token}});
        // The configuration page refuses with a 200 page that carries the message, not the
        // redirect salvaelancia gives on success.
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.text().contains(msg));
        EXPECT_EQ(selectionFile(), u"<none>"_qs);
    }
    // Every form of both pages carries the token.
    const QString hidden = u"<input type=\"hidden\" name=\"token\" value=\""_qs +
                           site->session(u"Token"_qs).toString() + u"\">"_qs;
    // One hidden token field on the configuration page, two on the table page, one for each of its
    // forms.
    EXPECT_EQ(get(u"ClientiCnf.asp"_qs).text().count(hidden), 1);
    EXPECT_EQ(get(u"Clienti.asp"_qs).text().count(hidden), 2);
    // A visitor without the access cookie of the login is sent to the login page.
    site->setCookie(u"ZolventAccesso"_qs, {});
    // With the access cookie cleared, the table page redirects to Login.asp.
    EXPECT_EQ(get(u"Clienti.asp"_qs).redirect, u"Login.asp"_qs);
}

// A table the database cannot read: the page shows a reference, the SQL goes to the log only.
TEST_F(TableTemplatePage, AFailedQueryShowsAReferenceNotTheSql) {
    QFile page(site->root() + u"/Sparita.asp"_qs);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // A page for Numeri, a table not set up in this test, so its query fails.
    page.write("<!--#include file=\"include/Config.inc\"-->\r\n<!--#include "
               "file=\"include/Common.inc\"-->\r\n"
               "<% Dim nomeTabella\r\nnomeTabella = \"Numeri\" %>\r\n"
               "<!--#include file=\"include/Table_Template.inc\"-->\r\n");
    page.close();
    // No stand-in table "Numeri": the query fails as on a database that lost the table.
    const AspResponse r = site->get(u"Sparita.asp"_qs);
    // site->get is called directly, bypassing the helper's ok() expectation. The SQL text must not
    // appear on the page.
    EXPECT_FALSE(r.text().contains(u"SELECT"_qs, Qt::CaseInsensitive)) << r.text().toStdString();
    EXPECT_FALSE(r.text().contains(u"ERRORE NELLA QUERY SQL"_qs));
    EXPECT_TRUE(r.text().contains(u"Riferimento: "_qs))
        << r.text().toStdString() << r.error.toStdString();
    // The SQL and the page path go to the error log under App_Data instead.
    QFile log(site->root() + u"/App_Data/Errori.log"_qs);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    // The log is decoded as UTF-16 after skipping the two-byte mark, in the same way as
    // selectionFile, but the mark is not checked here.
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(u"SELECT"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"/Sparita.asp"_qs));
}

TEST(TemplatesSite, EveryPageCompilesAndEveryScriptParses) {
    const CompileResult c = checkCompiles(siteFolder());
    EXPECT_TRUE(c.ok()) << c.report().toStdString();
    // More than four files must have been checked, so an empty or nearly empty check cannot pass.
    EXPECT_GT(c.filesChecked, 4);
}

// --- The pages in a browser

namespace {

// Runs browser_check.cjs over pages saved in `dir`; the output lists the failures.
ProcessRun runBrowserChecks(const QString& dir, const QStringList& checks, const QString& key) {
    // Only TABLETPL_KEY is set here. The browser script reads the awkward key from it, which
    // avoids quoting it on a command line.
    QProcessEnvironment env;
    env.insert(u"TABLETPL_KEY"_qs, key);
    // Arguments in order: the script, the playwright-core folder, the folder of saved pages, then
    // the names of the checks to run. The five-minute timeout allows for a browser start, and
    // merged channels put all output in one report.
    return runProcess(u"node"_qs, QStringList{QStringLiteral(TABLETPL_BROWSER_SCRIPT), QStringLiteral(TABLETPL_PLAYWRIGHT), dir} + checks,
                      {.timeoutMs = 300000, .mergeChannels = true, .extraEnvironment = env});
}

bool saveBody(const QString& path, const AspResponse& r) {
    QFile f(path);
    // True only when the file opens and every byte of the body is written.
    return f.open(QIODevice::WriteOnly) && f.write(r.body) == r.body.size();
}

} // namespace

TEST_F(TableTemplatePage, ClientScriptsInHeadlessChromium) {
    // Skipped, not failed, when the browser or playwright-core is absent from the machine.
    if (!QFile::exists(u"/usr/bin/chromium"_qs) || !QFile::exists(QStringLiteral(TABLETPL_PLAYWRIGHT) + u"/package.json"_qs))
        GTEST_SKIP() << "chromium or playwright-core missing: run 'make deps' (deps/apt/tabletpl.txt, deps/npm/tabletpl)";
    // A key with an apostrophe, a backslash, a double quote and angle brackets. It is stored in
    // Codici and passed to the script to check the row click.
    const QString key = u"O'Re\\x\"<y>"_qs;
    site->setTable(u"Clienti"_qs, kClienti,
                   {{1, u"Rossi"_qs, true, 40, u"nota"_qs}, {2, u"Romano"_qs, false, 33, QVariant()},
                    {3, u"Verdi"_qs, true, QVariant(), QVariant()}});
    site->setTable(u"Codici"_qs, {{u"Codice"_qs, u"Text"_qs}, {u"Descrizione"_qs, u"Text"_qs}, {u"Immagine"_qs, u"Text"_qs}},
                   {{u"A1"_qs, u"primo"_qs, QVariant()}, {key, u"secondo"_qs, QVariant()}});
    QTemporaryDir pages;
    QStringList checks;
    // The configuration page is always saved and checked, whatever happens to the table pages.
    const AspResponse cnf = get(u"ClientiCnf.asp"_qs);
    ASSERT_TRUE(saveBody(pages.filePath(u"cnf.html"_qs), cnf));
    checks << u"cnf"_qs;
    const AspResponse form = get(u"Clienti.asp"_qs, u"campoRicerca=Nome&valoreRicerca=ro"_qs);
    // The search "ro" on Nome finds Rossi and Romano, 2 records. Any other count means the table
    // page did not render as expected, and the other pages are not worth checking.
    if (counter(form).second == 2) {
        ASSERT_TRUE(saveBody(pages.filePath(u"form.html"_qs), form));
        get(u"Clienti.asp"_qs, u"toggleGriglia=1"_qs);
        // One row per page with the same search gives 2 pages, so the pager and row buttons are on
        // the saved grid.
        const AspResponse grid = get(u"Clienti.asp"_qs, u"righe=1&page=1&campoRicerca=Nome&valoreRicerca=ro"_qs);
        ASSERT_TRUE(saveBody(pages.filePath(u"grid.html"_qs), grid));
        // The grid of Codici carries the awkward key in a row click.
        const AspResponse codici = get(u"Codici.asp"_qs, u"righe=10"_qs);
        ASSERT_TRUE(saveBody(pages.filePath(u"codici.html"_qs), codici));
        checks << u"form"_qs << u"toggle"_qs << u"righe"_qs << u"riga"_qs;
        auto rows = ordini();
        // The first order's city becomes Greek text with a euro sign, for the "accenti" check.
        rows[0][4] = u"Ελληνικά €"_qs;
        site->setTable(u"Ordini"_qs, kOrdini, rows);
        // Saved while the grid view from the earlier toggle is still on. The toggle after it
        // returns to form view for the single order.
        ASSERT_TRUE(saveBody(pages.filePath(u"ordini.html"_qs), get(u"Ordini.asp"_qs)));
        get(u"Ordini.asp"_qs, u"toggleGriglia=1"_qs);
        ASSERT_TRUE(saveBody(pages.filePath(u"ordine.html"_qs), get(u"Ordini.asp"_qs, u"nav=first"_qs)));
        checks << u"accenti"_qs;
    } else {
        // Only the configuration page is checked in this case, and the test is still marked
        // failed.
        ADD_FAILURE() << "the table page did not render its records; only the configuration page is checked";
    }
    const ProcessRun node = runBrowserChecks(pages.path(), checks, key);
    // A non-zero exit from the script fails the test, and its merged output is shown.
    EXPECT_EQ(node.exitCode, 0) << node.report();
}

TEST_F(TableTemplatePage, AFailedSaveIsReportedAndKeepsWhatWasTyped) {
    // An empty table, then New, which leaves the edit mark set.
    site->setTable(u"Clienti"_qs, kClienti, {});
    AspResponse r = action(u"new"_qs);
    // An update with no record shown: nothing to update.
    r = action(u"salva"_qs, {}, {{u"isNew"_qs, u"0"_qs}, {u"fld_Nome"_qs, u"<Nuovo>"_qs}, {u"fld_Eta"_qs, u"5"_qs}});
    // The salva post carries isNew=0 with no record shown, so the update has nothing to update and
    // is reported as a failed save.
    EXPECT_TRUE(r.text().contains(u"<div class=\"msg\">Errore salvataggio: "_qs)) << r.text().toStdString();
    EXPECT_FALSE(r.text().contains(u"Record salvato correttamente."_qs));
    EXPECT_TRUE(r.text().contains(u"(modifica)"_qs));
    // ModoEdit stays "1" and "(modifica)" stays on the page, because only a successful save clears
    // them.
    EXPECT_EQ(site->session(u"ModoEdit"_qs).toString(), u"1"_qs);
    // The typed name is shown again, HTML-escaped, and no row is written.
    EXPECT_EQ(inputValue(r, u"Nome"_qs), u"&lt;Nuovo&gt;"_qs);
    EXPECT_EQ(inputValue(r, u"Eta"_qs), u"5"_qs);
    EXPECT_EQ(site->table(u"Clienti"_qs).rows.size(), 0u);
}

TEST_F(TableTemplatePage, ARowClickOpensThatRecordEvenWhenOtherKeysContainIt) {
    // The key A1 is part of both other keys, XA1 and A10, so the click has to match the whole key
    // exactly.
    site->setTable(u"Codici"_qs, {{u"Codice"_qs, u"Text"_qs}, {u"Descrizione"_qs, u"Text"_qs}, {u"Immagine"_qs, u"Text"_qs}},
                   {{u"XA1"_qs, u"x"_qs, QVariant()}, {u"A10"_qs, u"dieci"_qs, QVariant()}, {u"A1"_qs, u"uno"_qs, QVariant()}});
    for (const auto& [key, description] : {std::pair{u"A1"_qs, u"uno"_qs}, std::pair{u"A10"_qs, u"dieci"_qs}}) {
        // Each pass starts from the last record, A1. For the A10 case the kept position therefore
        // points at a different record from the one clicked.
        AspResponse r = get(u"Codici.asp"_qs, u"nav=last"_qs);   // the stored position is the last record
        ASSERT_EQ(counter(r), std::make_pair(3, 3));
        get(u"Codici.asp"_qs, u"toggleGriglia=1"_qs);
        // The second toggle comes with riga, returns to form view and redirects to the clicked
        // record.
        r = get(u"Codici.asp"_qs, u"toggleGriglia=1&riga="_qs + key);
        ASSERT_EQ(r.status, 302);
        r = get(u"Codici.asp"_qs, r.redirect.mid(r.redirect.indexOf(u'?') + 1));
        // The key and its description must both belong to the row clicked.
        EXPECT_EQ(inputValue(r, u"Codice"_qs), key);
        EXPECT_EQ(inputValue(r, u"Descrizione"_qs), description);
    }
}

TEST_F(TableTemplatePage, NamesWithQuotesBracketsAndMarkupAreEscapedWhereverTheyLand) {
    // A table name with an apostrophe and an ampersand. Its columns have parentheses, double
    // quotes and angle brackets, and one row holds markup as data.
    const QString table = u"L'ordine & co"_qs;
    site->setTable(table,
                   {{u"Cod"_qs, u"Long"_qs}, {u"Prezzo (euro)"_qs, u"Long"_qs}, {u"Nome \"breve\""_qs, u"Text"_qs},
                    {u"a<b>"_qs, u"Text"_qs}},
                   {{1, 3, u"uno"_qs, u"<i>x</i>"_qs}, {2, 5, u"due"_qs, QVariant()}});
    const QString page = table + u".asp"_qs;
    AspResponse r = get(page);
    EXPECT_EQ(counter(r), std::make_pair(1, 2));
    const QString t = r.text();
    // Each name is escaped for the place it lands. The title and form name use HTML entities, the
    // form action and the script variable use percent-encoding.
    EXPECT_TRUE(t.contains(u"<title>Gestione L&#39;ordine &amp; co - Prova.mdb</title>"_qs));
    EXPECT_TRUE(t.contains(u"name=\"frmL&#39;ordine &amp; co\" id=\"frmMain\" method=\"post\" action=\"L%27ordine%20%26%20co.asp\""_qs));
    EXPECT_TRUE(t.contains(u"<label for=\"fld_Nome &quot;breve&quot;\">Nome &quot;breve&quot;</label>"_qs));
    // The markup stored in the row appears only as escaped text in the input value.
    EXPECT_TRUE(t.contains(u"id=\"fld_a&lt;b&gt;\" form=\"frmMain\" value=\"&lt;i&gt;x&lt;/i&gt;\""_qs));
    EXPECT_TRUE(t.contains(u"var paginaTabella = 'L%27ordine%20%26%20co.asp';"_qs));
    EXPECT_TRUE(t.contains(u"location.href='L%27ordine%20%26%20coCNF.asp'"_qs));

    // Search on the bracketed field, and a save through the escaped input names.
    r = get(page, u"campoRicerca="_qs + pct(u"prezzo (EURO)"_qs) + u"&valoreRicerca=5"_qs);
    // The field name is matched whatever its case, "prezzo (EURO)" against "Prezzo (euro)", and
    // the value 5 finds only record 2.
    EXPECT_EQ(counter(r), std::make_pair(1, 1));
    // inputValue needs the escaped name, the form the id attribute takes on the page.
    EXPECT_EQ(inputValue(r, u"Nome &quot;breve&quot;"_qs), u"due"_qs);
    // pressed takes the raw field names. The save writes markup and quotes as plain text, and only
    // record 2 changes.
    r = post(page, pressed(r, u"salva"_qs, {{u"Prezzo (euro)"_qs, u"6"_qs}, {u"Nome \"breve\""_qs, u"<b>"_qs}, {u"a<b>"_qs, u"y"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    const AspTable saved = site->table(table);
    EXPECT_EQ(saved.rows[1][1].toInt(), 6);
    EXPECT_EQ(saved.rows[1][2].toString(), u"<b>"_qs);
    EXPECT_EQ(saved.rows[1][3].toString(), u"y"_qs);

    // The grid: header cells and values as text.
    get(page, u"toggleGriglia=1"_qs);
    r = get(page);
    // Header cells are HTML-escaped in column order. Cod is not listed in the expected run of
    // cells.
    EXPECT_TRUE(r.text().contains(u"<th>Prezzo (euro)</th><th>Nome &quot;breve&quot;</th><th>a&lt;b&gt;</th>"_qs));
    // The markup value is escaped both in the tooltip and in the cell.
    EXPECT_TRUE(r.text().contains(u"<td title=\"&lt;i&gt;x&lt;/i&gt;\">&lt;i&gt;x&lt;/i&gt;</td>"_qs));
    EXPECT_TRUE(r.text().contains(u"onclick=\"selezionaRiga('1')\""_qs));

    // The configuration page of the same table.
    r = get(table + u"Cnf.asp"_qs);
    // Checkbox names and ids on the configuration page carry the escaped field name.
    EXPECT_TRUE(r.text().contains(u"<input type=\"checkbox\" name=\"chk_Nome &quot;breve&quot;\" id=\"chk_Nome &quot;breve&quot;\" value=\"1\" checked>"_qs));
    EXPECT_TRUE(r.text().contains(u"action=\"L%27ordine%20%26%20coCNF.asp\""_qs));
    // The checkbox is posted under its raw name "chk_a<b>". After the save it is the one field
    // ticked.
    r = post(table + u"Cnf.asp"_qs, {{u"azioneCNF"_qs, u"salva"_qs}, {u"chk_a<b>"_qs, u"1"_qs}});
    EXPECT_TRUE(r.text().contains(u"Selezione campi registrata."_qs));
    EXPECT_TRUE(r.text().contains(u"name=\"chk_a&lt;b&gt;\" id=\"chk_a&lt;b&gt;\" value=\"1\" checked>"_qs));
}

// --- Saving and deleting act on the record the user saw, and only on it


TEST_F(TableTemplatePage, SaveAndDeleteActOnTheShownRecordOnly) {
    // 40 rows: Nome "Cliente i" and Eta 20+i, so record 5 has Eta 25 and record 9 is "Cliente 9".
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back({i, u"Cliente %1"_qs.arg(i), true, 20 + i, QVariant()});
    // `rows` keeps the expected content of the table and is updated after each save or delete the
    // test expects to succeed.
    site->setTable(u"Clienti"_qs, kClienti, rows);

    // (a) A search typed but not sent: the save still goes to the record shown.
    AspResponse shown = get(u"Clienti.asp"_qs);
    ASSERT_EQ(inputValue(shown, u"Nome"_qs), u"Cliente 1"_qs);
    // The fifth argument to pressed fills the search boxes, typed but not sent. The save still
    // goes to record 1 only.
    AspResponse r = post(u"Clienti.asp"_qs, pressed(shown, u"salva"_qs, {{u"Nome"_qs, u"Primo"_qs}},
                                                   {{u"campoRicerca"_qs, u"Nome"_qs}, {u"valoreRicerca"_qs, u"Cliente 3"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    rows[0][1] = u"Primo"_qs;
    // -1: every row, the saved one included, must match the expected rows.
    expectOthersUnchanged(site->table(u"Clienti"_qs), rows, -1);

    // (b) Two tabs: the first shows record 5, the second moves on to record 9 and saves it.
    site->setTable(u"Clienti"_qs, kClienti, rows);
    get(u"Clienti.asp"_qs, u"nav=first"_qs);
    // nav=first then four nexts put the session on record 5, the page kept as tab1.
    for (int i = 0; i < 4; ++i)
        get(u"Clienti.asp"_qs, u"nav=next"_qs);
    const AspResponse tab1 = get(u"Clienti.asp"_qs);
    ASSERT_EQ(inputValue(tab1, u"Nome"_qs), u"Cliente 5"_qs);
    // Four more nexts move the session to record 9, kept as tab2. The session position now points
    // at record 9.
    for (int i = 0; i < 4; ++i)
        get(u"Clienti.asp"_qs, u"nav=next"_qs);
    const AspResponse tab2 = get(u"Clienti.asp"_qs);
    ASSERT_EQ(inputValue(tab2, u"Nome"_qs), u"Cliente 9"_qs);
    // tab1's post goes to record 5, the record its form shows, not to record 9 held in the
    // session.
    r = post(u"Clienti.asp"_qs, pressed(tab1, u"salva"_qs, {{u"Eta"_qs, u"55"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    rows[4][3] = 55;
    expectOthersUnchanged(site->table(u"Clienti"_qs), rows, -1);
    // The second tab saves record 9, then the first tab (opened before) saves record 5 again: that
    // record changed since the first tab opened it, so the save is refused and nothing is written.
    r = post(u"Clienti.asp"_qs, pressed(tab2, u"salva"_qs, {{u"Nome"_qs, u"Nono"_qs}}));
    // tab2 saves record 9 with no conflict, because nothing changed it since tab2 was opened.
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    rows[8][1] = u"Nono"_qs;
    // tab1 still carries record 5 as it was when opened, with Eta 25. The table now holds 55, so
    // the save is refused.
    r = post(u"Clienti.asp"_qs, pressed(tab1, u"salva"_qs, {{u"Nome"_qs, u"Quinto"_qs}}));
    EXPECT_TRUE(r.text().contains(u"<div class=\"msg\">Errore salvataggio: il record e&#39; stato modificato da un altro utente"_qs))
        << r.text().toStdString();
    // The refused name stays in the form for the visitor to see, and the table keeps every row as
    // expected.
    EXPECT_EQ(inputValue(r, u"Nome"_qs), u"Quinto"_qs) << "what was typed stays in the form";
    expectOthersUnchanged(site->table(u"Clienti"_qs), rows, -1);
    // A record deleted meanwhile cannot be saved or deleted either.
    const AspResponse stale = get(u"Clienti.asp"_qs, u"nav=last"_qs);
    // The stale page shows record 40, which is deleted through it here.
    r = post(u"Clienti.asp"_qs, pressed(stale, u"cancella"_qs));
    EXPECT_TRUE(r.text().contains(u"Record cancellato."_qs));
    rows.pop_back();
    r = post(u"Clienti.asp"_qs, pressed(stale, u"salva"_qs, {{u"Nome"_qs, u"Ultimo"_qs}}));
    // A save or delete posted from the same page afterwards finds no record 40 and says so.
    // Nothing else changes.
    EXPECT_TRUE(r.text().contains(u"Errore salvataggio: il record non esiste piu&#39;"_qs));
    r = post(u"Clienti.asp"_qs, pressed(stale, u"cancella"_qs));
    EXPECT_TRUE(r.text().contains(u"Errore cancellazione: il record non esiste piu&#39;"_qs));
    expectOthersUnchanged(site->table(u"Clienti"_qs), rows, -1);

    // (c) A record viewed, then the grid on page 4, then Cancella: nothing shown, nothing deleted.
    get(u"Clienti.asp"_qs, u"nav=first"_qs);
    // Record 1 was viewed in form view. In grid view page 4 is then shown, so no record is in the
    // form.
    gridView();
    r = get(u"Clienti.asp"_qs, u"page=4"_qs);
    ASSERT_EQ(pagerNumbers(r).contains(4), true);
    // In this state the Cancella button is disabled on the page.
    EXPECT_TRUE(r.text().contains(u"<button type=\"button\" class=\"btn-danger\" disabled"_qs));
    // The button is disabled; a post made by hand (confirmed) deletes nothing either.
    AspForm f = pressed(r, u"cancella"_qs);
    // The post that pressed builds from that page is refused, and no row is deleted.
    r = post(u"Clienti.asp"_qs, f);
    EXPECT_TRUE(r.text().contains(u"Errore cancellazione: nessun record mostrato nel modulo. Nessun record cancellato."_qs))
        << r.text().toStdString();
    expectOthersUnchanged(site->table(u"Clienti"_qs), rows, -1);
    // Without the confirmation the shown record is not deleted either.
    r = get(u"Clienti.asp"_qs, u"toggleGriglia=1"_qs);
    // Back in form view a record is shown again. The form is then posted with its conferma field
    // emptied.
    r = get(u"Clienti.asp"_qs);
    f = pressed(r, u"cancella"_qs);
    // Every "conferma" entry is cleared by reference, which leaves the rest of the form as pressed
    // built it.
    for (auto& [k, v] : f)
        if (k == u"conferma"_qs)
            v.clear();
    // A delete without confirmation is refused, and no row goes.
    r = post(u"Clienti.asp"_qs, f);
    EXPECT_TRUE(r.text().contains(u"Errore cancellazione: cancellazione non confermata."_qs));
    expectOthersUnchanged(site->table(u"Clienti"_qs), rows, -1);
}

TEST_F(TableTemplatePage, CompositeKeysOpenAndSaveExactlyTheRecordClicked) {
    // OrderID and ProductID form the key. Three rows share OrderID 10248, so one key column alone
    // cannot pick a row.
    const std::vector<AspColumn> cols = {{u"OrderID"_qs, u"Long"_qs}, {u"ProductID"_qs, u"Long"_qs},
                                         {u"UnitPrice"_qs, u"Currency"_qs}, {u"Quantity"_qs, u"Integer"_qs}};
    std::vector<std::vector<QVariant>> rows = {
        {10248, 11, 14.0, 12}, {10248, 42, 9.8, 10}, {10248, 72, 34.8, 5}, {10249, 14, 18.6, 9}};
    // The table name has a space, and so does the page name built from it.
    site->setTable(u"Order Details"_qs, cols, rows);
    const QString page = u"Order Details.asp"_qs;
    get(page, u"toggleGriglia=1"_qs);
    AspResponse r = get(page);
    // Every row click carries the whole key.
    EXPECT_TRUE(r.text().contains(u"onclick=\"selezionaRiga('10248|42')\""_qs)) << r.text().toStdString();
    // The row click passes both key values joined by '|', here "10248|42".
    r = get(page, u"toggleGriglia=1&riga="_qs + pct(u"10248|42"_qs));
    ASSERT_EQ(r.status, 302);
    // section('?', 1) keeps only the query of the redirect.
    r = get(page, r.redirect.section(u'?', 1));
    EXPECT_EQ(inputValue(r, u"OrderID"_qs), u"10248"_qs);
    EXPECT_EQ(inputValue(r, u"ProductID"_qs), u"42"_qs);
    // Both key fields are read-only.
    EXPECT_EQ(r.text().count(u"readonly style=\"background:#eee\""_qs), 2) << "both key fields read-only";
    // "9,9" is read with a decimal comma and stored as 9.9. Only row 1 changes.
    r = post(page, pressed(r, u"salva"_qs, {{u"Quantity"_qs, u"11"_qs}, {u"UnitPrice"_qs, u"9,9"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    EXPECT_EQ(inputValue(r, u"ProductID"_qs), u"42"_qs) << "the saved line stays shown";
    EXPECT_EQ(inputValue(r, u"Quantity"_qs), u"11"_qs);
    // Expected: row 1 (the 10248/42 line) now has UnitPrice 9.9 and Quantity 11.
    rows[1][2] = 9.9;
    rows[1][3] = 11;
    expectOthersUnchanged(site->table(u"Order Details"_qs), rows, -1);
}

TEST_F(TableTemplatePage, AccentedTextSurvivesDisplaySearchSaveAndTheFieldChoice) {
    // The four orders from ordini(), with accented cities and the Città column.
    site->setTable(u"Ordini"_qs, kOrdini, ordini());
    get(u"Ordini.asp"_qs, u"toggleGriglia=1"_qs);
    AspResponse r = get(u"Ordini.asp"_qs);
    // The page declares UTF-8, so the browser decodes it the same way it was written.
    EXPECT_EQ(r.headers[u"Content-Type"_qs], u"text/html; charset=utf-8"_qs);
    for (const QString& s : {u"Münster"_qs, u"Luleå"_qs, u"México D.F."_qs, u"<th>Città</th>"_qs})
        EXPECT_TRUE(r.text().contains(s)) << s.toStdString();
    // A search as the browser sends it (UTF-8, percent-encoded).
    r = get(u"Ordini.asp"_qs, u"campoRicerca="_qs + pct(u"Città"_qs) + u"&valoreRicerca="_qs + pct(u"Luleå"_qs));
    // The UTF-8, percent-encoded search on Città finds the one order in Luleå.
    EXPECT_EQ(counter(r).second, 1);
    // Save through the form, read back from the table.
    get(u"Ordini.asp"_qs, u"toggleGriglia=1"_qs);
    // Back in form view on the first order, the one whose Città is saved.
    r = get(u"Ordini.asp"_qs, u"nav=first"_qs);
    const QString written = u"Città Ελληνικά 5 €"_qs;
    // Greek letters and a euro sign go through the form and are read back unchanged from the
    // table.
    r = post(u"Ordini.asp"_qs, pressed(r, u"salva"_qs, {{u"Città"_qs, written}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    EXPECT_EQ(site->table(u"Ordini"_qs).rows[0][4].toString(), written);
    EXPECT_EQ(inputValue(r, u"Città"_qs), written);
    // The field choice keeps the accented field name.
    r = post(u"OrdiniCNF.asp"_qs, {{u"azioneCNF"_qs, u"salva"_qs}, {u"chk_Città"_qs, u"1"_qs}, {u"chk_OrderID"_qs, u"1"_qs}});
    // The accented field name is kept through the configuration post.
    EXPECT_TRUE(r.text().contains(u"Selezione campi registrata."_qs)) << r.error.toStdString();
    EXPECT_TRUE(r.text().contains(u"name=\"chk_Città\" id=\"chk_Città\" value=\"1\" checked"_qs)) << r.text().toStdString();
    r = get(u"Ordini.asp"_qs);
    EXPECT_TRUE(r.text().contains(u"<label for=\"fld_Città\">Città</label>"_qs));
    // EmployeeID was not chosen, so the form has no field for it.
    EXPECT_EQ(inputValue(r, u"EmployeeID"_qs), u"<none>"_qs) << "not chosen";
}

TEST_F(TableTemplatePage, DatesAndDecimalsAreItalianWhateverTheServerLocale) {
    // The runner's engine works in the en-US locale: 04/07/1996 would be 7 April there.
    site->setTable(u"Ordini"_qs, kOrdini, ordini());
    // The first order's date is 4 July 1996, shown day first. Its freight 32.38 is shown with a
    // decimal comma.
    AspResponse r = get(u"Ordini.asp"_qs);
    EXPECT_EQ(inputValue(r, u"OrderDate"_qs), u"04/07/1996"_qs);
    EXPECT_EQ(inputValue(r, u"Freight"_qs), u"32,38"_qs);
    // Saved as "05/07/1996", day first, and "1.032,5", with a dot for thousands and a comma for
    // decimals, giving 5 July 1996 and 1032.5.
    r = post(u"Ordini.asp"_qs, pressed(r, u"salva"_qs, {{u"OrderDate"_qs, u"05/07/1996"_qs}, {u"Freight"_qs, u"1.032,5"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs)) << r.text().toStdString();
    AspTable t = site->table(u"Ordini"_qs);
    EXPECT_EQ(t.rows[0][2].toDateTime().date(), QDate(1996, 7, 5));
    EXPECT_DOUBLE_EQ(t.rows[0][3].toDouble(), 1032.5);
    // A search on a date finds that day.
    r = get(u"Ordini.asp"_qs, u"campoRicerca=OrderDate&valoreRicerca="_qs + pct(u"08/07/1996"_qs));
    // Two orders are dated 8 July 1996, and the date search finds both.
    EXPECT_EQ(counter(r).second, 2);
    // What does not parse is refused, the field named, the typed text kept, nothing written.
    struct Case {
        const char16_t* field;
        const char16_t* typed;
    };
    // Each value that does not parse: words or a decimal in a Long, 31 February, an ISO date, two
    // decimal points, and trailing letters.
    for (const Case& c : {Case{u"EmployeeID", u"cinque"}, Case{u"EmployeeID", u"5,5"}, Case{u"OrderDate", u"31/02/1996"},
                          Case{u"OrderDate", u"1996-07-04"}, Case{u"Freight", u"32.38.1"}, Case{u"Freight", u"12abc"}}) {
        const QString field = QString::fromUtf16(c.field), typed = QString::fromUtf16(c.typed);
        r = get(u"Ordini.asp"_qs, u"nav=first"_qs);
        const AspTable before = site->table(u"Ordini"_qs);
        // Città is changed in the same post. The check below shows that even that field is not
        // written when another field is refused.
        r = post(u"Ordini.asp"_qs, pressed(r, u"salva"_qs, {{field, typed}, {u"Città"_qs, u"cambiata"_qs}}));
        // The message names the refused field, and the refused text stays in its box.
        EXPECT_TRUE(r.text().contains(u"<div class=\"msg\">Valore non valido nel campo "_qs + field + u"</div>"_qs))
            << field.toStdString() << " = " << typed.toStdString();
        // The refused field's box still holds the text as typed.
        EXPECT_EQ(inputValue(r, field), typed);
        const AspTable after = site->table(u"Ordini"_qs);
        for (std::size_t i = 0; i < before.rows.size(); ++i)
            for (std::size_t k = 0; k < before.rows[i].size(); ++k)
                EXPECT_EQ(after.rows[i][k], before.rows[i][k]) << field.toStdString();
    }
}

TEST_F(TableTemplatePage, SearchWildcardsMatchThemselves) {
    // Each Nome holds one of the characters %, _, [ or ], except "abc" and "axb", which contain
    // none of them.
    site->setTable(u"Clienti"_qs, kClienti,
                   {{1, u"sconto 100%"_qs, true, 1, QVariant()}, {2, u"a_b"_qs, true, 1, QVariant()},
                    {3, u"[x]"_qs, true, 1, QVariant()}, {4, u"abc"_qs, true, 1, QVariant()},
                    {5, u"axb"_qs, true, 1, QVariant()}});
    gridView();
    // Each value must match only the names that contain it literally: "%", "0%", "_", "a_b", "["
    // and "[x]" each find exactly 1 row.
    for (const auto& [value, count] : {std::pair{u"%"_qs, 1}, std::pair{u"_"_qs, 1}, std::pair{u"["_qs, 1},
                                       std::pair{u"[x]"_qs, 1}, std::pair{u"a_b"_qs, 1}, std::pair{u"0%"_qs, 1}}) {
        const AspResponse r = get(u"Clienti.asp"_qs, u"campoRicerca=Nome&valoreRicerca="_qs + pct(value));
        EXPECT_EQ(counter(r).second, count) << value.toStdString();
    }
}

// --- A site generated from the Northwind fixture by the real executable, its table pages run
// on the fixture's own rows (read by our Access reader into the runner's database)

namespace {

// The fixture folder comes from a compile definition.
QString northwindFile() { return QStringLiteral(ZOLVENT_FIXTURES_DIR) + u"/northwind.mdb"_qs; }

// Runs the project executable with the given arguments and expects exit code 0. It returns the
// merged output, which "project add" uses for the new id.
QString runZolvent(const QStringList& args) {
    const ProcessRun r = runProcess(QStringLiteral(ZOLVENT_EXE), args, {.timeoutMs = 300000, .mergeChannels = true});
    EXPECT_EQ(r.exitCode, 0) << r.report();
    return r.text();
}

// Generated once; empty when the fixture is missing.
QString northwindSite() {
    // Static like siteFolder(): the site is generated once for all fixture tests and stays on disk
    // until exit.
    static QTemporaryDir dir;
    static const QString folder = [] {
        // An empty path tells NorthwindPages to skip.
        if (!QFile::exists(northwindFile()))
            return QString();
        const QString home = dir.filePath(u"home"_qs), dest = dir.filePath(u"Northwind"_qs);
        runZolvent({u"--home"_qs, home, u"init"_qs});
        // "project add" prints the new project's id. Trimmed, it is passed to import, select and
        // generate in that order.
        const QString id = runZolvent({u"--home"_qs, home, u"project"_qs, u"add"_qs, u"--name"_qs, u"Northwind"_qs,
                                       u"--source"_qs, northwindFile(), u"--dest"_qs, dest, u"--author"_qs, u"Prova"_qs})
                               .trimmed();
        // The later steps use the id in this order: import, then select every table, then generate
        // the pages.
        runZolvent({u"--home"_qs, home, u"--yes"_qs, u"import"_qs, id});
        runZolvent({u"--home"_qs, home, u"select"_qs, id, u"--all"_qs});
        runZolvent({u"--home"_qs, home, u"--quiet"_qs, u"generate"_qs, id, u"--no-aruba"_qs});
        // A page written into the generated site that starts a user session for "admin". SetUp
        // requests it first, as in the other fixture.
        QFile entra(dest + u"/Entra.asp"_qs);
        if (entra.open(QIODevice::WriteOnly))
            entra.write("<!--#include file=\"include/Config.inc\"-->\r\n<!--#include "
                        "file=\"include/Common.inc\"-->\r\n"
                        "<%\r\nCall AvviaSessioneUtente(\"admin\")\r\n%>\r\nok\r\n");
        return dest;
    }();
    return folder;
}

using Rows = std::vector<std::vector<QVariant>>;

// Rows that differ between two reads of one table (same order), as "row index".
std::vector<std::size_t> changedRows(const Rows& before, const Rows& after) {
    // Returns the index of each row that differs between two reads taken with the same ORDER BY.
    std::vector<std::size_t> out;
    // Different sizes are reported but not fatal. Only the rows both reads have are compared.
    EXPECT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i])
            out.push_back(i);
    return out;
}

class NorthwindPages : public ::testing::Test {
protected:
    // The tests are skipped when northwindSite() found no fixture file.
    void SetUp() override {
        if (northwindSite().isEmpty())
            GTEST_SKIP() << "fixture " << northwindFile().toStdString() << " not found";
        // Each test builds a fresh site on the shared generated folder.
        site = std::make_unique<AspSite>(northwindSite());
        // The tables the pages' lists read their names from, too (Employees, Shippers, Products).
        site->loadAccess(northwindFile(), {u"Customers"_qs, u"Orders"_qs, u"Order Details"_qs, u"Employees"_qs,
                                           u"Shippers"_qs, u"Products"_qs});
        // The first request opens the session as "admin". Every later page needs it.
        ASSERT_TRUE(site->get(u"Entra.asp"_qs).ok());
    }
    // Like the other fixture's get, but any page showing the SQL error text also fails.
    AspResponse get(const QString& page, const QString& query = {}) {
        AspResponse r = site->get(page, query);
        EXPECT_TRUE(r.ok()) << page.toStdString() << "?" << query.toStdString() << ": " << r.error.toStdString();
        EXPECT_FALSE(r.text().contains(u"ERRORE NELLA QUERY SQL"_qs)) << r.text().toStdString();
        return r;
    }
    // Unlike the other fixture's post, no token is added. The forms built by pressed from a
    // fetched page already carry its hidden token.
    AspResponse post(const QString& page, const AspForm& form) {
        AspResponse r = site->post(page, form);
        EXPECT_TRUE(r.ok()) << page.toStdString() << " POST: " << r.error.toStdString();
        return r;
    }
    // The form view of the record whose row the user clicks in the grid.
    AspResponse openRow(const QString& page, const QString& key) {
        if (site->session(u"VistaGriglia"_qs).toString() != u"1"_qs)
            get(page, u"toggleGriglia=1"_qs);
        const AspResponse r = get(page, u"toggleGriglia=1&riga="_qs + pct(key));
        EXPECT_EQ(r.status, 302);
        return get(page, r.redirect.section(u'?', 1));
    }
    // Runs SQL straight on the site's database, for reading tables before and after a page acts on
    // them.
    Rows rows(const QString& sql) { return site->query(sql); }

    std::unique_ptr<AspSite> site;
};

// Ordered by the key, so row indexes stay the same between two reads and changedRows can compare
// them.
const QString kCustomers = u"SELECT * FROM Customers ORDER BY CustomerID"_qs;

} // namespace

TEST_F(NorthwindPages, CompositeKeyRowClickOpensAndSavesExactlyThatLine) {
    // Ordered by both key columns, so row positions are stable between the two reads.
    const QString sql = u"SELECT * FROM [Order Details] ORDER BY OrderID, ProductID"_qs;
    const Rows before = rows(sql);
    get(u"Order Details.asp"_qs, u"toggleGriglia=1"_qs);
    // The grid's row click carries both key values.
    EXPECT_TRUE(get(u"Order Details.asp"_qs).text().contains(u"onclick=\"selezionaRiga('10248|42')\""_qs));
    AspResponse r = openRow(u"Order Details.asp"_qs, u"10248|42"_qs);
    EXPECT_EQ(inputValue(r, u"OrderID"_qs), u"10248"_qs);
    EXPECT_EQ(inputValue(r, u"ProductID"_qs), u"42"_qs);
    // The product is a list of names; the order (one of 830) a box with its name beside it.
    EXPECT_TRUE(r.text().contains(u"<option value=\"42\" selected>Singaporean Hokkien Fried Mee</option>"_qs));
    // OrderID is a text box, with the order's number and customer name written in a span beside
    // it.
    EXPECT_TRUE(r.text().contains(u"id=\"testo_OrderID\">10248 - Vins et alcools Chevalier</span>"_qs));
    EXPECT_EQ(inputValue(r, u"Quantity"_qs), u"10"_qs);
    // The fixture's 9.8 is shown with a decimal comma.
    EXPECT_EQ(inputValue(r, u"UnitPrice"_qs), u"9,8"_qs);
    // Only Quantity changes, and the saved line stays shown in the form.
    r = post(u"Order Details.asp"_qs, pressed(r, u"salva"_qs, {{u"Quantity"_qs, u"11"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    EXPECT_EQ(inputValue(r, u"ProductID"_qs), u"42"_qs);
    const Rows after = rows(sql);
    const auto changed = changedRows(before, after);
    // Exactly one line of Order Details changed: 10248/42, with Quantity (column 3) now 11.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(after[changed[0]][0].toInt(), 10248);
    EXPECT_EQ(after[changed[0]][1].toInt(), 42);
    EXPECT_EQ(after[changed[0]][3].toInt(), 11);
}

TEST_F(NorthwindPages, TheThreeWrongRecordScenariosLeaveEveryOtherRecordUntouched) {
    // A snapshot of Customers in key order, for checking which rows each step changes.
    const Rows start = rows(kCustomers);
    // (a) A search typed but not sent, then Salva: the record shown is saved, no other.
    AspResponse shown = get(u"Customers.asp"_qs, u"nav=first"_qs);
    // The first customer in key order is ALFKI.
    ASSERT_EQ(inputValue(shown, u"CustomerID"_qs), u"ALFKI"_qs);
    // The search boxes are filled but not sent, and the save goes only to ALFKI (row 0).
    // ContactName is column 2.
    AspResponse r = post(u"Customers.asp"_qs, pressed(shown, u"salva"_qs, {{u"ContactName"_qs, u"Maria A."_qs}},
                                                    {{u"campoRicerca"_qs, u"City"_qs}, {u"valoreRicerca"_qs, u"Luleå"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    Rows now = rows(kCustomers);
    EXPECT_EQ(changedRows(start, now), std::vector<std::size_t>{0});
    EXPECT_EQ(now[0][2].toString(), u"Maria A."_qs);

    // (b) Two tabs on different records: each save goes to its own record; a tab whose record
    // changed since it was opened is refused with a message.
    const Rows beforeTabs = rows(kCustomers);
    get(u"Customers.asp"_qs, u"nav=first"_qs);
    // Each nav advances the session position, so tab1 shows ANATR (row 1) and tab2 ANTON (row 2).
    const AspResponse tab1 = get(u"Customers.asp"_qs, u"nav=next"_qs);   // ANATR
    const AspResponse tab2 = get(u"Customers.asp"_qs, u"nav=next"_qs);   // ANTON
    ASSERT_EQ(inputValue(tab1, u"CustomerID"_qs), u"ANATR"_qs);
    ASSERT_EQ(inputValue(tab2, u"CustomerID"_qs), u"ANTON"_qs);
    r = post(u"Customers.asp"_qs, pressed(tab1, u"salva"_qs, {{u"Phone"_qs, u"111"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    r = post(u"Customers.asp"_qs, pressed(tab2, u"salva"_qs, {{u"Phone"_qs, u"222"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    now = rows(kCustomers);
    // Each tab's save reached its own record. Phone is column 9.
    EXPECT_EQ(changedRows(beforeTabs, now), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(now[1][9].toString(), u"111"_qs);
    EXPECT_EQ(now[2][9].toString(), u"222"_qs);
    // tab1's form still carries the old Phone, so ANATR is no longer as tab1 showed it and the
    // save is refused.
    r = post(u"Customers.asp"_qs, pressed(tab1, u"salva"_qs, {{u"Phone"_qs, u"333"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Errore salvataggio: il record e&#39; stato modificato da un altro utente"_qs));
    EXPECT_EQ(rows(kCustomers), now);

    // (c) A record viewed, the grid on page 4, Cancella: nothing is deleted.
    get(u"Customers.asp"_qs, u"nav=first"_qs);
    get(u"Customers.asp"_qs, u"toggleGriglia=1"_qs);
    // The grid's page 4 leaves no record shown in the form, so the Cancella post deletes nothing.
    r = get(u"Customers.asp"_qs, u"page=4"_qs);
    r = post(u"Customers.asp"_qs, pressed(r, u"cancella"_qs));
    EXPECT_TRUE(r.text().contains(u"Errore cancellazione: nessun record mostrato nel modulo."_qs));
    EXPECT_EQ(rows(kCustomers), now);
}

TEST_F(NorthwindPages, AccentedTextRoundTrip) {
    get(u"Customers.asp"_qs, u"toggleGriglia=1"_qs);
    // 100 per page, for a page that holds the names checked below.
    AspResponse r = get(u"Customers.asp"_qs, u"righe=100"_qs);
    for (const QString& s : {u"México D.F."_qs, u"Luleå"_qs, u"Berglunds snabbköp"_qs})
        EXPECT_TRUE(r.text().contains(s)) << s.toStdString();
    // The city search finds one customer in Luleå.
    r = get(u"Customers.asp"_qs, u"campoRicerca=City&valoreRicerca="_qs + pct(u"Luleå"_qs));
    EXPECT_EQ(counter(r).second, 1);
    // BERGS is the customer in Luleå. Its form shows the city unchanged.
    r = openRow(u"Customers.asp"_qs, u"BERGS"_qs);
    EXPECT_EQ(inputValue(r, u"City"_qs), u"Luleå"_qs);
    const Rows before = rows(kCustomers);
    const QString written = u"Ελληνικά € Città"_qs;
    // Greek letters, a euro sign and an accent in ContactName. Only BERGS changes, and City
    // (column 5) stays Luleå.
    r = post(u"Customers.asp"_qs, pressed(r, u"salva"_qs, {{u"ContactName"_qs, written}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs));
    EXPECT_EQ(inputValue(r, u"ContactName"_qs), written);
    const Rows after = rows(kCustomers);
    const auto changed = changedRows(before, after);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(after[changed[0]][0].toString(), u"BERGS"_qs);
    EXPECT_EQ(after[changed[0]][2].toString(), written);
    EXPECT_EQ(after[changed[0]][5].toString(), u"Luleå"_qs);
}

TEST_F(NorthwindPages, DatesNumbersAndValuesThatDoNotParse) {
    const QString sql = u"SELECT * FROM Orders ORDER BY OrderID"_qs;
    // openRow with a one-column key.
    AspResponse r = openRow(u"Orders.asp"_qs, u"10248"_qs);
    // The fixture's order date is shown day first.
    EXPECT_EQ(inputValue(r, u"OrderDate"_qs), u"04/08/1994"_qs);
    EXPECT_EQ(inputValue(r, u"Freight"_qs), u"32,38"_qs);
    const Rows before = rows(sql);
    // The employee is a list of names; a value that is not a number, posted all the same, is
    // refused at its field and stays in the list as it came.
    EXPECT_EQ(inputValue(r, u"EmployeeID"_qs), u"5"_qs);
    // A posted EmployeeID that is not a number is refused at that field. The message names the
    // field by its caption, "Employee".
    AspResponse refused = post(u"Orders.asp"_qs, pressed(r, u"salva"_qs, {{u"EmployeeID"_qs, u"cinque"_qs}, {u"ShipCity"_qs, u"X"_qs}}));
    EXPECT_TRUE(refused.text().contains(
        u"<div class=\"msg msg-err\" role=\"alert\">Record non salvato: controllare il campo Employee.</div>"_qs))
        << refused.text().toStdString();
    // The field's own error is written beside it, with role alert.
    EXPECT_TRUE(refused.text().contains(
        u"<span class=\"errore-campo\" id=\"errore_EmployeeID\" role=\"alert\">Scrivere un numero intero.</span>"_qs));
    // The list keeps the refused text as posted, and no row of Orders changes.
    EXPECT_EQ(inputValue(refused, u"EmployeeID"_qs), u"cinque"_qs);
    EXPECT_EQ(rows(sql), before);
    // A day-first date and a decimal comma: OrderDate (column 3) becomes 5 August 1994 and Freight
    // (column 7) 33.5, on this order only.
    r = post(u"Orders.asp"_qs, pressed(r, u"salva"_qs, {{u"OrderDate"_qs, u"05/08/1994"_qs}, {u"Freight"_qs, u"33,5"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs)) << r.text().toStdString();
    const Rows after = rows(sql);
    const auto changed = changedRows(before, after);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(after[changed[0]][0].toInt(), 10248);
    EXPECT_EQ(after[changed[0]][3].toDateTime().date(), QDate(1994, 8, 5));
    EXPECT_DOUBLE_EQ(after[changed[0]][7].toDouble(), 33.5);
}

TEST_F(NorthwindPages, RefusedSavesAreReportedAndWriteNothing) {
    // Every case below must leave Customers exactly as this read.
    const Rows before = rows(kCustomers);
    struct Case {
        const char16_t* what;
        const char16_t* id;
        const char16_t* company;
    };
    // Three new customers that the database refuses: a key that already exists, a key longer than
    // the field holds, and no key at all.
    for (const Case& c : {Case{u"duplicate key", u"ALFKI", u"Doppia"}, Case{u"text longer than the field", u"ABCDEFG", u"Lunga"},
                          Case{u"required value (the key) missing", u"", u"Senza chiave"}}) {
        // SCOPED_TRACE adds the case's label to every failure inside this pass of the loop.
        SCOPED_TRACE(QString::fromUtf16(c.what).toStdString());
        // "Nuovo" pressed on the page as the browser shows it (the form carries its token).
        const AspResponse form = post(u"Customers.asp"_qs, pressed(get(u"Customers.asp"_qs), u"new"_qs));
        // Each save starts from a new-record form obtained by posting "new" from the page.
        const AspResponse r = post(u"Customers.asp"_qs, pressed(form, u"salva"_qs,
                                                               {{u"CustomerID"_qs, QString::fromUtf16(c.id)},
                                                                {u"CompanyName"_qs, QString::fromUtf16(c.company)},
                                                                {u"City"_qs, u"Città"_qs}}));
        // Each is reported as a failed save in the error style, with no success message.
        EXPECT_TRUE(r.text().contains(u"<div class=\"msg msg-err\" role=\"alert\">Errore salvataggio: "_qs))
            << r.text().toStdString();
        EXPECT_FALSE(r.text().contains(u"Record salvato correttamente."_qs));
        // The typed key stays in its box, and the table is unchanged.
        EXPECT_EQ(inputValue(r, u"CustomerID"_qs), QString::fromUtf16(c.id)) << "what was typed stays";
        EXPECT_EQ(rows(kCustomers), before);
    }
}

// The grid of a keyed table reads only its page (one row more on the first page) in key order,
// whatever the order the rows were stored in; the count is kept in the session until a save,
// a delete or another search, and the first page notices when it no longer matches.
TEST_F(TableTemplatePage, GridPagesReadOnlyTheirRowsInKeyOrder) {
    // Keys 500 down to 2, stored in descending order, with Valore i % 7. The grid must sort them
    // ascending whatever the storage order.
    std::vector<std::vector<QVariant>> rows;
    for (int i = 250; i >= 1; --i)
        rows.push_back({i * 2, i % 7});
    // The first grid page counts the 250 rows and keeps the count in the session.
    site->setTable(u"Numeri"_qs, {{u"ID"_qs, u"Long"_qs}, {u"Valore"_qs, u"Long"_qs}}, rows);
    get(u"Numeri.asp"_qs, u"toggleGriglia=1"_qs);
    get(u"Numeri.asp"_qs, u"righe=20&page=1"_qs); // counts the rows

    struct Case {
        int page;
        int firstKey, rows;
    };
    // At 20 per page, page n starts at key 40n - 38: page 1 at 2, page 2 at 42, page 6 at 202,
    // page 7 at 242, page 12 at 442 and page 13 at 482. Page 13 holds the last 10 rows (250 -
    // 240), and page 99 is clamped to page 13.
    for (const Case& c : {Case{1, 2, 20}, Case{2, 42, 20}, Case{6, 202, 20}, Case{7, 242, 20},
                          Case{12, 442, 20}, Case{13, 482, 10}, Case{99, 482, 10}}) {
        const AspResponse r = get(u"Numeri.asp"_qs, u"righe=20&page=%1"_qs.arg(c.page));
        EXPECT_EQ(gridRows(r), c.rows) << c.page;
        EXPECT_TRUE(r.text().contains(u"selezionaRiga('%1')"_qs.arg(c.firstKey))) << c.page;
        // At most 21 rows fetched: the 20 of the page, plus one more on the first page, which is
        // how it notices a changed count.
        EXPECT_LE(r.rowsFetched, 21) << c.page;
    }
    // A row added by someone else: the count kept is stale until the first page sees one row
    // too many for it.
    site->query(u"INSERT INTO Numeri (ID, Valore) VALUES (1, 0)"_qs);
    // After the insert, the first page at 250 per page reads 251 rows, one more than the kept
    // count. It counts again and shows 251, with the new key 1 first.
    AspResponse r = get(u"Numeri.asp"_qs, u"righe=250&page=1"_qs);
    EXPECT_TRUE(r.text().contains(u"di <b>251</b>"_qs)) << r.text().toStdString();
    EXPECT_TRUE(r.text().contains(u"selezionaRiga('1')"_qs));
    // Another search counts its own rows.
    r = get(u"Numeri.asp"_qs, u"righe=20&page=1&campoRicerca=Valore&valoreRicerca=3"_qs);
    // Valore 3 means i % 7 == 3 for i from 1 to 250: 3, 10, ..., 248, which is 36 rows. The
    // inserted row has Valore 0.
    EXPECT_TRUE(r.text().contains(u"di <b>36</b>"_qs)) << r.text().toStdString();
}

TEST_F(TableTemplatePage, FormViewReadsOnlyTheRecordShown) {
    // The same 250 rows, stored with keys descending. Position n shows key 2n in key order.
    std::vector<std::vector<QVariant>> rows;
    for (int i = 250; i >= 1; --i)
        rows.push_back({i * 2, i % 7});
    // The first form-view request counts the rows.
    site->setTable(u"Numeri"_qs, {{u"ID"_qs, u"Long"_qs}, {u"Valore"_qs, u"Long"_qs}}, rows);
    get(u"Numeri.asp"_qs); // counts the rows

    // Each request reads the record shown and at most one more row (the count or the position).
    struct Step {
        const char16_t* query;
        int position, key;
    };
    // Clamped at both ends: "next" on 250 stays on key 500, and "prev" on 1 stays on key 2. A
    // request with no nav shows the kept position, 249 with key 498.
    const Step steps[] = {
        {u"", 1, 2},
        {u"nav=next", 2, 4},
        {u"nav=next", 3, 6},
        {u"nav=prev", 2, 4},
        {u"nav=last", 250, 500},
        {u"nav=next", 250, 500},
        {u"nav=prev", 249, 498},
        {u"", 249, 498},
        {u"nav=first", 1, 2},
        {u"nav=prev", 1, 2},
    };
    for (const Step& s : steps) {
        const QString q = QString::fromUtf16(s.query);
        const AspResponse r = get(u"Numeri.asp"_qs, q);
        // The total stays 250 throughout, from the count kept in the session.
        EXPECT_EQ(counter(r), std::make_pair(s.position, 250)) << q.toStdString();
        EXPECT_EQ(inputValue(r, u"ID"_qs), QString::number(s.key)) << q.toStdString();
        // Each request reads at most two rows in at most two queries: the record shown, plus the
        // count or the position.
        EXPECT_LE(r.rowsFetched, 2) << q.toStdString();
        EXPECT_LE(r.queriesRun, 2) << q.toStdString();
    }
    // A row clicked in the grid: that record, its position counted on the key.
    get(u"Numeri.asp"_qs, u"toggleGriglia=1"_qs);
    // Clicking key 302 redirects to its form view.
    AspResponse r = get(u"Numeri.asp"_qs, u"toggleGriglia=1&riga=302"_qs);
    ASSERT_EQ(r.status, 302);
    r = get(u"Numeri.asp"_qs);
    // Key 302 is 151st in key order (302 / 2), found by counting on the key. At most 3 rows are
    // fetched.
    EXPECT_EQ(counter(r), std::make_pair(151, 250));
    EXPECT_LE(r.rowsFetched, 3);

    // Rows deleted by someone else: "next" goes to the record after the one shown, and the
    // last record, past the count kept, counts again.
    site->query(u"DELETE FROM Numeri WHERE ID = 304 OR ID = 4"_qs);
    // With 304 and 4 gone, "next" from 302 goes to the next key, 306, not to whatever now sits at
    // position 152.
    r = get(u"Numeri.asp"_qs, u"nav=next"_qs);
    EXPECT_EQ(inputValue(r, u"ID"_qs), u"306"_qs);
    site->query(u"INSERT INTO Numeri (ID, Valore) VALUES (1000, 0)"_qs);
    // A key beyond the kept count: "last" counts again and shows 1000.
    r = get(u"Numeri.asp"_qs, u"nav=last"_qs);
    EXPECT_EQ(inputValue(r, u"ID"_qs), u"1000"_qs);
    // A search shows the records it finds, from the position kept.
    r = get(u"Numeri.asp"_qs, u"campoRicerca=Valore&valoreRicerca=3"_qs);
    // Neither deleted row had Valore 3 (4 % 7 is 2 and 304 % 7 is 5), and the new row has 0, so
    // the search still finds 36.
    EXPECT_EQ(counter(r).second, 36);
    // The record shown comes from the search results, so it has Valore 3.
    EXPECT_EQ(inputValue(r, u"Valore"_qs), u"3"_qs);
}
