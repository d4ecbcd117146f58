// The single query page's save when it cannot or must not write: the database refusing one of
// the UPDATEs or the commit, a value refused after the first UPDATE ran, a post without the
// session's form token. Whatever the reason, no row of any table changes; the forms are
// posted as the browser posts the page's own form.

#include "page_helpers.h"
#include "single_fixture.h"

#include "asp_runner.h"

#include "core/text_file.h"
#include "generator/common/sink.h"
#include "generator/single/auto_include.h"
#include "generator/single/pagina_unica.h"
#include "generator/single/run.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <ostream>

// Readable values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << (v.isNull() ? std::string("<null>") : v.toString().toStdString());
}
QT_END_NAMESPACE

using namespace zolvent;
using namespace zolvent::single;
using namespace zolvent::single::testing;
using namespace zolvent::asptest;

namespace {

// HTML text as the browser reads it: character references decoded.
QString unescape(QString s) {
    static const QRegularExpression numeric(u"&#(\\d+);"_qs);
    for (auto m = numeric.match(s); m.hasMatch(); m = numeric.match(s, m.capturedStart() + 1))
        s.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
    s.replace(u"&quot;"_qs, u"\""_qs).replace(u"&lt;"_qs, u"<"_qs).replace(u"&gt;"_qs, u">"_qs);
    s.replace(u"&nbsp;"_qs, u"\u00a0"_qs).replace(u"&amp;"_qs, u"&"_qs);
    return s;
}

// The fields a browser posts with the page's form frmMain: inputs (ticked check boxes only),
// text areas, the selected (or first) option of each select.
AspForm browserForm(const QString& html) {
    AspForm f;
    const qsizetype start = html.indexOf(u"<form id=\"frmMain\""_qs);
    const qsizetype end = html.indexOf(u"</form>"_qs, start);
    const QString form = html.mid(start, end - start);
    static const QRegularExpression tag(u"<(input|select|textarea)\\b([^>]*)>"_qs);
    static const QRegularExpression attr(u"(\\w+)=(?:\"([^\"]*)\"|'([^']*)')"_qs);
    auto it = tag.globalMatch(form);
    while (it.hasNext()) {
        const auto m = it.next();
        std::map<QString, QString> a;
        auto at = attr.globalMatch(m.captured(2));
        while (at.hasNext()) {
            const auto am = at.next();
            a[am.captured(1)] = unescape(am.captured(2).isNull() ? am.captured(3) : am.captured(2));
        }
        const QString kind = m.captured(1);
        if (a[u"name"_qs].isEmpty() || m.captured(2).contains(u" disabled"_qs))
            continue;
        if (kind == u"input"_qs &&
            (a[u"type"_qs] == u"button"_qs || a[u"type"_qs] == u"submit"_qs ||
             (a[u"type"_qs] == u"checkbox"_qs && !m.captured(2).contains(u" checked"_qs))))
            continue;
        QString value = a[u"value"_qs];
        if (kind == u"textarea"_qs) {
            value = unescape(
                form.mid(m.capturedEnd(),
                         form.indexOf(u"</textarea>"_qs, m.capturedEnd()) - m.capturedEnd()));
        } else if (kind == u"select"_qs) {
            const qsizetype close = form.indexOf(u"</select>"_qs, m.capturedEnd());
            static const QRegularExpression opt(
                u"<option value=(?:\"([^\"]*)\"|'([^']*)')( selected)?"_qs);
            auto ot = opt.globalMatch(form.mid(m.capturedEnd(), close - m.capturedEnd()));
            bool first = true;
            while (ot.hasNext()) {
                const auto om = ot.next();
                const QString v =
                    unescape(om.captured(1).isNull() ? om.captured(2) : om.captured(1));
                if (first || !om.captured(3).isEmpty())
                    value = v;
                first = false;
                if (!om.captured(3).isEmpty())
                    break;
            }
        }
        f.emplace_back(a[u"name"_qs], value);
    }
    return f;
}

AspForm with(AspForm form, const std::vector<std::pair<QString, QString>>& set) {
    for (const auto& [k, v] : set) {
        bool found = false;
        for (auto& kv : form)
            if (kv.first == k) {
                kv.second = v;
                found = true;
            }
        if (!found)
            form.emplace_back(k, v);
    }
    return form;
}

AspForm without(AspForm form, const QString& name) {
    std::erase_if(form, [&](const auto& kv) { return kv.first == name; });
    return form;
}

// The hidden "orig" field of the edit form: the values the record was shown with.
QString shown(const QString& html) {
    static const QRegularExpression re(u"name=\"orig\" value=\"([^\"]*)\""_qs);
    return unescape(re.match(html).captured(1));
}

} // namespace

