// The refusal paths of the generated site, run request by request under the VBScript runner:
// every changing post without the session's form token, the form read in the page's own code
// page, saves the database refuses halfway, a key field whose name holds "+", and users whose
// names and passwords carry accents. What is checked is what a visitor would find afterwards:
// the rows of the tables, the users file, the field-selection file, the session.

#include "../site/site_fixture.h"
#include "asp_runner.h"
#include "browser_form.h"

#include "generator/site/run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

// Readable values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// gtest finds PrintTo by argument-dependent lookup, so these overloads sit in Qt's namespace. A
// null QVariant prints as <null>, which keeps a null cell apart from an empty string in failure
// messages.
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << (v.isNull() ? std::string("<null>") : v.toString().toStdString());
}
QT_END_NAMESPACE

using namespace zolvent;
using namespace zolvent::asptest;
using zolvent::tabletpl::browserForm;
using zolvent::tabletpl::pressed;
using zolvent::tabletpl::unescapeHtml;
using zolvent::tabletpl::with;

namespace {

// The site of these tests: a table with an accented field name, and one whose composite key
// has a field named with "+".
QString siteFolder() {
    // Static, so the folder and the site generated into it last until the program ends. The site
    // is generated once and every test starts from it.
    static QTemporaryDir dir;
    // Runs once, on the first call. Later calls return the same path without generating again.
    static const QString folder = [] {
        const QString f = dir.filePath(u"Sito"_qs);
        site::testing::ProjectHome home(f);
        home.changeProject([](repo::Progetto& p) { p.GridNRow = 10; });
        // Each field is name, type, size and, when given, true for a key field. This matches the
        // key flags in kClienti below.
        home.addTable(u"Clienti"_qs, true,
                      {{u"ID"_qs, u"Long"_qs, 4, true},
                       {u"Nome"_qs, u"Testo"_qs, 50},
                       {u"Città"_qs, u"Testo"_qs, 30},
                       {u"Eta"_qs, u"Long"_qs, 4}});
        // A composite key of two text fields, the first named with "+", so key values must
        // round-trip through grid links and query strings.
        home.addTable(u"Listino"_qs, true,
                      {{u"Cod+Art"_qs, u"Testo"_qs, 20, true},
                       {u"Taglia"_qs, u"Testo"_qs, 10, true},
                       {u"Prezzo"_qs, u"Long"_qs, 4}});
        site::Site s = home.site();
        core::RecordingUi ui;
        // ADD_FAILURE rather than ASSERT, because ASSERT_* can only return from a void function
        // and this lambda returns the folder. Tests then fail on their own requests instead of
        // stopping here.
        const site::RunResult r = site::MnuNuovoGenera(home.app->folder, s, ui);
        if (!r.ok())
            ADD_FAILURE() << "generation: " << r.failures.join(u'\n').toStdString();
        // The tests' way in: what a successful login does (session keys, access cookie, token).
        QFile entra(f + u"/Entra.asp"_qs);
        if (entra.open(QIODevice::WriteOnly))
            entra.write("<!--#include file=\"include/Config.inc\"-->\r\n<!--#include "
                        "file=\"include/Common.inc\"-->\r\n"
                        "<%\r\nCall AvviaSessioneUtente(\"admin\")\r\n%>\r\nok\r\n");
        return f;
    }();
    return folder;
}

// The column layout that setTable fills. Key flags and text sizes match the fields given to
// addTable for Clienti.
const std::vector<AspColumn> kClienti = {{u"ID"_qs, u"Long"_qs, true},
                                         {u"Nome"_qs, u"Text"_qs, false, false, 50},
                                         {u"Città"_qs, u"Text"_qs, false, false, 30},
                                         {u"Eta"_qs, u"Long"_qs}};
// Both key columns are flagged, so a row's key is made of both values.
const std::vector<AspColumn> kListino = {{u"Cod+Art"_qs, u"Text"_qs, true, false, 20},
                                         {u"Taglia"_qs, u"Text"_qs, true, false, 10},
                                         {u"Prezzo"_qs, u"Long"_qs}};

// Encodes every character outside the unreserved set, so "+", "|" and blanks reach the page
// intact. For example, "A|B+XL" becomes "A%7CB%2BXL".
QString pct(const QString& s) {
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
}

// The form is taken by value, so the caller's copy is untouched. Every pair with that name is
// removed, duplicates included.
AspForm without(AspForm form, const QString& name) {
    std::erase_if(form, [&](const auto& kv) { return kv.first == name; });
    return form;
}

QString utf16File(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return u"<none>"_qs;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xFF\xFE"))
        return u"<not UTF-16>"_qs + QString::fromLatin1(bytes);
    // Skips the two mark bytes. Integer division drops an odd trailing byte.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

// The form token of another visitor (another session of the same site).
QString otherSessionsToken() {
    // Built once, from a separate AspSite on the same folder. Visiting Login.asp gives that
    // session a token of its own.
    static const QString token = [] {
        AspSite other(siteFolder());
        other.get(u"Login.asp"_qs);
        return other.session(u"Token"_qs).toString();
    }();
    return token;
}

// Needed because TokenRequest's form callback takes a RefusalSite&.
class RefusalSite;

// A changing request of the site: the form as the user sends it from its page.
struct TokenRequest {
    // Label used in SCOPED_TRACE to tell the requests apart.
    const char* what;
    bool loggedIn; // the form comes from a page behind the login
    QString page;  // where the form is posted
    // Builds the form by visiting the site's pages, so any token it carries was issued to the
    // current session.
    std::function<AspForm(RefusalSite&)> form;
};

// One visitor of a fresh copy of the site, with the stand-in tables filled.
class RefusalSite : public ::testing::Test {
public:
    // Every test starts with its own visitor. The loops below replace it again for each case.
    void SetUp() override { site = newSite(); }

    // Row 3 of Clienti has null Città and Eta. The Listino keys "A+B|XL", "A|B+XL" and "A B|XL"
    // differ only in where the "+" or blank sits, so reading "+" as a blank would pick the wrong
    // row.
    static std::unique_ptr<AspSite> newSite() {
        auto s = std::make_unique<AspSite>(siteFolder());
        s->setTable(u"Clienti"_qs, kClienti,
                    {{1, u"Rossi"_qs, u"Roma"_qs, 40},
                     {2, u"Bianchi"_qs, u"Forlì"_qs, 33},
                     {3, u"Verdi"_qs, QVariant(), QVariant()}});
        s->setTable(u"Listino"_qs, kListino,
                    {{u"A+B"_qs, u"XL"_qs, 10}, {u"A"_qs, u"B+XL"_qs, 20}, {u"A B"_qs, u"XL"_qs, 30}});
        return s;
    }

    // A failed request is reported but still returned, so the caller can go on checking it.
    AspResponse get(const QString& page, const QString& query = {}) {
        AspResponse r = site->get(page, query);
        EXPECT_TRUE(r.ok()) << page.toStdString() << "?" << query.toStdString() << ": " << r.error.toStdString();
        return r;
    }
    AspResponse post(const QString& page, const AspForm& form, const QString& query = {}) {
        AspResponse r = site->post(page, form, query);
        EXPECT_TRUE(r.ok()) << page.toStdString() << " POST: " << r.error.toStdString() << "\n"
                            << r.text().toStdString();
        return r;
    }
    // ASSERT in a helper returns only from enter(), not from the test. Callers carry on after a
    // failed login.
    void enter() { ASSERT_TRUE(get(u"Entra.asp"_qs).ok()); }

    // Everything a changing request could change, as one text.
    QString state() const {
        // Tables row by row, the users file, the Users application value, the field-selection
        // file, and the session's LoggedIn and ModoEdit. A request that changes only the session
        // or a file still makes the text differ.
        QString s;
        for (const QString& t : {u"Clienti"_qs, u"Listino"_qs}) {
            s += t + u':';
            for (const auto& row : site->table(t).rows) {
                for (const QVariant& v : row)
                    s += (v.isNull() ? u"<null>"_qs : v.toString()) + u',';
                s += u';';
            }
            s += u'\n';
        }
        s += u"users:"_qs + utf16File(site->root() + u"/App_Data/Utenti.txt"_qs) + u'\n';
        s += u"Users:"_qs + site->application(u"Users"_qs).toString() + u'\n';
        s += u"selection:"_qs + utf16File(site->root() + u"/CampiSelezionati.ini"_qs) + u'\n';
        s += u"LoggedIn:"_qs + site->session(u"LoggedIn"_qs).toString() + u'\n';
        s += u"ModoEdit:"_qs + site->session(u"ModoEdit"_qs).toString() + u'\n';
        return s;
    }

    // Posts each request's form as the page gives it with the session's token (it must change
    // something), then on fresh copies without it: from a session that never got a form, with
    // an empty token, with another session's token (nothing may change).
    void expectRefusedWithoutToken(const std::vector<TokenRequest>& requests) {
        // Right comes first in the loop below, so each request is shown to work before its token
        // is taken away.
        enum class Token { Right, FreshSessionWithout, Empty, OtherSessions };
        for (const TokenRequest& req : requests) {
            for (const Token variant : {Token::Right, Token::FreshSessionWithout, Token::Empty, Token::OtherSessions}) {
                SCOPED_TRACE(std::string(req.what) + ", token variant " + std::to_string(int(variant)));
                // Each variant starts from a new site, so the change made by the Right variant
                // cannot carry into the refused ones.
                site = newSite();
                if (req.loggedIn)
                    enter();
                AspForm form = req.form(*this);
                // The page's form must already carry a 32-character token; otherwise the variants
                // below would test nothing.
                ASSERT_TRUE(std::any_of(form.begin(), form.end(), [](const auto& kv) {
                    return kv.first == u"token"_qs && kv.second.size() == 32;
                })) << "the page's form carries the token";
                switch (variant) {
                case Token::Right:
                    break;
                case Token::FreshSessionWithout:
                    // A new session that never loaded a page, and a form with no token field at
                    // all.
                    site->newSession();
                    form = without(form, u"token"_qs);
                    break;
                case Token::Empty:
                    // The token field stays in the form but its value is emptied.
                    form = with(form, {{u"token"_qs, {}}});
                    break;
                case Token::OtherSessions:
                    // The other token must be well formed and differ from this session's; an equal
                    // token would make this variant the same as Right.
                    ASSERT_EQ(otherSessionsToken().size(), 32);
                    ASSERT_NE(otherSessionsToken(), site->session(u"Token"_qs).toString());
                    form = with(form, {{u"token"_qs, otherSessionsToken()}});
                    break;
                }
                const QString before = state();
                const AspResponse r = post(req.page, form);
                const QString after = state();
                // Without this check the refusal checks below would pass trivially for a form that
                // never worked.
                if (variant == Token::Right) {
                    EXPECT_NE(after, before) << "the form as the page gives it does its work";
                    continue;
                }
                // Nothing that state() covers may change for any wrong-token variant.
                EXPECT_EQ(after, before);
                // A visitor still inside the site is told why; one without a session is sent to the login.
                if (r.status == 302)
                    EXPECT_EQ(r.redirect, u"Login.asp"_qs);
                else
                    EXPECT_TRUE(r.text().contains(u"Richiesta non valida o scaduta: nessuna modifica eseguita."_qs))
                        << r.text().toStdString();
            }
        }
    }

    // Replaced by newSite(); the previous visitor is destroyed with it.
    std::unique_ptr<AspSite> site;
};

} // namespace

// Every changing request of the site is done with the session's form token and refused,
// changing nothing, without it.
TEST_F(RefusalSite, TablePagePostsWithoutTheSessionsTokenChangeNothing) {
    // Five requests on the table page and its field-selection page. "new record" counts as
    // changing because state() includes the session's ModoEdit.
    expectRefusedWithoutToken({
        {"save of the record shown", true, u"Clienti.asp"_qs,
         [](RefusalSite& t) {
             return pressed(t.get(u"Clienti.asp"_qs), u"salva"_qs, {{u"Nome"_qs, u"Cambiato"_qs}});
         }},
        {"save of a new record", true, u"Clienti.asp"_qs,
         [](RefusalSite& t) {
             const AspResponse page = t.get(u"Clienti.asp"_qs);
             // Pressing "new" returns a blank record form, and its save adds ID 9.
             const AspResponse blank = t.post(u"Clienti.asp"_qs, pressed(page, u"new"_qs));
             return pressed(blank, u"salva"_qs, {{u"ID"_qs, u"9"_qs}, {u"Nome"_qs, u"Nuovo"_qs}});
         }},
        {"delete of the record shown", true, u"Clienti.asp"_qs,
         [](RefusalSite& t) { return pressed(t.get(u"Clienti.asp"_qs), u"cancella"_qs); }},
        {"new record", true, u"Clienti.asp"_qs,
         [](RefusalSite& t) { return pressed(t.get(u"Clienti.asp"_qs), u"new"_qs); }},
        {"field selection", true, u"ClientiCnf.asp"_qs,
         [](RefusalSite& t) {
             // The field-selection form is picked by its id. Dropping chk_ID unticks that field,
             // as a browser leaves an unchecked box out of the post.
             return with(without(browserForm(t.get(u"ClientiCnf.asp"_qs), u"id=\"frmCNF\""_qs), u"chk_ID"_qs),
                         {{u"azioneCNF"_qs, u"salva"_qs}});
         }},
    });
}

TEST_F(RefusalSite, LoginRegistrationAndPasswordPostsWithoutTheSessionsTokenChangeNothing) {
    // Registration and password change are posted by hand. The GET before each one leaves a token
    // in the session, and that token is copied into the form. Login needs no login first.
    expectRefusedWithoutToken({
        {"registration", true, u"Registra.asp"_qs,
         [](RefusalSite& t) {
             // The response is unused; the request only makes the session hold a token.
             const AspResponse page = t.get(u"Registra.asp"_qs);
             return AspForm{{u"azione"_qs, u"nuovo"_qs},
                            {u"nuovoUtente"_qs, u"intruso"_qs},
                            {u"nuovaPwd"_qs, u"x1"_qs},
                            {u"confermaPwd"_qs, u"x1"_qs},
                            {u"token"_qs, t.site->session(u"Token"_qs).toString()}};
         }},
        {"password change", true, u"Registra.asp"_qs,
         [](RefusalSite& t) {
             t.get(u"Registra.asp"_qs);
             return AspForm{{u"azione"_qs, u"cambia"_qs},
                            {u"attualePwd"_qs, u"tavol589"_qs},
                            {u"nuovaPwd"_qs, u"presa"_qs},
                            {u"confermaPwd"_qs, u"presa"_qs},
                            {u"token"_qs, t.site->session(u"Token"_qs).toString()}};
         }},
        {"login", false, u"Login.asp"_qs,
         [](RefusalSite& t) {
             // The login form is picked by its action, then filled with a name and password.
             return with(browserForm(t.get(u"Login.asp"_qs), u"action=\"Login.asp\""_qs),
                         {{u"utente"_qs, u"admin"_qs}, {u"password"_qs, u"tavol589"_qs}});
         }},
    });
}

// Every page that reads a form sets its code page (and declares its charset) before the first
// read: accented text the browser posts in UTF-8 arrives whole.
TEST_F(RefusalSite, PostedAccentedTextArrivesWholeOnEveryPageThatReadsAForm) {
    // Greek letters and the euro sign fall outside Latin-1, so a page reading the post in a
    // single-byte code page would lose them.
    const QString accented = u"Niccolò Città Ελλάς €"_qs;
    struct Case {
        const char* what;
        std::function<AspResponse(RefusalSite&)> post;
        std::function<QString(RefusalSite&, const AspResponse&)> readBack;
    };
    const std::vector<Case> cases = {
        {"login: the name typed is shown again",
         [&](RefusalSite& t) {
             const AspForm f = browserForm(t.get(u"Login.asp"_qs), u"action=\"Login.asp\""_qs);
             return t.post(u"Login.asp"_qs, with(f, {{u"utente"_qs, accented}, {u"password"_qs, u"sbagliata"_qs}}));
         },
         [](RefusalSite&, const AspResponse& r) {
             // A wrong password shows the login page again with the name typed in the utente
             // field. That value is read back.
             static const QRegularExpression re(u"name=\"utente\" value=\"([^\"]*)\""_qs);
             return unescapeHtml(re.match(r.text()).captured(1));
         }},
        {"registration: the new user in the users file",
         [&](RefusalSite& t) {
             t.enter();
             t.get(u"Registra.asp"_qs);
             return t.post(u"Registra.asp"_qs, {{u"azione"_qs, u"nuovo"_qs},
                                                {u"nuovoUtente"_qs, accented},
                                                {u"nuovaPwd"_qs, u"p1"_qs},
                                                {u"confermaPwd"_qs, u"p1"_qs},
                                                {u"token"_qs, t.site->session(u"Token"_qs).toString()}});
         },
         [](RefusalSite& t, const AspResponse&) {
             const QStringList lines = utf16File(t.site->root() + u"/App_Data/Utenti.txt"_qs).split(u"\r\n"_qs);
             // The file held one line before registering, so the new user is the second line, with
             // the name before the first colon.
             return lines.size() > 1 ? lines[1].section(u':', 0, 0) : QString();
         }},
        {"table page: the value saved",
         [&](RefusalSite& t) {
             t.enter();
             return t.post(u"Clienti.asp"_qs,
                           pressed(t.get(u"Clienti.asp"_qs), u"salva"_qs, {{u"Nome"_qs, accented}}));
         },
         [](RefusalSite& t, const AspResponse&) { return t.site->table(u"Clienti"_qs).rows[0][1].toString(); }},
        {"table page: the search value",
         [&](RefusalSite& t) {
             t.enter();
             // Row 3's name is set straight in the database, so a search for the accented value
             // has a record to find. The read-back is the Nome field of the record the search
             // shows.
             t.site->query(u"UPDATE Clienti SET Nome = ? WHERE ID = 3"_qs, {accented});
             return t.post(u"Clienti.asp"_qs,
                           with(pressed(t.get(u"Clienti.asp"_qs), {}),
                                {{u"campoRicerca"_qs, u"Nome"_qs}, {u"valoreRicerca"_qs, accented}}));
         },
         [](RefusalSite&, const AspResponse& r) {
             static const QRegularExpression re(u"id=\"fld_Nome\"[^>]*value=\"([^\"]*)\""_qs);
             return unescapeHtml(re.match(r.text()).captured(1));
         }},
        {"field selection: the accented field ticked",
         [&](RefusalSite& t) {
             t.enter();
             t.get(u"ClientiCnf.asp"_qs);
             return t.post(u"ClientiCnf.asp"_qs, {{u"azioneCNF"_qs, u"salva"_qs},
                                                  {u"chk_Città"_qs, u"1"_qs},
                                                  {u"token"_qs, t.site->session(u"Token"_qs).toString()}});
         },
         [&](RefusalSite& t, const AspResponse&) {
             // Gives back the accented text only when the file holds the line "Città=1" between
             // CRLFs. Otherwise it returns the file itself, so the failure message shows what was
             // written.
             return utf16File(t.site->root() + u"/CampiSelezionati.ini"_qs).contains(u"\r\nCittà=1\r\n"_qs)
                        ? accented
                        : utf16File(t.site->root() + u"/CampiSelezionati.ini"_qs);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh site per case, so one case's saved user or value cannot satisfy another's
        // read-back.
        site = newSite();
        const AspResponse r = c.post(*this);
        EXPECT_EQ(c.readBack(*this, r), accented) << r.text().toStdString();
        // The charset header is checked only on 200 responses; a redirect such as a successful
        // login carries no page.
        EXPECT_EQ(r.codePage, 65001);
        if (r.status == 200)
            EXPECT_TRUE(r.headers.count(u"Content-Type"_qs) &&
                        r.headers.at(u"Content-Type"_qs).contains(u"charset=utf-8"_qs, Qt::CaseInsensitive))
                << "the browser is told the page's charset";
    }
}

// A save or delete the database refuses after the page began writing changes no row: each
// row of the table is compared. The engine refuses the statement (an injected fault), as a
// locked or full database would.
TEST_F(RefusalSite, SavesAndDeletesTheDatabaseRefusesChangeNoRow) {
    struct Case {
        const char* what;
        std::function<AspForm(RefusalSite&)> form;
        // Text the page must show when the refused statement is reported.
        const char* message;
    };
    const std::vector<Case> cases = {
        {"save of the record shown",
         [](RefusalSite& t) {
             return pressed(t.get(u"Clienti.asp"_qs), u"salva"_qs, {{u"Nome"_qs, u"Mai"_qs}, {u"Eta"_qs, u"1"_qs}});
         },
         "Errore salvataggio: "},
        {"save of a new record",
         [](RefusalSite& t) {
             const AspResponse blank = t.post(u"Clienti.asp"_qs, pressed(t.get(u"Clienti.asp"_qs), u"new"_qs));
             return pressed(blank, u"salva"_qs, {{u"ID"_qs, u"9"_qs}, {u"Nome"_qs, u"Mai"_qs}});
         },
         "Errore salvataggio: "},
        {"delete of the record shown",
         [](RefusalSite& t) { return pressed(t.get(u"Clienti.asp"_qs), u"cancella"_qs); },
         "Errore cancellazione: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site = newSite();
        enter();
        const AspForm form = c.form(*this);
        // Taken after the form is built, because building it may already post, as the "new" press
        // does.
        const AspTable before = site->table(u"Clienti"_qs);
        {
            // Written beside the database after the form is built, so the requests that build it
            // run without the fault. The scope closes the file before the post.
            QFile faults(QFileInfo(site->databasePath()).dir().filePath(u"faults.txt"_qs));
            ASSERT_TRUE(faults.open(QIODevice::WriteOnly));
            faults.write("exec 1\n");
        }
        const AspResponse r = post(u"Clienti.asp"_qs, form);
        // Removed at once, so the retry below runs without the fault.
        QFile::remove(QFileInfo(site->databasePath()).dir().filePath(u"faults.txt"_qs));
        EXPECT_TRUE(r.text().contains(QString::fromLatin1(c.message))) << r.text().toStdString();
        EXPECT_FALSE(r.text().contains(u"Record salvato correttamente."_qs));
        EXPECT_FALSE(r.text().contains(u"Record cancellato."_qs));
        const AspTable after = site->table(u"Clienti"_qs);
        // The row count is asserted first so the loop cannot index past the shorter table.
        ASSERT_EQ(after.rows.size(), before.rows.size());
        for (std::size_t i = 0; i < before.rows.size(); ++i)
            EXPECT_EQ(after.rows[i], before.rows[i]) << "row " << i;
        // Without the fault the same form does its work.
        const AspResponse again = post(u"Clienti.asp"_qs, form);
        EXPECT_NE(site->table(u"Clienti"_qs).rows, before.rows) << again.text().toStdString();
    }
}

// A composite key whose first field is named "Cod+Art" and whose values hold "+" and blanks:
// the row clicked opens, saves and deletes exactly that record.
TEST_F(RefusalSite, AKeyFieldNamedWithPlusOpensSavesAndDeletesItsOwnRecord) {
    enter();
    const QString page = u"Listino.asp"_qs;
    const auto rows = site->table(u"Listino"_qs).rows;
    get(page, u"toggleGriglia=1"_qs);
    AspResponse r = get(page);
    for (const char16_t* key : {u"A+B|XL", u"A|B+XL", u"A B|XL"})
        EXPECT_TRUE(r.text().contains(u"selezionaRiga('"_qs + QString::fromUtf16(key) + u"')"_qs))
            << QString::fromUtf16(key).toStdString() << "\n" << r.text().toStdString();
    // The click's own query also carries toggleGriglia=1, so the grid view may change. Each call
    // restores the grid view before clicking, then follows the 302 to the record page.
    const auto open = [&](const QString& key) {
        if (site->session(u"VistaGriglia"_qs).toString() != u"1"_qs)
            get(page, u"toggleGriglia=1"_qs);
        const AspResponse click = get(page, u"toggleGriglia=1&riga="_qs + pct(key));
        EXPECT_EQ(click.status, 302);
        return get(page, click.redirect.section(u'?', 1));
    };
    r = open(u"A|B+XL"_qs);
    static const QRegularExpression prezzo(u"id=\"fld_Prezzo\"[^>]*value=\"([^\"]*)\""_qs);
    // "A|B+XL" is the second row, price 20. Read with "+" as a blank it would match no row.
    EXPECT_EQ(prezzo.match(r.text()).captured(1), u"20"_qs) << r.text().toStdString();
    r = post(page, pressed(r, u"salva"_qs, {{u"Prezzo"_qs, u"21"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs)) << r.text().toStdString();
    auto expected = rows;
    // Only the second row's Prezzo may change.
    expected[1][2] = 21;
    EXPECT_EQ(site->table(u"Listino"_qs).rows, expected);

    r = open(u"A+B|XL"_qs);
    EXPECT_EQ(prezzo.match(r.text()).captured(1), u"10"_qs);
    r = post(page, pressed(r, u"cancella"_qs));
    EXPECT_TRUE(r.text().contains(u"Record cancellato."_qs)) << r.text().toStdString();
    // Deleting "A+B|XL" must remove the first row. With "+" read as a blank the key would be "A
    // B", the third row, price 30.
    expected.erase(expected.begin());
    EXPECT_EQ(site->table(u"Listino"_qs).rows, expected);
}

// A user registered with an accented name and password is written to the users file as typed,
// and logs in with them, also after the web application restarts and reads the file again.
TEST_F(RefusalSite, AccentedUserNamesAndPasswordsRegisterAndLogIn) {
    // Both hold accented letters, and the password also holds the euro sign.
    const QString name = u"Niccolò Forlì"_qs, password = u"perché€è"_qs;
    enter();
    get(u"Registra.asp"_qs);
    AspResponse r = post(u"Registra.asp"_qs, {{u"azione"_qs, u"nuovo"_qs},
                                              {u"nuovoUtente"_qs, name},
                                              {u"nuovaPwd"_qs, password},
                                              {u"confermaPwd"_qs, password},
                                              {u"token"_qs, site->session(u"Token"_qs).toString()}});
    EXPECT_TRUE(r.text().contains(u"registrata correttamente"_qs)) << r.text().toStdString();
    const QStringList lines =
        utf16File(site->root() + u"/App_Data/Utenti.txt"_qs).split(u"\r\n"_qs, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[1].section(u':', 0, 0), name);
    // The password must not appear as typed. The stored text has two hex digits per character: 8
    // characters give 16 digits.
    EXPECT_FALSE(lines[1].contains(password)) << "stored enciphered";
    EXPECT_EQ(lines[1].section(u':', 1).size(), 2 * password.size()) << "two hex digits a character";

    // A new session for each attempt, so a previous login cannot carry over. A successful login
    // redirects to Menu.asp; a refused one does not redirect.
    const auto login = [&](const QString& user, const QString& pwd) {
        site->newSession();
        const AspForm f = browserForm(get(u"Login.asp"_qs), u"action=\"Login.asp\""_qs);
        return post(u"Login.asp"_qs, with(f, {{u"utente"_qs, user}, {u"password"_qs, pwd}}));
    };
    // The second pass restarts the application, so the users are read again from the file instead
    // of from memory.
    for (bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "same application");
        if (restarted)
            site->restartApplication();
        EXPECT_EQ(login(name, password).redirect, u"Menu.asp"_qs);
        EXPECT_EQ(site->session(u"Utente"_qs).toString(), name);
        // One accented letter different, or the same letters unaccented: refused.
        EXPECT_TRUE(login(name, u"perche€è"_qs).redirect.isEmpty());
        EXPECT_TRUE(login(u"Niccolo Forli"_qs, password).redirect.isEmpty());
    }
}
