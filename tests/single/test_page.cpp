// The single query page under the VBScript runner, on a real SQL engine: query choice, rows per
// page, pager, filter list, read-only rules, saving a record of several tables in one
// transaction, invalid values, accented text, text keys, the form token.

#include "page_helpers.h"
#include "single_fixture.h"

#include "../support/process_run.h"
#include "asp_runner.h"

#include "core/text_file.h"
#include "generator/common/sink.h"
#include "generator/single/auto_include.h"
#include "generator/single/pagina_unica.h"
#include "generator/single/run.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

using namespace zolvent;
using namespace zolvent::single;
using namespace zolvent::single::testing;
using namespace zolvent::asptest;

namespace {

QStringList pagerButtons(const QString& html) {
    // The first pager only (the second repeats it).
    const qsizetype start = html.indexOf(u"<div class=\"pager\">"_qs);
    const qsizetype end = html.indexOf(u"<span>Righe per pagina:"_qs, start);
    static const QRegularExpression button(
        u"<button type='button'( class='cur')? onclick='goPage\\(\\d+\\)'>([^<]*)</button>"_qs);
    QStringList out;
    auto it = button.globalMatch(html.mid(start, end - start));
    while (it.hasNext()) {
        const auto m = it.next();
        out << (m.captured(1).isEmpty() ? m.captured(2) : u"["_qs + m.captured(2) + u"]"_qs);
    }
    return out;
}

QString h1(const QString& html) {
    const qsizetype a = html.indexOf(u"<h1>"_qs);
    const qsizetype b = html.indexOf(u"</h1>"_qs, a);
    return html.mid(a + 4, b - a - 4);
}

// "Record: <b>N</b> &mdash; Pagina <b>P</b> di <b>T</b>" as {N, P, T}.
QList<int> counts(const QString& html) {
    static const QRegularExpression re(
        u"Record: <b>(\\d+)</b> &mdash; Pagina <b>(\\d+)</b> di <b>(\\d+)</b>"_qs);
    const auto m = re.match(html);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

int gridRows(const QString& html) {
    const qsizetype a = html.indexOf(u"<table class=\"grid\">"_qs);
    const qsizetype b = html.indexOf(u"</table>"_qs, a);
    return int(html.mid(a, b - a).count(u"<tr"_qs)) - 1;
}

// The keys of the grid rows' double click, in order.
QStringList rowKeys(const QString& html) {
    static const QRegularExpression re(u"ondblclick=\"apriRecord\\('([^']*)'\\);\""_qs);
    QStringList out;
    auto it = re.globalMatch(html);
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

QString unescape(QString s);

// The grid's column headings, as the browser reads them.
QStringList headings(const QString& html) {
    const qsizetype a = html.indexOf(u"<table class=\"grid\">"_qs);
    const qsizetype b = html.indexOf(u"</tr>"_qs, a);
    if (a < 0 || b < 0)
        return {};
    static const QRegularExpression th(u"<th[^>]*>(.*?)</th>"_qs);
    QStringList out;
    for (auto it = th.globalMatch(html.mid(a, b - a)); it.hasNext();)
        out << unescape(it.next().captured(1));
    return out;
}

// The edit form's labels, as the browser reads them.
QStringList labels(const QString& html) {
    static const QRegularExpression label(u"<div class='campo[^']*'><label>([^<]*)</label>"_qs);
    QStringList out;
    for (auto it = label.globalMatch(html); it.hasNext();)
        out << unescape(it.next().captured(1));
    return out;
}

// The filter's label, as the browser reads it.
QString filterLabel(const QString& html) {
    static const QRegularExpression re(
        u" <b>([^<]*):</b> <(select|input type='text') id='selNominativo'"_qs);
    return unescape(re.match(html).captured(1));
}

// The filter list's values after "-- Tutti --" (`chosen`: only those marked as chosen).
QStringList filterValues(const QString& html, bool chosen = false) {
    const qsizetype a = html.indexOf(u"id='selNominativo'"_qs);
    if (a < 0)
        return {};
    const qsizetype b = html.indexOf(u"</select>"_qs, a);
    static const QRegularExpression re(u"<option value=\"([^\"]*)\"( selected)?>"_qs);
    QStringList out;
    auto it = re.globalMatch(html.mid(a, b - a));
    while (it.hasNext()) {
        const auto m = it.next();
        if (!chosen || !m.captured(2).isEmpty())
            out << unescape(m.captured(1));
    }
    return out;
}

// The value of the edit form's input "c<j>".
QString editValue(const QString& html, int j) {
    const QRegularExpression re(u"name='c%1' value=\"([^\"]*)\""_qs.arg(j));
    return re.match(html).captured(1);
}

QString unescape(QString s);

// The hidden "orig" field of the edit form: the values the record was shown with.
QString shown(const QString& html) {
    static const QRegularExpression re(u"name=\"orig\" value=\"([^\"]*)\""_qs);
    return unescape(re.match(html).captured(1));
}

// HTML text as the browser reads it: character references decoded.
QString unescape(QString s) {
    static const QRegularExpression numeric(u"&#(\\d+);"_qs);
    for (auto m = numeric.match(s); m.hasMatch(); m = numeric.match(s, m.capturedStart() + 1))
        s.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
    s.replace(u"&#39;"_qs, u"'"_qs).replace(u"&quot;"_qs, u"\""_qs).replace(u"&lt;"_qs, u"<"_qs);
    s.replace(u"&gt;"_qs, u">"_qs).replace(u"&amp;"_qs, u"&"_qs);
    return s;
}

} // namespace

class PageRuns : public SingleFixture {
protected:
    // The include and the page written for the usual selection, with `extra` lines added at
    // the include's end; the runner on it with the tables' rows.
    void makeSite(const QStringList& extra = {}) {
        writeSource();
        selectUsual();
        const QString folder = home.filePath(u"sito"_qs);
        writeSinglePage(app->folder, snapshot(folder, u"Pagina.asp"_qs, u"101112"_qs), folder,
                        extra);
        site = std::make_unique<AspSite>(folder);
        fillTables();
        logIn(*site, u"Pagina.asp"_qs);
    }

    // The same site on the sales database with captions (salesCatalogueWithCaptions), the
    // project using the database's properties or not. Our writer writes no Caption property,
    // so the snapshot takes the catalogue as the reader gives it for a file that has them.
    void makeCaptionSite(bool useMetadata) {
        writeSource(salesCatalogueWithCaptions());
        if (repo.tabelleSelezionate(projectId).isEmpty())
            selectUsual();
        const QString folder = home.filePath(u"sito"_qs);
        SingleSnapshot s = snapshot(folder, u"Pagina.asp"_qs, u"101112"_qs);
        ASSERT_TRUE(s.source.ok()) << s.source.error().toStdString();
        s.source = gen::Section<access::Catalogue>(salesCatalogueWithCaptions());
        s.project.useMetadata = useMetadata;
        writeSinglePage(app->folder, s, folder);
        site = std::make_unique<AspSite>(folder);
        fillTables();
        logIn(*site, u"Pagina.asp"_qs);
    }

    void fillTables() {
        site->setTable(u"Clienti"_qs,
                       {{u"IdCliente"_qs, u"Long"_qs, true},
                        {u"Nome"_qs, u"Text"_qs, false, true, 50},
                        {u"Attivo"_qs, u"Boolean"_qs},
                        {u"Provincia"_qs, u"Integer"_qs}},
                       {{1, u"Rossi"_qs, true, 10},
                        {2, u"D'Amico"_qs, false, 20},
                        {3, u"Città Ελληνικά €"_qs, true, 30},
                        {4, u"bianchi"_qs, QVariant(), QVariant()}});
        site->setTable(u"Fatture"_qs,
                       {{u"IdFattura"_qs, u"Long"_qs, true},
                        {u"IdCliente"_qs, u"Long"_qs},
                        {u"Data"_qs, u"Date"_qs, false, true},
                        {u"Importo"_qs, u"Currency"_qs},
                        {u"Note"_qs, u"Memo"_qs},
                        {u"Sconto"_qs, u"Double"_qs}},
                       {{100, 1, QDateTime(QDate(2026, 1, 5), QTime()), 120.5, u"prima"_qs, 0.0},
                        {101, 1, QDateTime(QDate(2026, 2, 6), QTime()), 80.0, QVariant(), 0.1},
                        {102, 2, QDateTime(QDate(2026, 3, 7), QTime()), 99.99, u"Luleå"_qs, 0.0},
                        {103, 3, QDateTime(QDate(2026, 4, 8), QTime()), 10.0, QVariant(), 0.0}});
        std::vector<AspColumn> lunga;
        for (int i = 1; i <= 13; ++i)
            lunga.push_back({QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')), u"Long"_qs, i == 1});
        std::vector<std::vector<QVariant>> rows;
        for (int r = 1; r <= 600; ++r) {
            std::vector<QVariant> row;
            for (int i = 1; i <= 13; ++i)
                row.push_back(i == 1 ? r : r * i);
            rows.push_back(row);
        }
        site->setTable(u"Lunga"_qs, lunga, rows);
        site->setTable(u"Senza chiave"_qs, {{u"Valore"_qs, u"Double"_qs}}, {{1.5}, {2.5}});
    }

    // The query index of a title in the include ("5 - Fatture per cliente ..."), from the page.
    int queryIndex(const QString& startOfTitle) {
        const AspResponse r = site->get(u"Pagina.asp"_qs);
        static const QRegularExpression re(
            u"<option value='(\\d+)'( selected)?>([^<]*)</option>"_qs);
        auto it = re.globalMatch(r.text());
        while (it.hasNext()) {
            const auto m = it.next();
            if (unescape(m.captured(3)).section(u" - "_qs, 1).startsWith(startOfTitle))
                return m.captured(1).toInt();
        }
        ADD_FAILURE() << "no query " << startOfTitle.toStdString() << " in\n"
                      << r.text().toStdString();
        return 0;
    }

    AspResponse post(const AspForm& form) {
        AspResponse r = site->post(u"Pagina.asp"_qs, form);
        EXPECT_TRUE(r.ok()) << r.error.toStdString() << "\n" << r.text().toStdString();
        return r;
    }

    QVariant cell(const QString& table, const QString& keyField, const QVariant& key,
                  const QString& field) {
        const auto rows = site->query(u"SELECT ["_qs + field + u"] FROM ["_qs + table +
                                          u"] WHERE ["_qs + keyField + u"] = ?"_qs,
                                      {key});
        return rows.empty() ? QVariant(u"(nessuna riga)"_qs) : rows[0][0];
    }

    std::unique_ptr<AspSite> site;
};

TEST_F(PageRuns, QueryIndexAndRowsPerPage) {
    makeSite();
    const AspResponse first = site->get(u"Pagina.asp"_qs);
    ASSERT_TRUE(first.ok()) << first.error.toStdString() << first.text().toStdString();
    const QString title1 = h1(first.text());
    ASSERT_FALSE(title1.isEmpty());
    const int lunga = queryIndex(u"Lunga"_qs);
    // A query index that is not a number, 0 or above the count gives query 1.
    for (const char16_t* bad : {u"abc", u"0", u"999", u"-3", u"1.5"}) {
        site->newSession();
        logIn(*site, u"Pagina.asp"_qs);
        const AspResponse r = post({{u"qry"_qs, QString::fromUtf16(bad)}});
        EXPECT_EQ(h1(r.text()), title1) << QString::fromUtf16(bad).toStdString();
    }
    // The last query chosen is kept for the session.
    post({{u"qry"_qs, QString::number(lunga)}});
    EXPECT_TRUE(h1(site->get(u"Pagina.asp"_qs).text()).contains(u"Lunga"_qs));

    // Rows per page: 0 -> 1, 600 -> 500, blank or text -> the project's 20.
    const std::vector<std::pair<QString, int>> cases = {
        {u"0"_qs, 1}, {u"600"_qs, 500}, {u""_qs, 20}, {u"dieci"_qs, 20}, {u"7"_qs, 7}};
    for (const auto& [righe, shown] : cases) {
        const AspResponse r = post({{u"qry"_qs, QString::number(lunga)}, {u"righe"_qs, righe}});
        EXPECT_EQ(gridRows(r.text()), shown) << righe.toStdString();
        const QList<int> c = counts(r.text());
        ASSERT_EQ(c.size(), 3);
        EXPECT_EQ(c[0], 600);
        EXPECT_EQ(c[2], (600 + shown - 1) / shown) << righe.toStdString();
    }
}

TEST_F(PageRuns, PagerButtons) {
    makeSite();
    const QString lunga = QString::number(queryIndex(u"Lunga"_qs));
    // 30 pages of 20 rows; page 15 shows "1 ...", 12 to 19 and "... 30".
    AspResponse r = post({{u"qry"_qs, lunga}, {u"righe"_qs, u"20"_qs}, {u"pg"_qs, u"15"_qs}});
    EXPECT_EQ(pagerButtons(r.text()),
              (QStringList{u"1 ..."_qs, u"12"_qs, u"13"_qs, u"14"_qs, u"[15]"_qs, u"16"_qs,
                           u"17"_qs, u"18"_qs, u"19"_qs, u"... 30"_qs}));
    EXPECT_EQ(rowKeys(r.text()).value(0), u"281"_qs);
    // 20 pages of 30 rows: 1 to 8 on page 1, 7 to 14 on page 10, 13 to 20 on page 20.
    r = post({{u"qry"_qs, lunga}, {u"righe"_qs, u"30"_qs}, {u"pg"_qs, u"1"_qs}});
    EXPECT_EQ(pagerButtons(r.text()).join(u' '), u"[1] 2 3 4 5 6 7 8 ... 20"_qs);
    r = post({{u"qry"_qs, lunga}, {u"righe"_qs, u"30"_qs}, {u"pg"_qs, u"10"_qs}});
    EXPECT_EQ(pagerButtons(r.text()).join(u' '), u"1 ... 7 8 9 [10] 11 12 13 14 ... 20"_qs);
    r = post({{u"qry"_qs, lunga},
              {u"righe"_qs, u"30"_qs},
              {u"pg"_qs, u"20"_qs},
              {u"nav"_qs, u"next"_qs}});
    EXPECT_EQ(pagerButtons(r.text()).join(u' '), u"1 ... 13 14 15 16 17 18 19 [20]"_qs);
    // Exactly one page of rows (the one row of a numeric filter value, one row per page):
    // the single button, current.
    r = post({{u"qry"_qs, lunga}, {u"righe"_qs, u"1"_qs}, {u"selNominativo"_qs, u"5"_qs}});
    EXPECT_EQ(counts(r.text()), (QList<int>{1, 1, 1}));
    EXPECT_EQ(pagerButtons(r.text()), QStringList{u"[1]"_qs});
}

TEST_F(PageRuns, FilterListAndApostrophe) {
    makeSite();
    // Sorted as text without regard to case (the table's own query lists every customer).
    const QString clienti = QString::number(queryIndex(u"Clienti"_qs));
    AspResponse r = post({{u"qry"_qs, clienti}});
    QStringList values = filterValues(r.text());
    EXPECT_EQ(values,
              (QStringList{u"bianchi"_qs, u"Città Ελληνικά €"_qs, u"D'Amico"_qs, u"Rossi"_qs}))
        << values.join(u" | "_qs).toStdString();
    // A query's list holds the values its rows have: the join leaves out the customer without
    // invoices.
    const QString q = QString::number(queryIndex(u"Fatture per cliente"_qs));
    r = post({{u"qry"_qs, q}});
    values = filterValues(r.text());
    EXPECT_EQ(values, (QStringList{u"Città Ελληνικά €"_qs, u"D'Amico"_qs, u"Rossi"_qs}))
        << values.join(u" | "_qs).toStdString();
    // The value with an apostrophe reaches the database as a parameter and matches its rows.
    r = post({{u"qry"_qs, q}, {u"selNominativo"_qs, u"D'Amico"_qs}});
    EXPECT_EQ(counts(r.text()).value(0), 1);
    EXPECT_TRUE(r.text().contains(u"99,99"_qs));
    // The list, kept by the session, marks the value chosen and only it.
    EXPECT_EQ(filterValues(r.text()), values);
    EXPECT_EQ(filterValues(r.text(), true), QStringList{u"D'Amico"_qs});
    // Accented text as a filter.
    r = post({{u"qry"_qs, q}, {u"selNominativo"_qs, u"Città Ελληνικά €"_qs}});
    EXPECT_EQ(counts(r.text()).value(0), 1);
    EXPECT_EQ(filterValues(r.text(), true), QStringList{u"Città Ελληνικά €"_qs});
    // A value that matches nothing: no rows, nothing chosen in the list.
    r = post({{u"qry"_qs, q}, {u"selNominativo"_qs, u"x' OR '1'='1"_qs}});
    EXPECT_EQ(counts(r.text()).value(0), 0);
    EXPECT_TRUE(r.text().contains(u"Nessun record trovato."_qs));
    EXPECT_EQ(filterValues(r.text()), values);
    EXPECT_TRUE(filterValues(r.text(), true).isEmpty());

    // A value written over two lines, among ones with characters to encode: each one whole.
    site->query(u"INSERT INTO Clienti (IdCliente, Nome) VALUES (5, ?)"_qs,
                {u"Riga <uno>\nriga \"due\""_qs});
    site->newSession();
    logIn(*site, u"Pagina.asp"_qs);
    r = post({{u"qry"_qs, clienti}});
    EXPECT_EQ(filterValues(r.text()),
              (QStringList{u"bianchi"_qs, u"Città Ελληνικά €"_qs, u"D'Amico"_qs,
                           u"Riga <uno>\nriga \"due\""_qs, u"Rossi"_qs}));
}

TEST_F(PageRuns, ReadOnlyRules) {
    makeSite();
    // Two tables without qModif: rows open, shown read-only.
    const QString due = QString::number(queryIndex(u"Fatture per cliente"_qs));
    AspResponse r = post({{u"qry"_qs, due}});
    const QStringList keys = rowKeys(r.text());
    ASSERT_FALSE(keys.isEmpty());
    r = post({{u"qry"_qs, due}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, keys[0]}});
    EXPECT_TRUE(r.text().contains(u"<h2>Visualizza record"_qs)) << r.text().toStdString();
    EXPECT_FALSE(r.text().contains(u"Salva modifiche"_qs));
    // A save posted anyway changes nothing.
    const QVariant before = cell(u"Clienti"_qs, u"IdCliente"_qs, 1, u"Nome"_qs);
    post({{u"qry"_qs, due},
          {u"azione"_qs, u"salva"_qs},
          {u"chiavi"_qs, keys[0]},
          {u"token"_qs, token(r.text())},
          {u"c0"_qs, u"Cambiato"_qs}});
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 1, u"Nome"_qs), before);

    // An aggregate: grouped, no row opening.
    const QString vendite = QString::number(queryIndex(u"Vendite"_qs));
    r = post({{u"qry"_qs, vendite}});
    EXPECT_TRUE(rowKeys(r.text()).isEmpty());
    EXPECT_EQ(counts(r.text()).value(0), 4) // Rossi twice on different dates, D'Amico, Città
        << r.text().toStdString();
    r = post({{u"qry"_qs, vendite}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, u"1"_qs}});
    EXPECT_FALSE(r.text().contains(u"id=\"boxEdit\""_qs));