class PageFailures : public SingleFixture {
public:
    // The sales site with the two-table query "Fatture per cliente" editable.
    void SetUp() override {
        SingleFixture::SetUp();
        writeSource();
        selectUsual();
        folder = home.filePath(u"sito"_qs);
        const SingleSnapshot s = snapshot(folder, u"Pagina.asp"_qs, u"101112"_qs);
        writeSinglePage(app->folder, s, folder);
        if (HasFatalFailure())
            return;
        newVisitor();
        if (HasFatalFailure())
            return;
        query = queryIndex(u"Fatture per cliente"_qs);
        ASSERT_GT(query, 0);
        site.reset();
        writeSinglePage(app->folder, s, folder,
                        {u"Dim qModif(%1)"_qs.arg(query + 5), u"qModif(%1) = True"_qs.arg(query)});
        if (HasFatalFailure())
            return;
        newVisitor();
    }

    // A new copy of the site and its tables, and a new visitor, logged in.
    void newVisitor() {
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
                        {3, u"Città"_qs, true, 30}});
        site->setTable(u"Fatture"_qs,
                       {{u"IdFattura"_qs, u"Long"_qs, true},
                        {u"IdCliente"_qs, u"Long"_qs},
                        {u"Data"_qs, u"Date"_qs, false, true},
                        {u"Importo"_qs, u"Currency"_qs},
                        {u"Note"_qs, u"Memo"_qs},
                        {u"Sconto"_qs, u"Double"_qs}},
                       {{100, 1, QDateTime(QDate(2026, 1, 5), QTime()), 120.5, u"prima"_qs, 0.0},
                        {102, 2, QDateTime(QDate(2026, 3, 7), QTime()), 99.99, u"Luleå"_qs, 0.0},
                        {103, 3, QDateTime(QDate(2026, 4, 8), QTime()), 10.0, QVariant(), 0.0}});
    }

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
        return 0;
    }

    AspResponse post(const AspForm& form) {
        AspResponse r = site->post(u"Pagina.asp"_qs, form);
        EXPECT_TRUE(r.ok()) << r.error.toStdString() << "\n" << r.text().toStdString();
        return r;
    }

    // The edit form of D'Amico's invoice 102 as the browser posts it after "salva" with the
    // three columns typed (name, date, amount).
    AspForm saveForm(const QString& nome, const QString& data, const QString& importo) {
        const QString q = QString::number(query);
        AspResponse r = post({{u"qry"_qs, q}});
        r = post(with(browserForm(r.text()),
                      {{u"qry"_qs, q}, {u"azione"_qs, u"edit"_qs}, {u"chiavi"_qs, u"2,102"_qs}}));
        EXPECT_TRUE(r.text().contains(u"<h2>Modifica record"_qs)) << r.text().toStdString();
        EXPECT_EQ(
            unescape(
                QRegularExpression(u"name='c0' value=\"([^\"]*)\""_qs).match(r.text()).captured(1)),
            u"D'Amico"_qs);
        const QString orig = shown(r.text());
        EXPECT_FALSE(orig.isEmpty()) << r.text().toStdString();
        return with(browserForm(r.text()), {{u"azione"_qs, u"salva"_qs},
                                            {u"orig"_qs, orig},
                                            {u"c0"_qs, nome},
                                            {u"c1"_qs, data},
                                            {u"c2"_qs, importo}});
    }

    // Every row of both tables, in order.
    std::vector<std::vector<QVariant>> rows() const {
        auto all = site->table(u"Clienti"_qs).rows;
        for (auto& row : site->table(u"Fatture"_qs).rows)
            all.push_back(row);
        return all;
    }

    void setFaults(const QByteArray& lines) {
        const QString path = QFileInfo(site->databasePath()).dir().filePath(u"faults.txt"_qs);
        if (lines.isEmpty()) {
            QFile::remove(path);
            return;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
    }

    QString folder;
    int query = 0;
    std::unique_ptr<AspSite> site;
};