    // A table without a key: no row opening.
    r = post({{u"qry"_qs, QString::number(queryIndex(u"Senza chiave"_qs))}});
    EXPECT_EQ(counts(r.text()).value(0), 2);
    EXPECT_TRUE(rowKeys(r.text()).isEmpty());
}

TEST_F(PageRuns, SaveOfTwoTablesIsOneTransaction) {
    // The include lets the two-table query be edited.
    makeSite();
    const int q = queryIndex(u"Fatture per cliente"_qs);
    site.reset();
    home.filePath(u"sito"_qs);
    // Rewrite with qModif for that query only.
    {
        const QString path = home.filePath(u"sito/FilInc/AutoInclude101112.inc"_qs);
        QStringList lines = core::readTextLines(path);
        lines << u"<%"_qs << u"Dim qModif(%1)"_qs.arg(q + 5) << u"qModif(%1) = True"_qs.arg(q)
              << u"%>"_qs;
        gen::FolderSink(home.filePath(u"sito"_qs)).write(u"FilInc/AutoInclude101112.inc"_qs, lines);
        site = std::make_unique<AspSite>(home.filePath(u"sito"_qs));
        fillTables();
        logIn(*site, u"Pagina.asp"_qs);
    }
    const QString qs = QString::number(q);
    AspResponse r = post({{u"qry"_qs, qs}, {u"selNominativo"_qs, u"D'Amico"_qs}});
    const QStringList keys = rowKeys(r.text());
    ASSERT_EQ(keys, QStringList{u"2,102"_qs});
    r = post({{u"qry"_qs, qs}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, keys[0]}});
    ASSERT_TRUE(r.text().contains(u"<h2>Modifica record"_qs)) << r.text().toStdString();
    EXPECT_EQ(unescape(editValue(r.text(), 0)), u"D'Amico"_qs);
    EXPECT_EQ(editValue(r.text(), 1), u"07/03/2026"_qs);
    const QString tok = token(r.text());
    ASSERT_FALSE(tok.isEmpty());
    QString orig = shown(r.text());
    ASSERT_FALSE(orig.isEmpty());
    // Saves the opened record with the three columns typed, as the form last shown posts it.
    const auto save = [&](const QString& c0, const QString& c1, const QString& c2) {
        AspResponse a = post({{u"qry"_qs, qs},
                              {u"azione"_qs, u"salva"_qs},
                              {u"chiavi"_qs, keys[0]},
                              {u"token"_qs, tok},
                              {u"orig"_qs, orig},
                              {u"c0"_qs, c0},
                              {u"c1"_qs, c1},
                              {u"c2"_qs, c2}});
        if (!shown(a.text()).isEmpty())
            orig = shown(a.text());
        return a;
    };

    // Both tables change, in one save.
    r = save(u"D'Amico Sàrl"_qs, u"08/04/2026"_qs, u"123,45"_qs);
    EXPECT_TRUE(r.text().contains(u"Modifiche salvate."_qs)) << r.text().toStdString();
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 2, u"Nome"_qs).toString(), u"D'Amico Sàrl"_qs);
    EXPECT_EQ(cell(u"Fatture"_qs, u"IdFattura"_qs, 102, u"Data"_qs).toDateTime().date(),
              QDate(2026, 4, 8));
    EXPECT_DOUBLE_EQ(cell(u"Fatture"_qs, u"IdFattura"_qs, 102, u"Importo"_qs).toDouble(), 123.45);
    // The other rows are untouched.
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 1, u"Nome"_qs).toString(), u"Rossi"_qs);
    EXPECT_DOUBLE_EQ(cell(u"Fatture"_qs, u"IdFattura"_qs, 100, u"Importo"_qs).toDouble(), 120.5);

    // The second UPDATE fails (a required date left empty): the first table is unchanged too,
    // and the typed values stay in the form.
    r = save(u"Mai salvato"_qs, u""_qs, u"1"_qs);
    EXPECT_TRUE(r.text().contains(u"Errore in salvataggio: "_qs)) << r.text().toStdString();
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 2, u"Nome"_qs).toString(), u"D'Amico Sàrl"_qs);
    EXPECT_DOUBLE_EQ(cell(u"Fatture"_qs, u"IdFattura"_qs, 102, u"Importo"_qs).toDouble(), 123.45);
    EXPECT_EQ(editValue(r.text(), 0), u"Mai salvato"_qs);

    // An invalid date or number saves nothing and names the column.
    r = save(u"Neanche questo"_qs, u"31/02/2026"_qs, u"1"_qs);
    EXPECT_TRUE(r.text().contains(u"Data non valida nel campo Data: 31/02/2026"_qs))
        << r.text().toStdString();
    r = post({{u"qry"_qs, qs},
              {u"azione"_qs, u"salva"_qs},
              {u"chiavi"_qs, keys[0]},
              {u"token"_qs, tok},
              {u"orig"_qs, orig},
              {u"c0"_qs, u"Neanche questo"_qs},
              {u"c1"_qs, u"01/02/2026"_qs},
              {u"c2"_qs, u"cento"_qs}});
    EXPECT_TRUE(r.text().contains(u"Valore non valido nel campo Importo: cento"_qs))
        << r.text().toStdString();
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 2, u"Nome"_qs).toString(), u"D'Amico Sàrl"_qs);

    // Without the session's form token nothing is saved.
    r = post({{u"qry"_qs, qs},
              {u"azione"_qs, u"salva"_qs},
              {u"chiavi"_qs, keys[0]},
              {u"c0"_qs, u"Da un altro sito"_qs},
              {u"c1"_qs, u"01/02/2026"_qs},
              {u"c2"_qs, u"1"_qs}});
    EXPECT_TRUE(r.text().contains(u"nessuna modifica eseguita"_qs));
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 2, u"Nome"_qs).toString(), u"D'Amico Sàrl"_qs);
}

TEST_F(PageRuns, OneTableRecordAccentsAndCheckBoxes) {
    makeSite();
    const QString q = QString::number(queryIndex(u"Clienti"_qs));
    AspResponse r = post({{u"qry"_qs, q}});
    // Accented values shown as written.
    EXPECT_TRUE(unescape(r.text()).contains(u"Città Ελληνικά €"_qs));
    r = post({{u"qry"_qs, q}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, u"3"_qs}});
    ASSERT_TRUE(r.text().contains(u"<h2>Modifica record"_qs)) << r.text().toStdString();
    const QString tok = token(r.text());
    // The check box posts "0" then "1" when ticked: the last value counts.
    r = post({{u"qry"_qs, q},
              {u"azione"_qs, u"salva"_qs},
              {u"chiavi"_qs, u"3"_qs},
              {u"token"_qs, tok},
              {u"orig"_qs, shown(r.text())},
              {u"c1"_qs, u"Luleå € Ελληνικά"_qs},
              {u"c2"_qs, u"0"_qs},
              {u"c3"_qs, u"31"_qs}});
    EXPECT_TRUE(r.text().contains(u"Modifiche salvate."_qs)) << r.text().toStdString();
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 3, u"Nome"_qs).toString(),
              u"Luleå € Ελληνικά"_qs);
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 3, u"Attivo"_qs).toBool(), false);
    EXPECT_TRUE(unescape(r.text()).contains(u"value=\"Luleå € Ελληνικά\""_qs));
    r = post({{u"qry"_qs, q},
              {u"azione"_qs, u"salva"_qs},
              {u"chiavi"_qs, u"3"_qs},
              {u"token"_qs, tok},
              {u"orig"_qs, shown(r.text())},
              {u"c1"_qs, u"Luleå"_qs},
              {u"c2"_qs, u"0"_qs},
              {u"c2"_qs, u"1"_qs},
              {u"c3"_qs, u"31"_qs}});
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 3, u"Attivo"_qs).toBool(), true);
    // A record that is gone: a message, back to the grid.
    site->query(u"DELETE FROM Clienti WHERE IdCliente = 4"_qs);
    r = post({{u"qry"_qs, q}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, u"4"_qs}});
    EXPECT_TRUE(r.text().contains(u"Record non trovato."_qs));
    EXPECT_FALSE(r.text().contains(u"id=\"boxEdit\""_qs));
    // Keys that are not keys leave edit mode without a message.
    r = post({{u"qry"_qs, q}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, u"1 OR 1=1"_qs}});
    EXPECT_FALSE(r.text().contains(u"id=\"boxEdit\""_qs));
}

namespace {

bool saveBody(const QString& path, const AspResponse& r) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(r.body) == r.body.size();
}

} // namespace