// Each way the save can fail once the transaction began: nothing of it stays, row by row, and
// the page ends normally (a transaction left pending would be refused when the connection
// closes). The same form saves once the cause is gone.
TEST_F(PageFailures, EveryErrorPathOfTheSaveLeavesEveryRowAsItWas) {
    struct Case {
        const char* what;
        QByteArray faults;
        std::function<void(PageFailures&)> before; // what else happens between edit and save
        const char* nome;
        const char* data;
    };
    const std::vector<Case> cases = {
        {"the first UPDATE refused", "exec 1\n", {}, "Mai salvato", "08/04/2026"},
        {"the second UPDATE refused after the first ran",
         "exec 2\n",
         {},
         "Mai salvato",
         "08/04/2026"},
        {"the commit refused", "commit\n", {}, "Mai salvato", "08/04/2026"},
        {"a value the engine refuses in the second UPDATE (a required date left empty)",
         {},
         {},
         "Mai salvato",
         ""},
        {"the second table's row deleted by someone else meanwhile",
         {},
         [](PageFailures& t) { t.site->query(u"DELETE FROM Fatture WHERE IdFattura = 102"_qs); },
         "Mai salvato",
         "08/04/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newVisitor();
        const AspForm form =
            saveForm(QString::fromUtf8(c.nome), QString::fromUtf8(c.data), u"123,45"_qs);
        if (c.before)
            c.before(*this);
        const auto before = rows();
        setFaults(c.faults);
        const AspResponse r = post(form);
        setFaults({});
        EXPECT_TRUE(r.text().contains(u"Errore in salvataggio: "_qs)) << r.text().toStdString();
        EXPECT_FALSE(r.text().contains(u"Modifiche salvate."_qs));
        const auto after = rows();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << "row " << i;
        if (c.before)
            continue;
        if (!c.faults.isEmpty()) {
            // The same form, the fault gone: both tables change.
            const AspResponse ok = post(form);
            EXPECT_TRUE(ok.text().contains(u"Modifiche salvate."_qs)) << ok.text().toStdString();
            EXPECT_EQ(site->query(u"SELECT Nome FROM Clienti WHERE IdCliente = 2"_qs)
                          .at(0)
                          .at(0)
                          .toString(),
                      QString::fromUtf8(c.nome));
            EXPECT_DOUBLE_EQ(site->query(u"SELECT Importo FROM Fatture WHERE IdFattura = 102"_qs)
                                 .at(0)
                                 .at(0)
                                 .toDouble(),
                             123.45);
        }
    }
}

// The save, posted from the page's own form, is done with the session's token and refused,
// writing nothing, without it: from a session (logged in) that never got the form, with an
// empty token, with another logged-in session's token.
TEST_F(PageFailures, ASaveWithoutTheSessionsTokenWritesNothing) {
    AspSite other(folder);
    logIn(other, u"Pagina.asp"_qs);
    ASSERT_FALSE(HasFatalFailure());
    const QString othersToken = other.session(u"Token"_qs).toString();
    ASSERT_EQ(othersToken.size(), 32);
    enum class Token { Right, FreshSessionWithout, Empty, OtherSessions };
    for (const Token variant :
         {Token::Right, Token::FreshSessionWithout, Token::Empty, Token::OtherSessions}) {
        SCOPED_TRACE("token variant " + std::to_string(int(variant)));
        newVisitor();
        AspForm form = saveForm(u"Da un altro sito"_qs, u"01/02/2026"_qs, u"1"_qs);
        ASSERT_NE(site->session(u"Token"_qs).toString(), othersToken);
        const auto before = rows();
        switch (variant) {
        case Token::Right:
            break;
        case Token::FreshSessionWithout:
            site->newSession();
            logIn(*site, u"Pagina.asp"_qs);
            ASSERT_FALSE(HasFatalFailure());
            form = without(form, u"token"_qs);
            break;
        case Token::Empty:
            form = with(form, {{u"token"_qs, {}}});
            break;
        case Token::OtherSessions:
            form = with(form, {{u"token"_qs, othersToken}});
            break;
        }
        const AspResponse r = post(form);
        if (variant == Token::Right) {
            EXPECT_TRUE(r.text().contains(u"Modifiche salvate."_qs)) << r.text().toStdString();
            EXPECT_NE(rows(), before);
            continue;
        }
        EXPECT_TRUE(r.text().contains(u"nessuna modifica eseguita"_qs)) << r.text().toStdString();
        EXPECT_TRUE(r.text().contains(u"Richiesta non valida o scaduta"_qs))
            << r.text().toStdString();
        EXPECT_EQ(rows(), before);
    }
}

// The page sets its code page before it reads the form: accented text typed in the edit form
// and in the filter arrives whole.
TEST_F(PageFailures, PostedAccentedTextArrivesWhole) {
    const QString typed = u"Niccolò Ελλάς €"_qs;
    const AspResponse r = post(saveForm(typed, u"07/03/2026"_qs, u"99,99"_qs));
    EXPECT_TRUE(r.text().contains(u"Modifiche salvate."_qs)) << r.text().toStdString();
    EXPECT_EQ(
        site->query(u"SELECT Nome FROM Clienti WHERE IdCliente = 2"_qs).at(0).at(0).toString(),
        typed);
    EXPECT_EQ(r.codePage, 65001);
    const AspResponse filtered =
        post({{u"qry"_qs, QString::number(query)}, {u"selNominativo"_qs, typed}});
    static const QRegularExpression keys(u"ondblclick=\"apriRecord\\('([^']*)'\\);\""_qs);
    QStringList shown;
    for (auto it = keys.globalMatch(filtered.text()); it.hasNext();)
        shown << it.next().captured(1);
    EXPECT_EQ(shown, QStringList{u"2,102"_qs}) << filtered.text().toStdString();
}