TEST_F(PageRuns, ClientScriptsInHeadlessChromium) {
    if (!QFile::exists(u"/usr/bin/chromium"_qs) ||
        !QFile::exists(QStringLiteral(PAGE_PLAYWRIGHT) + u"/package.json"_qs))
        GTEST_SKIP()
            << "chromium or playwright-core missing: run 'make deps' (deps/apt/tabletpl.txt, "
               "deps/npm/tabletpl)";
    makeSite();
    const QString lunga = QString::number(queryIndex(u"Lunga"_qs));
    const QString fatture = QString::number(queryIndex(u"Fatture per cliente"_qs));
    const QString clienti = QString::number(queryIndex(u"Clienti"_qs));
    QTemporaryDir pages;
    const std::vector<std::pair<QString, AspForm>> rendered = {
        {u"grid.html"_qs, {{u"qry"_qs, lunga}, {u"righe"_qs, u"20"_qs}, {u"pg"_qs, u"2"_qs}}},
        {u"grid50.html"_qs,
         {{u"qry"_qs, lunga}, {u"righe"_qs, u"20"_qs}, {u"gridperc"_qs, u"50"_qs}}},
        {u"filtro.html"_qs,
         {{u"qry"_qs, fatture},
          {u"selNominativo"_qs, u"Rossi"_qs},
          {u"righe"_qs, u"1"_qs},
          {u"pg"_qs, u"2"_qs}}},
        {u"edit.html"_qs,
         {{u"qry"_qs, clienti},
          {u"azione"_qs, u"edit"_qs},
          {u"chiavi"_qs, u"3"_qs},
          {u"gridperc"_qs, u"90"_qs},
          {u"gridw"_qs, u"700"_qs}}}};
    for (const auto& [file, form] : rendered) {
        const AspResponse r = post(form);
        ASSERT_TRUE(saveBody(pages.filePath(file), r)) << file.toStdString();
    }
    const zolvent::tests::ProcessRun node = zolvent::tests::runProcess(
        u"node"_qs,
        {QStringLiteral(PAGE_BROWSER_SCRIPT), QStringLiteral(PAGE_PLAYWRIGHT), pages.path(),
         u"righe"_qs, u"invio"_qs, u"larghezza"_qs, u"caricamento"_qs, u"query"_qs, u"modifica"_qs},
        {.timeoutMs = 300000, .mergeChannels = true});
    EXPECT_EQ(node.exitCode, 0) << node.report();
}

TEST_F(PageRuns, CompilesUnderTheEngine) {
    makeSite();
    const CompileResult c = checkCompiles(home.filePath(u"sito"_qs));
    EXPECT_TRUE(c.ok()) << c.report().toStdString();
}

// On Northwind's rows: a text key opens and saves exactly its row; a table keyed on two
// fields is shown read-only (one of its key fields would match many rows).
class NorthwindPage : public PageRuns {
protected:
    const QString fixtures = QStringLiteral(ZOLVENT_FIXTURES_DIR);

    // The project on the Northwind fixture; false when the fixture is missing.
    bool openNorthwind() {
        if (!QFileInfo::exists(fixtures + u"/northwind.mdb"_qs))
            return false;
        repo::Progetto p = *repo.progetto(projectId);
        p.Database = u"northwind.mdb"_qs;
        p.DirDBLocale = fixtures;
        repo.updateProgetto(p);
        openProject(projectId);
        return true;
    }

    // The page with every user table of Northwind selected, on the runner with Northwind's
    // rows, logged in, and the snapshot it was written from; null when none can be taken.
    std::unique_ptr<AspSite> everyTablePage(SingleSnapshot* taken = nullptr) {
        const QString folder = home.filePath(u"nord"_qs);
        SingleSnapshot s = snapshot(folder, u"Nord.asp"_qs, u"090000"_qs);
        EXPECT_TRUE(s.source.ok()) << s.source.error().toStdString();
        if (!s.source.ok())
            return nullptr;
        for (const access::Table& t : s.source.get().tables)
            if (tabellaUtente(t))
                addRow(t.name, true);
        s = snapshot(folder, u"Nord.asp"_qs, u"090000"_qs);
        writeSinglePage(app->folder, s, folder);
        if (taken)
            *taken = s;
        auto nord = std::make_unique<AspSite>(folder);
        nord->loadAccess(fixtures + u"/northwind.mdb"_qs);
        logIn(*nord, u"Nord.asp"_qs);
        return nord;
    }
};

TEST_F(NorthwindPage, TextKeysAndCompositeKeys) {
    if (!openNorthwind())
        GTEST_SKIP() << "the Access fixtures are missing (" << fixtures.toStdString() << ")";
    for (const char16_t* n : {u"Customers", u"Orders", u"Order Details"})
        addRow(QString::fromUtf16(n), true);
    const QString folder = home.filePath(u"nord"_qs);
    const SingleSnapshot s = snapshot(folder, u"Nord.asp"_qs, u"090000"_qs);
    ASSERT_TRUE(s.source.ok()) << s.source.error().toStdString();
    writeSinglePage(app->folder, s, folder);
    AspSite nord(folder);
    nord.loadAccess(fixtures + u"/northwind.mdb"_qs,
                    {u"Customers"_qs, u"Orders"_qs, u"Order Details"_qs});
    logIn(nord, u"Nord.asp"_qs);

    auto indexOf = [&](const QString& title) {
        const QString html = nord.get(u"Nord.asp"_qs).text();
        const QRegularExpression re(u"<option value='(\\d+)'( selected)?>\\d+ - "_qs +
                                    QRegularExpression::escape(title) + u"<"_qs);
        return re.match(html).captured(1);
    };
    const QString customers = indexOf(u"Customers (tabella singola)"_qs);
    ASSERT_FALSE(customers.isEmpty());
    AspResponse r = nord.post(u"Nord.asp"_qs, {{u"qry"_qs, customers}, {u"righe"_qs, u"100"_qs}});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QStringList keys = rowKeys(r.text());
    ASSERT_EQ(keys.size(), 91);
    // ALFKI, written as text so that a comma or an apostrophe in a key cannot split it.
    EXPECT_EQ(keys[0], u"t0041004C0046004B0049"_qs);
    r = nord.post(u"Nord.asp"_qs,
                  {{u"qry"_qs, customers}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, keys[1]}});
    ASSERT_TRUE(r.text().contains(u"<h2>Modifica record"_qs)) << r.text().toStdString();
    EXPECT_TRUE(r.text().contains(u"value=\"ANATR\" readonly"_qs));
    const QString tok = token(r.text());
    AspForm form = {{u"qry"_qs, customers},
                    {u"azione"_qs, u"salva"_qs},
                    {u"chiavi"_qs, keys[1]},
                    {u"token"_qs, tok},
                    {u"orig"_qs, shown(r.text())}};
    static const QRegularExpression input(u"name='(c\\d+)' value=\"([^\"]*)\""_qs);
    auto it = input.globalMatch(r.text());
    while (it.hasNext()) {
        const auto m = it.next();
        form.push_back({m.captured(1), unescape(m.captured(2))});
    }
    for (auto& [k, v] : form)
        if (v == u"Ana Trujillo"_qs)
            v = u"Ana Trujillo Müller"_qs;
    r = nord.post(u"Nord.asp"_qs, form);
    EXPECT_TRUE(r.text().contains(u"Modifiche salvate."_qs)) << r.text().toStdString();
    const auto changed = nord.query(u"SELECT CustomerID FROM Customers WHERE ContactName = ?"_qs,
                                    {u"Ana Trujillo Müller"_qs});
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0][0].toString(), u"ANATR"_qs);
    // Its Region, Null and left untouched in the form, is still Null.
    EXPECT_TRUE(
        nord.query(u"SELECT Region FROM Customers WHERE CustomerID = 'ANATR'"_qs)[0][0].isNull());
    EXPECT_EQ(nord.query(u"SELECT ContactName FROM Customers WHERE CustomerID = 'ALFKI'"_qs)[0][0]
                  .toString(),
              u"Maria Anders"_qs);

    // Orders: every row, opened by its number; filtered on its customer (a text key).
    const QString orders = indexOf(u"Orders (tabella singola)"_qs);
    ASSERT_FALSE(orders.isEmpty());
    r = nord.post(u"Nord.asp"_qs, {{u"qry"_qs, orders}});
    EXPECT_EQ(counts(r.text()).value(0), 830);
    EXPECT_EQ(rowKeys(r.text()).size(), 20);
    r = nord.post(u"Nord.asp"_qs, {{u"qry"_qs, orders}, {u"selNominativo"_qs, u"ALFKI"_qs}});
    EXPECT_EQ(counts(r.text()).value(0), 6);

    // Order Details: two key fields, so its rows do not open.
    const QString details = indexOf(u"Order Details (tabella singola)"_qs);
    ASSERT_FALSE(details.isEmpty());
    r = nord.post(u"Nord.asp"_qs, {{u"qry"_qs, details}});
    EXPECT_TRUE(rowKeys(r.text()).isEmpty());
    EXPECT_EQ(counts(r.text()).value(0), 2155);
}

// Every Access fixture: a project on it with all its tables selected; the page and its include
// compile, and the page answers on the fixture's rows for every query it offers, showing a
// message (never the server's error) for a query it cannot run.
TEST_F(PageRuns, EveryFixtureCompilesAndAnswers) {
    const QString fixtures = QStringLiteral(ZOLVENT_FIXTURES_DIR);
    if (!QFileInfo::exists(fixtures + u"/northwind.mdb"_qs))
        GTEST_SKIP() << "the Access fixtures are missing (" << fixtures.toStdString() << ")";
    QDirIterator it(fixtures, {u"*.mdb"_qs}, QDir::Files);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    ASSERT_GE(files.size(), 7);
    // The program's own sample database too.
    if (QFileInfo::exists(QStringLiteral(ZOLVENT_SAMPLE_MDB)))
        files << QStringLiteral(ZOLVENT_SAMPLE_MDB);
    else
        ADD_FAILURE() << "the sample database is missing: " << ZOLVENT_SAMPLE_MDB;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        repo::Progetto p;
        p.Nomeprogetto = QFileInfo(file).baseName();
        p.Database = QFileInfo(file).fileName();
        p.DirDBLocale = QFileInfo(file).absolutePath();
        p.Autore = u"Prova"_qs;
        p.GridNRow = 10;
        const int id = repo.addProgetto(p);
        openProject(id);
        SingleSnapshot s;
        s.project = app->state.myStruct;
        caricaDati(s, repo);
        ASSERT_TRUE(s.source.ok()) << s.source.error().toStdString();
        for (const access::Table& t : s.source.get().tables)
            addRow(t.name, true, id);
        const QString folder = home.filePath(u"fix_"_qs + p.Nomeprogetto);
        writeSinglePage(app->folder, snapshot(folder, u"Pagina.asp"_qs, u"120000"_qs), folder);
        const CompileResult c = checkCompiles(folder);
        EXPECT_TRUE(c.ok()) << c.report().toStdString();
        EXPECT_GE(c.filesChecked, 2);

        AspSite asp(folder);
        asp.loadAccess(file);
        logIn(asp, u"Pagina.asp"_qs);
        const AspResponse first = asp.get(u"Pagina.asp"_qs);
        ASSERT_TRUE(first.ok()) << first.error.toStdString();
        static const QRegularExpression option(u"<option value='(\\d+)'"_qs);
        QStringList indexes;
        auto m = option.globalMatch(first.text());
        while (m.hasNext())
            indexes << m.next().captured(1);
        for (const QString& q : indexes) {
            const AspResponse r = asp.post(u"Pagina.asp"_qs, {{u"qry"_qs, q}});
            EXPECT_TRUE(r.ok()) << "query " << q.toStdString() << ": " << r.error.toStdString();
            EXPECT_TRUE(r.text().contains(u"</html>"_qs)) << "query " << q.toStdString();
        }
    }
}

namespace {

// The cells of the grid's rows on the page, as the browser reads them.
std::vector<QStringList> gridCells(const QString& html) {
    const qsizetype a = html.indexOf(u"<table class=\"grid\">"_qs);
    const qsizetype b = html.indexOf(u"</table>"_qs, a);
    const QString table = html.mid(a, b - a);
    static const QRegularExpression row(u"<tr[^>]*>(.*?)</tr>"_qs,
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(u"<td[^>]*>(.*?)</td>"_qs,
                                         QRegularExpression::DotMatchesEverythingOption);
    // The row's "Apri" button is no value of the query.
    static const QRegularExpression apri(u"<td class=\"apri-riga\">.*?</td>"_qs,
                                         QRegularExpression::DotMatchesEverythingOption);
    std::vector<QStringList> out;
    auto rows = row.globalMatch(table);
    while (rows.hasNext()) {
        const QString r = rows.next().captured(1).remove(apri);
        if (r.contains(u"<th"_qs) || r.contains(u"Nessun record trovato."_qs))
            continue;
        QStringList cells;
        auto it = cell.globalMatch(r);
        while (it.hasNext())
            cells << unescape(it.next().captured(1).replace(u"&nbsp;"_qs, u""_qs)).trimmed();
        out.push_back(cells);
    }
    return out;
}

// Whether a cell of the page shows the value the engine gave.
bool sameCell(const QString& shownText, const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return shownText.isEmpty();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return shownText == (v.toBool() ? u"Vero"_qs : u"Falso"_qs);
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime d = v.toDateTime();
        if (d.date() == QDate(1899, 12, 30))
            return shownText == d.toString(u"HH:mm"_qs);
        return shownText.startsWith(d.toString(u"dd/MM/yyyy"_qs));
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        bool ok = false;
        const double n = QString(shownText).replace(u',', u'.').toDouble(&ok);
        return ok && std::abs(n - v.toDouble()) < 0.0051 + std::abs(v.toDouble()) * 1e-9;
    }
    default: {
        const QString t = v.toString().trimmed();
        return shownText == t || (t.size() > 60 && t.startsWith(shownText));
    }
    }
}

} // namespace

// Every saved select query of Northwind, with all its tables selected: the grid shows the rows
// the query itself gives (count and first page), its WHERE, GROUP BY, HAVING, TOP, DISTINCT
// and ORDER BY kept; queries with parameters ask for their values.
TEST_F(NorthwindPage, EverySavedQueryGivesItsOwnRows) {
    if (!openNorthwind())
        GTEST_SKIP() << "the Access fixtures are missing (" << fixtures.toStdString() << ")";
    SingleSnapshot s;
    const std::unique_ptr<AspSite> page = everyTablePage(&s);
    ASSERT_TRUE(page);
    AspSite& nord = *page;

    const QString html = nord.get(u"Nord.asp"_qs).text();
    static const QRegularExpression option(
        u"<option value='(\\d+)'( selected)?>([^<]*)</option>"_qs);
    std::map<QString, QString> indexOf; // query name -> index
    for (auto it = option.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        indexOf[unescape(m.captured(3)).section(u" - "_qs, 1).section(u" ("_qs, 0, 0)] =
            m.captured(1);
    }

    // Values for the parameters: a wide date range, an order number for a form's field.
    static const QRegularExpression declared(u"^\\s*PARAMETERS\\s+(.*?);"_qs,
                                             QRegularExpression::DotMatchesEverythingOption |
                                                 QRegularExpression::CaseInsensitiveOption);
    int checked = 0, right = 0;
    QStringList wrong;
    for (const access::Query& q : s.source.get().queries) {
        if (q.type != access::dbQSelect || q.name.startsWith(u'~'))
            continue;
        SCOPED_TRACE(q.name.toStdString());
        ++checked;
        ASSERT_TRUE(indexOf.count(q.name)) << "not offered by the page";
        const QString index = indexOf[q.name];
        // The query as the test engine runs it, its parameters as "?" with their values: a
        // wide date range for dates, an order number for a form's field nobody declared.
        QString sql = q.sql;
        AspForm form = {{u"qry"_qs, index}, {u"righe"_qs, u"20"_qs}};
        std::vector<QVariant> values;
        std::map<QString, bool> declaredDate; // lower-case name -> a date
        if (const auto d = declared.match(sql); d.hasMatch()) {
            sql = sql.mid(d.capturedEnd());
            for (const QString& decl : d.captured(1).split(u',')) {
                const QString t = decl.trimmed();
                QString name = t.section(u' ', 0, -2).remove(u'[').remove(u']');
                declaredDate[name.toLower()] =
                    t.section(u' ', -1).compare(u"DateTime"_qs, Qt::CaseInsensitive) == 0;
            }
        }
        static const QRegularExpression reference(u"\\[[^\\]]*\\](?:!\\[[^\\]]*\\])*"_qs);
        QString run;
        qsizetype last = 0;
        for (auto it = reference.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            const QString name = m.captured(0).remove(u'[').remove(u']').toLower();
            const bool isParameter = declaredDate.count(name) || name.contains(u'!');
            if (!isParameter || (m.capturedStart() > 0 && sql[m.capturedStart() - 1] == u'.'))
                continue;
            QVariant v = QVariant(10248);
            if (declaredDate.count(name) && declaredDate[name])
                v = QDateTime(name.contains(u"end"_qs) ? QDate(2030, 12, 31) : QDate(1990, 1, 1),
                              QTime());
            form.push_back({u"par"_qs + index + u'_' + QString::number(values.size()),
                            v.typeId() == QMetaType::QDateTime
                                ? v.toDateTime().toString(u"dd/MM/yyyy"_qs)
                                : v.toString()});
            values.push_back(v);
            run += sql.mid(last, m.capturedStart() - last) + u'?';
            last = m.capturedEnd();
        }
        sql = run + sql.mid(last);
        std::vector<std::vector<QVariant>> expected;
        try {
            expected = nord.query(sql, values);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the test engine cannot run it: " << e.what();
            continue;
        }
        const AspResponse r = nord.post(u"Nord.asp"_qs, form);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const QList<int> c = counts(r.text());
        const std::vector<QStringList> page = gridCells(r.text());
        bool same = c.value(0) == int(expected.size());
        EXPECT_EQ(c.value(0), int(expected.size())) << r.text().toStdString();
        // A query without ORDER BY has no order of its own: its page must hold 20 of its rows,
        // each once, in whatever order the page reads them.
        static const QRegularExpression orderBy(u"\\bORDER\\s+BY\\b"_qs,
                                                QRegularExpression::CaseInsensitiveOption);
        if (same && !orderBy.match(sql).hasMatch()) {
            std::vector<bool> used(expected.size(), false);
            const std::size_t shown = std::min<std::size_t>(20, expected.size());
            if (page.size() != shown) {
                ADD_FAILURE() << page.size() << " rows shown, " << shown << " expected";
                same = false;
            }
            for (std::size_t i = 0; same && i < page.size(); ++i) {
                bool found = false;
                for (std::size_t e = 0; !found && e < expected.size(); ++e) {
                    if (used[e] || page[i].size() != qsizetype(expected[e].size()))
                        continue;
                    bool all = true;
                    for (std::size_t j = 0; all && j < expected[e].size(); ++j)
                        all = sameCell(page[i][j], expected[e][j]);
                    if (all)
                        used[e] = found = true;
                }
                if (!found) {
                    ADD_FAILURE() << "row " << i << " ('" << page[i].join(u"', '"_qs).toStdString()
                                  << "') is not one of the query's rows";
                    same = false;
                }
            }
            if (same)
                ++right;
            else
                wrong << q.name;
            continue;
        }
        for (std::size_t i = 0; same && i < std::min<std::size_t>(20, expected.size()); ++i) {
            if (i >= page.size() || page[i].size() != qsizetype(expected[i].size())) {
                ADD_FAILURE() << "row " << i << ": " << (i < page.size() ? page[i].size() : -1)
                              << " cells, " << expected[i].size() << " expected";
                same = false;
                break;
            }
            for (std::size_t j = 0; j < expected[i].size(); ++j)
                if (!sameCell(page[i][j], expected[i][j])) {
                    ADD_FAILURE() << "row " << i << " column " << j << ": page '"
                                  << page[i][j].toStdString() << "', engine '"
                                  << expected[i][j].toString().toStdString() << "'";
                    same = false;
                    break;
                }
        }
        if (same)
            ++right;
        else
            wrong << q.name;
    }
    // Northwind's select queries (its union and crosstab queries are not offered).
    EXPECT_EQ(checked, 20);
    EXPECT_EQ(right, checked) << "wrong: " << wrong.join(u", "_qs).toStdString();
}

// Two tabs on one record: the second saves a change; the first, still showing the old values,
// is refused naming the record, writes nothing and keeps what was typed; saving again after
// the warning replaces the current values.
TEST_F(PageRuns, StaleSaveIsRefused) {
    makeSite();
    const QString q = QString::number(queryIndex(u"Clienti"_qs));
    const AspForm open = {{u"qry"_qs, q}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, u"3"_qs}};
    const AspResponse tab1 = post(open);
    const AspResponse tab2 = post(open);
    ASSERT_TRUE(tab1.text().contains(u"<h2>Modifica record"_qs)) << tab1.text().toStdString();
    const QString tok = token(tab2.text());
    // Columns: 0 IdCliente (key), 1 Nome, 2 Attivo, 3 Provincia.
    AspResponse r = post({{u"qry"_qs, q},
                          {u"azione"_qs, u"salva"_qs},
                          {u"chiavi"_qs, u"3"_qs},
                          {u"token"_qs, tok},
                          {u"orig"_qs, shown(tab2.text())},
                          {u"c1"_qs, u"Città Ελληνικά €"_qs},
                          {u"c2"_qs, u"0"_qs},
                          {u"c2"_qs, u"1"_qs},
                          {u"c3"_qs, u"99"_qs}});
    ASSERT_TRUE(r.text().contains(u"Modifiche salvate."_qs)) << r.text().toStdString();

    r = post({{u"qry"_qs, q},
              {u"azione"_qs, u"salva"_qs},
              {u"chiavi"_qs, u"3"_qs},
              {u"token"_qs, tok},
              {u"orig"_qs, shown(tab1.text())},
              {u"c1"_qs, u"Nome nuovo"_qs},
              {u"c2"_qs, u"0"_qs},
              {u"c2"_qs, u"1"_qs},
              {u"c3"_qs, u"30"_qs}});
    const QString text = unescape(r.text());
    EXPECT_TRUE(
        text.contains(u"il record Client. IdCliente 3 e' stato modificato da un altro utente"_qs))
        << r.text().toStdString();
    EXPECT_FALSE(text.contains(u"Modifiche salvate."_qs));
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 3, u"Nome"_qs).toString(),
              u"Città Ελληνικά €"_qs);
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 3, u"Provincia"_qs).toInt(), 99);
    EXPECT_EQ(unescape(editValue(r.text(), 1)), u"Nome nuovo"_qs);
    EXPECT_EQ(editValue(r.text(), 3), u"30"_qs);

    // A change made meanwhile outside the page is caught the same way.
    const AspResponse tab3 = post(open);
    site->query(u"UPDATE Clienti SET Provincia = 7 WHERE IdCliente = 3"_qs);
    r = post({{u"qry"_qs, q},
              {u"azione"_qs, u"salva"_qs},
              {u"chiavi"_qs, u"3"_qs},
              {u"token"_qs, tok},
              {u"orig"_qs, shown(tab3.text())},
              {u"c1"_qs, u"Altro nome"_qs},
              {u"c2"_qs, u"1"_qs},
              {u"c3"_qs, u"99"_qs}});
    EXPECT_TRUE(r.text().contains(u"modificato da un altro utente"_qs)) << r.text().toStdString();
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 3, u"Provincia"_qs).toInt(), 7);

    // Saving again from the warned form replaces the current values.
    r = post({{u"qry"_qs, q},
              {u"azione"_qs, u"salva"_qs},
              {u"chiavi"_qs, u"3"_qs},
              {u"token"_qs, tok},
              {u"orig"_qs, shown(r.text())},
              {u"c1"_qs, u"Altro nome"_qs},
              {u"c2"_qs, u"1"_qs},
              {u"c3"_qs, u"99"_qs}});
    EXPECT_TRUE(r.text().contains(u"Modifiche salvate."_qs)) << r.text().toStdString();
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 3, u"Nome"_qs).toString(), u"Altro nome"_qs);
    // A save that does not carry the shown values (an old form) changes nothing.
    r = post({{u"qry"_qs, q},
              {u"azione"_qs, u"salva"_qs},
              {u"chiavi"_qs, u"3"_qs},
              {u"token"_qs, tok},
              {u"c1"_qs, u"Senza valori"_qs},
              {u"c3"_qs, u"1"_qs}});
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 3, u"Nome"_qs).toString(), u"Altro nome"_qs);
}

// A Null text left untouched stays Null; a text emptied becomes Null, not "".
TEST_F(PageRuns, UntouchedNullStaysNull) {
    makeSite();
    const QString q = QString::number(queryIndex(u"Fatture"_qs));
    const auto saveAs = [&](int key, const QString& note) {
        const AspResponse e = post(
            {{u"qry"_qs, q}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, QString::number(key)}});
        EXPECT_TRUE(e.text().contains(u"<h2>Modifica record"_qs)) << e.text().toStdString();
        // Columns: 0 IdFattura (key), 1 IdCliente, 2 Data, 3 Importo, 4 Note, 5 Sconto.
        return post({{u"qry"_qs, q},
                     {u"azione"_qs, u"salva"_qs},
                     {u"chiavi"_qs, QString::number(key)},
                     {u"token"_qs, token(e.text())},
                     {u"orig"_qs, shown(e.text())},
                     {u"c1"_qs, editValue(e.text(), 1)},
                     {u"c2"_qs, editValue(e.text(), 2)},
                     {u"c3"_qs, u"81"_qs},
                     {u"c4"_qs, note},
                     {u"c5"_qs, editValue(e.text(), 5)}});
    };
    AspResponse r = saveAs(101, u""_qs);
    ASSERT_TRUE(r.text().contains(u"Modifiche salvate."_qs)) << r.text().toStdString();
    EXPECT_DOUBLE_EQ(cell(u"Fatture"_qs, u"IdFattura"_qs, 101, u"Importo"_qs).toDouble(), 81.0);
    EXPECT_TRUE(cell(u"Fatture"_qs, u"IdFattura"_qs, 101, u"Note"_qs).isNull());
    r = saveAs(100, u""_qs);
    ASSERT_TRUE(r.text().contains(u"Modifiche salvate."_qs)) << r.text().toStdString();
    EXPECT_TRUE(cell(u"Fatture"_qs, u"IdFattura"_qs, 100, u"Note"_qs).isNull());
}

// Alone in its folder the page asks for a login of its own, with the site's users and rules;
// its logout returns to a page that exists; its errors go to its own App_Data.
TEST_F(PageRuns, LoginOfItsOwn) {
    makeSite({u"qSql(1) = \"SELECT Nessuno FROM Nessuna\""_qs});
    site->newSession();
    // No data before the login.
    AspResponse r = site->get(u"Pagina.asp"_qs);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.text().contains(u"name=\"accesso\""_qs));
    EXPECT_FALSE(r.text().contains(u"Record:"_qs));
    r = site->post(u"Pagina.asp"_qs, {{u"qry"_qs, u"2"_qs}, {u"azione"_qs, u"salva"_qs}});
    EXPECT_TRUE(r.text().contains(u"name=\"accesso\""_qs));
    const QString tok = token(r.text());
    // Without the form's token, with a wrong password: refused.
    r = site->post(
        u"Pagina.asp"_qs,
        {{u"accesso"_qs, u"1"_qs}, {u"utente"_qs, u"admin"_qs}, {u"password"_qs, u"tavol589"_qs}});
    EXPECT_TRUE(r.text().contains(u"Richiesta non valida o scaduta"_qs)) << r.text().toStdString();
    for (int i = 0; i < 5; ++i) {
        r = site->post(u"Pagina.asp"_qs, {{u"accesso"_qs, u"1"_qs},
                                          {u"token"_qs, tok},
                                          {u"utente"_qs, u"admin"_qs},
                                          {u"password"_qs, u"sbagliata"_qs}});
        EXPECT_TRUE(r.text().contains(u"Utente o password non validi."_qs));
    }
    // After five wrong passwords the name waits, even with the right one.
    r = site->post(u"Pagina.asp"_qs, {{u"accesso"_qs, u"1"_qs},
                                      {u"token"_qs, tok},
                                      {u"utente"_qs, u"admin"_qs},
                                      {u"password"_qs, u"tavol589"_qs}});
    EXPECT_TRUE(r.text().contains(u"Troppi tentativi"_qs)) << r.text().toStdString();
    site->restartApplication();
    site->newSession();
    logIn(*site, u"Pagina.asp"_qs);
    // Logged in: the grid; the failing query's details go to App_Data/Errori.log.
    r = post({{u"qry"_qs, u"1"_qs}});
    EXPECT_TRUE(r.text().contains(u"La query non puo' essere eseguita (riferimento "_qs))
        << r.text().toStdString();
    // (written as Unicode text, UTF-16 with its mark)
    QFile logFile(site->root() + u"/App_Data/Errori.log"_qs);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = logFile.readAll();
    const QString log =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(log.contains(u"FROM Nessuna"_qs)) << log.toStdString();
    // Logout goes back to the page itself, which asks for the login again.
    r = site->get(u"Pagina.asp"_qs, u"logout=1"_qs);
    EXPECT_EQ(r.status, 302);
    EXPECT_TRUE(r.redirect.endsWith(u"Pagina.asp"_qs)) << r.redirect.toStdString();
    r = site->get(u"Pagina.asp"_qs);
    EXPECT_TRUE(r.text().contains(u"name=\"accesso\""_qs));

    // Beside a site, the site's own login page is used.
    core::writeFileAtomic(site->root() + u"/Login.asp"_qs, "<% Response.Write \"login\" %>");
    r = site->get(u"Pagina.asp"_qs);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.redirect, u"Login.asp"_qs);
}

// An editable query of two joined tables: the warning that a change reaches every linked row
// stands on the bar of the table whose key the join uses; the joining field of the other table
// is shown but cannot be changed from this form.
TEST_F(PageRuns, JoinWarningAndLinkField) {
    makeSite({u"qSql(5) = \"SELECT Fatture.Importo, Fatture.IdCliente, Clienti.Nome FROM Fatture "
              u"INNER JOIN Clienti ON Fatture.IdCliente = Clienti.IdCliente\""_qs,
              u"Dim qModif(9)"_qs, u"qModif(5) = True"_qs});
    AspResponse r = post({{u"qry"_qs, u"5"_qs}});
    ASSERT_TRUE(h1(r.text()).contains(u"Fatture per cliente"_qs)) << h1(r.text()).toStdString();
    const QStringList keys = rowKeys(r.text());
    ASSERT_EQ(keys.size(), 4);
    r = post({{u"qry"_qs, u"5"_qs}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, u"102,2"_qs}});
    const QString html = r.text();
    ASSERT_TRUE(html.contains(u"<h2>Modifica record"_qs)) << html.toStdString();
    const qsizetype fatture = html.indexOf(u"<div class='edtit'>Tabella Fatture"_qs);
    const qsizetype clienti = html.indexOf(u"<div class='edtit'>Tabella Clienti"_qs);
    ASSERT_TRUE(fatture >= 0 && clienti >= 0);
    const QString warning = u"le modifiche valgono per tutte le righe collegate"_qs;
    EXPECT_FALSE(
        html.mid(fatture, html.indexOf(u"</div>"_qs, fatture) - fatture).contains(warning));
    EXPECT_TRUE(html.mid(clienti, html.indexOf(u"</div>"_qs, clienti) - clienti).contains(warning));
    EXPECT_TRUE(html.contains(u"IdCliente (collegamento)"_qs));
    EXPECT_FALSE(html.contains(u"name='c1'"_qs));
    // A link field posted anyway is not written; the other columns are.
    r = post({{u"qry"_qs, u"5"_qs},
              {u"azione"_qs, u"salva"_qs},
              {u"chiavi"_qs, u"102,2"_qs},
              {u"token"_qs, token(html)},
              {u"orig"_qs, shown(html)},
              {u"c0"_qs, u"55,5"_qs},
              {u"c1"_qs, u"3"_qs},
              {u"c2"_qs, u"D'Amico & C."_qs}});
    EXPECT_TRUE(r.text().contains(u"Modifiche salvate."_qs)) << r.text().toStdString();
    EXPECT_EQ(cell(u"Fatture"_qs, u"IdFattura"_qs, 102, u"IdCliente"_qs).toInt(), 2);
    EXPECT_DOUBLE_EQ(cell(u"Fatture"_qs, u"IdFattura"_qs, 102, u"Importo"_qs).toDouble(), 55.5);
    EXPECT_EQ(cell(u"Clienti"_qs, u"IdCliente"_qs, 2, u"Nome"_qs).toString(), u"D'Amico & C."_qs);
}

// A page reads only its rows: walking the pages forwards with the next button, backwards with
// the previous one, or jumping to each page by number gives every row once, in the query's
// order, also where the order has ties (the keys of the query's tables break them); each
// request fetches at most a page and one row besides the count and the filter list, which
// the session keeps; a page a few numbers away is read from the rows shown. Rows deleted or
// added between two requests neither repeat nor skip a row on the next page or a few pages
// on, and two tabs on the same query page independently.
TEST_F(PageRuns, PagesReadOnlyTheirRowsAndFollowTheOrder) {
    makeSite();
    // Ties in the order (name descending, then date): five invoices of one customer on one day.
    std::vector<std::vector<QVariant>> fatture = {
        {100, 1, QDateTime(QDate(2026, 1, 5), QTime()), 120.5, u"prima"_qs, 0.0},
        {101, 1, QDateTime(QDate(2026, 2, 6), QTime()), 80.0, QVariant(), 0.1},
        {102, 2, QDateTime(QDate(2026, 3, 7), QTime()), 99.99, u"Luleå"_qs, 0.0},
        {103, 3, QDateTime(QDate(2026, 4, 8), QTime()), 10.0, QVariant(), 0.0}};
    for (int i = 0; i < 5; ++i)
        fatture.push_back(
            {110 - i, 1, QDateTime(QDate(2026, 1, 5), QTime()), 5.0 + i, QVariant(), 0.0});
    site->setTable(u"Fatture"_qs,
                   {{u"IdFattura"_qs, u"Long"_qs, true},
                    {u"IdCliente"_qs, u"Long"_qs},
                    {u"Data"_qs, u"Date"_qs, false, true},
                    {u"Importo"_qs, u"Currency"_qs},
                    {u"Note"_qs, u"Memo"_qs},
                    {u"Sconto"_qs, u"Double"_qs}},
                   fatture);
    static const QRegularExpression anchorRe(u"name=\"ancora\" value=\"([^\"]*)\""_qs);
    auto anchor = [](const AspResponse& r) {
        return unescape(anchorRe.match(r.text()).captured(1));
    };

    struct Case {
        const char16_t* query;
        int perPage;
        int rows;
    };
    for (const Case& c : {Case{u"Fatture per cliente", 2, 9}, Case{u"Lunga", 20, 600}}) {
        const QString q = QString::number(queryIndex(QString::fromUtf16(c.query)));
        const QString per = QString::number(c.perPage);
        const int pages = (c.rows + c.perPage - 1) / c.perPage;
        SCOPED_TRACE(QString::fromUtf16(c.query).toStdString());
        // The first request counts the rows and reads the filter list; the session keeps both.
        post({{u"qry"_qs, q}, {u"righe"_qs, per}});
        // By number, each page on its own.
        QStringList byNumber;
        for (int p = 1; p <= pages; p += (pages > 6 ? pages / 6 : 1)) {
            const AspResponse r =
                post({{u"qry"_qs, q}, {u"righe"_qs, per}, {u"pg"_qs, QString::number(p)}});
            const QStringList keys = rowKeys(r.text());
            EXPECT_EQ(counts(r.text()), (QList<int>{c.rows, p, pages}));
            EXPECT_EQ(keys.size(), std::min(c.perPage, c.rows - (p - 1) * c.perPage)) << p;
            EXPECT_LE(r.rowsFetched, c.perPage + 1) << "page " << p;
            if (pages <= 6)
                byNumber << keys;
        }
        // Forwards with "next" from the first page, then backwards with "prev" from the last.
        AspResponse r = post({{u"qry"_qs, q}, {u"righe"_qs, per}, {u"nav"_qs, u"first"_qs}});
        QStringList forwards = rowKeys(r.text());
        for (int p = 1; p < pages; ++p) {
            r = post({{u"qry"_qs, q},
                      {u"righe"_qs, per},
                      {u"pg"_qs, QString::number(p)},
                      {u"nav"_qs, u"next"_qs},
                      {u"ancora"_qs, anchor(r)}});
            EXPECT_EQ(counts(r.text()).value(1), p + 1);
            EXPECT_LE(r.rowsFetched, c.perPage + 1) << "next to " << p + 1;
            forwards << rowKeys(r.text());
        }
        r = post({{u"qry"_qs, q}, {u"righe"_qs, per}, {u"nav"_qs, u"last"_qs}});
        QStringList backwards = rowKeys(r.text());
        for (int p = pages; p > 1; --p) {
            r = post({{u"qry"_qs, q},
                      {u"righe"_qs, per},
                      {u"pg"_qs, QString::number(p)},
                      {u"nav"_qs, u"prev"_qs},
                      {u"ancora"_qs, anchor(r)}});
            EXPECT_EQ(counts(r.text()).value(1), p - 1);
            EXPECT_LE(r.rowsFetched, c.perPage + 1) << "prev to " << p - 1;
            backwards = rowKeys(r.text()) + backwards;
        }
        EXPECT_EQ(forwards.size(), c.rows);
        EXPECT_EQ(forwards.removeDuplicates(), 0);
        EXPECT_EQ(backwards, forwards);
        if (!byNumber.isEmpty())
            EXPECT_EQ(byNumber, forwards);
        // A page a few numbers on or back from the page shown, as its pager offers them.
        if (pages >= 20) {
            const int from = pages / 2;
            const AspResponse shownPage =
                post({{u"qry"_qs, q}, {u"righe"_qs, per}, {u"pg"_qs, QString::number(from)}});
            for (const int to : {from + 3, from - 3, from + 2, from - 4}) {
                r = post({{u"qry"_qs, q},
                          {u"righe"_qs, per},
                          {u"pg"_qs, QString::number(to)},
                          {u"ancora"_qs, anchor(shownPage)}});
                EXPECT_EQ(counts(r.text()).value(1), to);
                EXPECT_EQ(rowKeys(r.text()), forwards.mid((to - 1) * c.perPage, c.perPage))
                    << "from page " << from << " to page " << to;
                EXPECT_LE(r.rowsFetched, c.perPage + 1) << "to page " << to;
            }
        }
    }
    // The ties come in the order of the invoice numbers, after the other rows of the day.
    const QString fq = QString::number(queryIndex(u"Fatture per cliente"_qs));
    AspResponse r = post({{u"qry"_qs, fq}, {u"righe"_qs, u"9"_qs}});
    EXPECT_EQ(rowKeys(r.text()).join(u' '),
              u"1,100 1,106 1,107 1,108 1,109 1,110 1,101 2,102 3,103"_qs);

    // Rows deleted and added between two requests: "next" starts after the last row shown.
    const QString lunga = QString::number(queryIndex(u"Lunga"_qs));
    const AspResponse first = post({{u"qry"_qs, lunga}, {u"righe"_qs, u"20"_qs}});
    EXPECT_EQ(rowKeys(first.text()).value(19), u"20"_qs);
    site->query(u"DELETE FROM Lunga WHERE C01 = 5"_qs);
    // A second tab moves elsewhere meanwhile; the first one's next page does not change.
    post({{u"qry"_qs, lunga}, {u"righe"_qs, u"20"_qs}, {u"pg"_qs, u"17"_qs}});
    r = post({{u"qry"_qs, lunga},
              {u"righe"_qs, u"20"_qs},
              {u"pg"_qs, u"1"_qs},
              {u"nav"_qs, u"next"_qs},
              {u"ancora"_qs, anchor(first)}});
    EXPECT_EQ(rowKeys(r.text()).value(0), u"21"_qs);
    EXPECT_EQ(rowKeys(r.text()).value(19), u"40"_qs);
    // The last page by number, with the count kept from before the delete: the last rows.
    r = post({{u"qry"_qs, lunga}, {u"righe"_qs, u"20"_qs}, {u"nav"_qs, u"last"_qs}});
    EXPECT_EQ(rowKeys(r.text()).value(rowKeys(r.text()).size() - 1), u"600"_qs);
    // Another filter counts again.
    r = post({{u"qry"_qs, lunga}, {u"righe"_qs, u"20"_qs}, {u"selNominativo"_qs, u"5"_qs}});
    EXPECT_EQ(counts(r.text()).value(0), 0);
    r = post({{u"qry"_qs, lunga}, {u"righe"_qs, u"20"_qs}});
    EXPECT_EQ(counts(r.text()).value(0), 599);
    // A jump of a few pages goes on from the rows shown: a row deleted before them meanwhile
    // neither repeats a row nor skips one. Page 10 shows 182-201 (5 is gone), three pages on
    // come 242-261, whatever happened to row 100.
    const AspResponse tenth =
        post({{u"qry"_qs, lunga}, {u"righe"_qs, u"20"_qs}, {u"pg"_qs, u"10"_qs}});
    EXPECT_EQ(rowKeys(tenth.text()).value(0), u"182"_qs);
    site->query(u"DELETE FROM Lunga WHERE C01 = 100"_qs);
    r = post({{u"qry"_qs, lunga},
              {u"righe"_qs, u"20"_qs},
              {u"pg"_qs, u"13"_qs},
              {u"ancora"_qs, anchor(tenth)}});
    EXPECT_EQ(rowKeys(r.text()).value(0), u"242"_qs);
    EXPECT_EQ(rowKeys(r.text()).value(19), u"261"_qs);
}

// A column of a table field is headed by the field's caption, in the grid, the edit form, the
// filter's label and the page's messages; a column the query names keeps its name, an
// expression its text; a caption that meets the same heading from another table, or a field
// name shared by two tables, takes the table's label. Without the project's option the
// headings are the fields' names.
TEST_F(PageRuns, CaptionsHeadTheColumnsOfTheirFields) {
    makeCaptionSite(true);
    const QString importo = u"Importo € <IVA & \"bollo\">"_qs;
    struct Case {
        QString query;
        QStringList headings;
        QString filter;
    };
    const std::vector<Case> cases = {
        {u"Clienti"_qs,
         {u"Codice cliente"_qs, u"Ragione sociale"_qs, u"Attivo"_qs, u"Codice"_qs, u"Apri"_qs},
         u"Ragione sociale"_qs},
        {u"Fatture (tabella"_qs,
         {u"Codice"_qs, u"Codice cliente"_qs, u"Data d'emissione"_qs, importo, u"Note"_qs,
          u"Sconto"_qs, u"Apri"_qs},
         u"Codice"_qs},
        {u"Fatture per cliente"_qs,
         {u"Ragione sociale"_qs, u"Data d'emissione"_qs, importo, u"Apri"_qs},
         u"Ragione sociale"_qs},
        {u"Vendite"_qs,
         {u"Ragione sociale"_qs, u"Data d'emissione"_qs, u"Totale"_qs},
         u"Ragione sociale"_qs},
        {u"Con alias"_qs,
         {u"Cliente"_qs, u"Data d'emissione"_qs, u"Imponibile"_qs, u"Codice cliente (Fattur.)"_qs,
          u"Codice cliente (Client.)"_qs, u"Apri"_qs},
         u"Data d'emissione"_qs},
        {u"Codici"_qs, {u"Codice (Client.)"_qs, u"Codice (Fattur.)"_qs, u"Apri"_qs}, u"Codice"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const AspResponse r = post({{u"qry"_qs, QString::number(queryIndex(c.query))}});
        EXPECT_EQ(headings(r.text()), c.headings);
        EXPECT_EQ(filterLabel(r.text()), c.filter);
    }

    // The edit form: the captions as labels, and in the message of a value that is not a date.
    const QString fatture = QString::number(queryIndex(u"Fatture (tabella"_qs));
    AspResponse r =
        post({{u"qry"_qs, fatture}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, u"100"_qs}});
    EXPECT_EQ(labels(r.text()),
              (QStringList{u"Codice (chiave)"_qs, u"Codice cliente"_qs, u"Data d'emissione"_qs,
                           importo, u"Note"_qs, u"Sconto"_qs}));
    r = post({{u"qry"_qs, fatture},
              {u"azione"_qs, u"salva"_qs},
              {u"chiavi"_qs, u"100"_qs},
              {u"token"_qs, token(r.text())},
              {u"orig"_qs, shown(r.text())},
              {u"c1"_qs, u"1"_qs},
              {u"c2"_qs, u"domani"_qs},
              {u"c3"_qs, u"120,5"_qs},
              {u"c4"_qs, u"prima"_qs},
              {u"c5"_qs, u"0"_qs}});
    EXPECT_TRUE(
        unescape(r.text()).contains(u"Data non valida nel campo Data d'emissione: domani"_qs))
        << r.text().toStdString();

    // The project's option off: the fields' names.
    site.reset();
    QDir(home.filePath(u"sito"_qs)).removeRecursively();
    makeCaptionSite(false);
    r = post({{u"qry"_qs, QString::number(queryIndex(u"Con alias"_qs))}});
    EXPECT_EQ(headings(r.text()),
              (QStringList{u"Cliente"_qs, u"Data"_qs, u"Imponibile"_qs, u"IdCliente (Fattur.)"_qs,
                           u"IdCliente (Client.)"_qs, u"Apri"_qs}));
    EXPECT_EQ(filterLabel(r.text()), u"Data"_qs);
}

// Northwind's captions, as our reader finds them in the file, head the columns of its tables and
// saved queries: a column the query names keeps its name, a field name that two tables of the
// query share takes the table's label, a field without a caption keeps its name.
TEST_F(NorthwindPage, CaptionsReadFromTheFileHeadTheColumns) {
    if (!openNorthwind())
        GTEST_SKIP() << "the Access fixtures are missing (" << fixtures.toStdString() << ")";
    ASSERT_TRUE(app->state.myStruct.useMetadata);
    const std::unique_ptr<AspSite> page = everyTablePage();
    ASSERT_TRUE(page);
    AspSite& nord = *page;

    const QString html = nord.get(u"Nord.asp"_qs).text();
    auto indexOf = [&](const QString& title) {
        const QRegularExpression re(u"<option value='(\\d+)'( selected)?>\\d+ - "_qs +
                                    QRegularExpression::escape(title) + u" \\("_qs);
        return re.match(html).captured(1);
    };
    struct Case {
        QString query;
        QStringList headings; // the first ones
        QString filter;
    };
    const std::vector<Case> cases = {
        {u"Orders"_qs,
         {u"Order ID"_qs, u"Customer"_qs, u"Employee"_qs, u"Order Date"_qs, u"Required Date"_qs,
          u"Shipped Date"_qs, u"Ship Via"_qs, u"Freight"_qs, u"Ship Name"_qs, u"Ship Address"_qs,
          u"Ship City"_qs, u"Ship Region"_qs, u"Ship Postal Code"_qs, u"Ship Country"_qs},
         u"Customer"_qs},
        {u"Order Details Extended"_qs,
         {u"Order ID"_qs, u"Product"_qs, u"Product Name"_qs, u"Unit Price"_qs, u"Quantity"_qs,
          u"Discount"_qs, u"ExtendedPrice"_qs},
         u"Order ID"_qs},
        {u"Invoices"_qs,
         {u"Ship Name"_qs,
          u"Ship Address"_qs,
          u"Ship City"_qs,
          u"Ship Region"_qs,
          u"Ship Postal Code"_qs,
          u"Ship Country"_qs,
          u"Customer"_qs,
          u"Company Name (Custom.)"_qs,
          u"Address"_qs,
          u"City"_qs,
          u"Region"_qs,
          u"Postal Code"_qs,
          u"Country"_qs,
          u"Salesperson"_qs,
          u"Order ID"_qs,
          u"Order Date"_qs,
          u"Required Date"_qs,
          u"Shipped Date"_qs,
          u"Company Name (Shippe.)"_qs,
          u"Product"_qs,
          u"Product Name"_qs,
          u"Unit Price"_qs,
          u"Quantity"_qs,
          u"Discount"_qs,
          u"ExtendedPrice"_qs,
          u"Freight"_qs},
         u"Ship Name"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const QString index = indexOf(c.query);
        ASSERT_FALSE(index.isEmpty()) << html.toStdString();
        const AspResponse r = nord.post(u"Nord.asp"_qs, {{u"qry"_qs, index}});
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(headings(r.text()).mid(0, c.headings.size()), c.headings);
        EXPECT_EQ(filterLabel(r.text()), c.filter);
    }
}
