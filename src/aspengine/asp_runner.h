#pragma once
// Runs the classic ASP pages of a generated site under a real VBScript engine (Wine's, hosted
// by our own src/aspengine/host/vbshost.exe), one request at a time, as IIS would. The preview
// (zolvent preview) serves a site through it; the tests of the generated pages drive it.
//
// Use from a test. CMake, in the test folder's CMakeLists.txt:
//   include(${CMAKE_SOURCE_DIR}/tests/vbscript/zolvent_vbscript.cmake)
//   zolvent_add_vbscript_test(my_test my_test.cpp)
// which links the library `zolvent_aspengine`, gives the ctest LABEL `vbscript` and defines
// ZOLVENT_FIXTURES_DIR. Then:
//
//   #include "asp_runner.h"
//   using namespace zolvent::asptest;
//
//   AspSite site(siteFolder);                       // copies the folder into a private work folder
//   site.setTable("Clienti", {{"ID", "Counter"}, {"Nome", "Text"}, {"Attivo", "Boolean"}},
//                 {{1, "Rossi", true}, {2, "Bianchi", QVariant()}});   // QVariant() is Null
//   AspResponse r = site.get("Clienti.asp", "page=2&righe=10");        // query string as sent
//   ASSERT_TRUE(r.ok()) << r.error.toStdString();   // "Include/Common.inc line 12: ..."
//   EXPECT_EQ(r.status, 302);  EXPECT_EQ(r.redirect, "Login.asp");
//   r = site.post("Login.asp", {{"username", "admin"}, {"password", "tavol589"}});
//   EXPECT_TRUE(r.text().contains("Benvenuto"));    // body decoded with the page's code page
//   EXPECT_EQ(site.session("LoggedIn").toString(), "1");
//   EXPECT_EQ(site.table("Clienti").rows.size(), 2u);
//
//   CompileResult c = checkCompiles(siteFolder);   // every .asp/.inc through the engine,
//   EXPECT_TRUE(c.ok()) << c.report().toStdString();  // .js and inline <script> via node
//
// One AspSite is one visitor of one running web application: Session, Application, the
// stand-in tables and the files the pages write (in site.root()) persist across its requests,
// and so do the cookies its responses set (Response.Cookies or an AddHeader "Set-Cookie"),
// sent back in Request.Cookies as a browser would.
// A request costs a few tenths of a second; the Wine prefix is shared by the whole test run
// (under the build folder, or the one setWinePrefix or $ZOLVENT_WINEPREFIX names) and a
// persistent wineserver is started on first use. The engine's files (vbshost.exe, the
// emulation scripts) are taken from the folder aspengine beside the running program, else from
// the build's bin/aspengine.
//
// What the emulation offers the pages (see emulation/asp_objects.vbs and emulation/ado.vbs):
// Request (QueryString, Form, ServerVariables, Cookies as text-compare dictionaries: a repeated
// name gives "a, b"; Request("x") looks in QueryString, Form, Cookies, ServerVariables),
// Response (Write, Redirect, End, Buffer, Flush, Clear, CodePage, Charset, ContentType, Status,
// AddHeader), Session (contents, Abandon, SessionID), Application (contents, Lock, Unlock),
// Server (CreateObject, MapPath, HTMLEncode, URLEncode), and an ADO stand-in (Connection,
// Recordset, Command, Parameters, Fields) over a real SQL engine: SQLite inside the host, on
// the site's database file (setTable, loadAccess). The pages' Access SQL is rewritten where
// SQLite differs (TOP, #dates#, &, True, Mod, \, Left/Right, DELETE *) and Access's functions
// are added (IIf, Nz, Format, CLng/CDbl/CCur, Year/Month/Day, DateSerial, DateAdd, Len, Mid...);
// what is still missing fails with Jet's message naming it ("Undefined function 'X' in
// expression."). Like Jet, the engine refuses a duplicate key, a Null in a required field, text
// longer than its field and a value of the wrong type, with Jet's error numbers and texts.
// Dates are stored as "YYYY-MM-DD HH:MM:SS", Yes/No as -1/0, text compared without regard to case.
// The ADO constants (adUseClient...) are not predefined, as on IIS: pages define their own.
// Not emulated: Request.Form("x").Count and Request.Form("x")(i) (a value is plain text),
// Server.Execute/Transfer, objects kept in Session or Application.
//
// Wine's engine differs from IIS's in a few places (see emulation/compat.vbs): AscW, ChrW,
// Join, DateDiff, DatePart, DateValue, TimeValue and Null through Trim/Left/IsNull are supplied
// by the runner; still missing are Eval, Execute, ExecuteGlobal, GetRef, Filter, Escape, Val,
// Str, SetLocale, the *B string functions and Mid(Null). The engine also rejects, although IIS
// accepts them: array members of a class ("Public a(3)"), obj.Member(i) where
// Member is a variable of a class holding an array or object, For Each over obj.Member.Keys,
// Set dict(key) = obj, [bracketed] identifiers; TypeName(Nothing) crashes it; string comparison
// follows the locale ("è" < "z"). Numbers and dates print in the en-US form. The runner
// rewrites two constructs of the pages that Wine gets wrong: "Public a, b" inside a class
// becomes "Public a : Public b", and an indexed call result such as Split(s, "|")(1) (Empty
// under Wine) becomes Zx_Item(Split(s, "|"), 1); line numbers stay.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zolvent::aspengine {

// The runner cannot work (no Wine, no host program, unreadable site): the test fails with it.
class AspRunnerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AspColumn {
    QString name;
    // Type word as in the catalogue: "Long", "Integer", "Byte", "Counter"/"AutoNumber" (a Long
    // numbered on insert), "Double", "Single", "Currency", "Decimal", "Boolean", "Date",
    // "Date/Time", "Memo", "OLE"/"Binary"; any other word ("Text", "Testo") is text.
    QString type;
    bool key = false;      // part of the primary key (key fields in column order)
    bool required = false; // Jet's Required: Null is refused
    int size = 0;          // Text: the most characters it takes (0: no limit)
};

struct AspTable {
    QString name;
    std::vector<AspColumn> columns;
    // Values typed by column: qlonglong, double, bool, QDateTime, QString; QVariant() is Null.
    std::vector<std::vector<QVariant>> rows;
};

using AspForm = std::vector<std::pair<QString, QString>>;

struct AspResponse {
    int status = 0;                     // 200, 302 after Redirect, 500 after an error, 404
    QString statusLine;                 // "200 OK", as Response.Status holds it
    QString redirect;                   // the Redirect target, as the page gave it
    std::map<QString, QString> headers; // AddHeader, plus Content-Type
    QByteArray body;                    // bytes as written (Windows-1252 or UTF-8)
    int codePage = 1252;                // Response.CodePage at the end of the page
    QString error;                      // "file line N: description" of an unhandled error
    int rowsFetched = -1;               // rows the page's queries brought back (-1: not known)
    int queriesRun = -1;                // queries (row-returning statements) the page ran

    bool ok() const { return error.isEmpty() && status != 404; }
    // The body decoded with the response's code page (65001: UTF-8, otherwise Windows-1252).
    QString text() const;
};

class AspSite {
public:
    // Copies siteFolder into a private work folder; throws AspRunnerError when it is missing.
    explicit AspSite(const QString& siteFolder);
    ~AspSite();
    AspSite(const AspSite&) = delete;
    AspSite& operator=(const AspSite&) = delete;

    // Declares (or replaces) a table of the site's database, with its rows; throws
    // AspRunnerError when a value does not fit its column or the engine refuses a row.
    void setTable(const QString& name, const std::vector<AspColumn>& columns,
                  const std::vector<std::vector<QVariant>>& rows = {});
    // An index on fields of a table (which setTable declared): it changes no answer, only the
    // engine's way to it, as an index of the Access file does under Jet.
    void addIndex(const QString& table, const QStringList& fields, bool unique = false);
    // Copies the tables of an Access file (all local ones, or those named) with their rows,
    // types, sizes, primary keys and indexes, read by our own reader; a one-field Long key
    // becomes an AutoNumber. Returns the tables loaded; throws AspRunnerError.
    QStringList loadAccess(const QString& accessFile, const QStringList& tables = {});
    // The table as the pages left it, rows in insertion order; throws when there is none.
    AspTable table(const QString& name) const;
    // Access SQL run on the site's database from the test (with ? parameters): rows of values
    // typed as in AspTable (dates of Date columns as QDateTime).
    std::vector<std::vector<QVariant>> query(const QString& sql,
                                             const std::vector<QVariant>& params = {}) const;
    // The SQLite file the pages' ADO works on (created by the first setTable or loadAccess).
    QString databasePath() const;

    // One request. `page` is relative to the site root ("Clienti.asp", "sub/x.asp"), matched
    // without regard to case; `query` is the raw query string ("a=1&b=x%20y").
    AspResponse get(const QString& page, const QString& query = {});
    AspResponse post(const QString& page, const AspForm& form, const QString& query = {});

    // A request as a browser sends it (the preview): `formBody` is the url-encoded body of a
    // POST, `cookies` the browser's cookies, which replace the site's cookie jar; `visitor`
    // names whose Session the page sees (each visitor keeps its own). `setCookies` receives
    // the "name=value" pairs to send back (an empty value deletes the cookie).
    AspResponse browserRequest(const QString& method, const QString& page, const QString& query,
                               const QByteArray& formBody,
                               const std::map<QString, QString>& cookies, const QString& visitor,
                               QStringList* setCookies);

    // Session and Application values left by the last request (QVariant() when absent).
    QVariant session(const QString& key) const;
    QVariant application(const QString& key) const;
    // A cookie the browser holds for the site (set by Response.Cookies or a Set-Cookie header
    // of an earlier response and sent with every request); empty when there is none.
    QString cookie(const QString& name) const;
    // Sets (or, with an empty value, removes) a cookie of the browser, as a visitor could.
    void setCookie(const QString& name, const QString& value);
    // A new visitor: the session and the browser's cookies are emptied (Application and tables
    // stay).
    void newSession();
    // The web application restarts: Application and Session are emptied.
    void restartApplication();
    // Extra server variables for the following requests (HTTP_REFERER, REMOTE_ADDR...).
    void setServerVariable(const QString& name, const QString& value);
    // Code page in which the browser encodes posted fields: the charset of the page that held
    // the form (the generated pages declare UTF-8). The page decodes the fields, and the query
    // string's %XX bytes, with its Response.CodePage, which starts at the server's 1252.
    void setRequestCodePage(int codePage) { requestCodePage_ = codePage; }

    // The site copy the pages run in (files they write land here).
    QString root() const;

private:
    AspResponse request(const QString& method, const QString& page, const QString& query,
                        const AspForm& form);
    // `form` holds names and values as the browser's bytes, one character per byte.
    AspResponse run(const QString& method, const QString& page, const QString& query,
                    const AspForm& form);
    QString stateDir() const;
    std::map<QString, QString> cookies() const;
    void keepCookies(const QStringList& setCookies) const;
    void saveCookies(const std::map<QString, QString>& jar) const;

    std::unique_ptr<QTemporaryDir> work_;
    std::vector<std::pair<QString, QString>> extraVars_;
    int requestCodePage_ = 65001;
};

struct CompileError {
    QString file; // relative to the site folder
    int line = 0; // 1-based
    QString message;
};

struct CompileResult {
    std::vector<CompileError> errors;
    int filesChecked = 0;
    bool ok() const { return errors.empty(); }
    QString report() const; // one "file:line: message" per error
};

// Where Wine keeps the engine's Windows files (created on first use, which takes a minute).
// Call before the first request; $ZOLVENT_WINEPREFIX, when set, wins.
void setWinePrefix(const QString& folder);

// Makes the engine ready now (the Wine prefix, a persistent wineserver) and keeps one idle host
// process running until stopEngine(), so that no request pays Wine's start-up. Throws
// AspRunnerError with what to install when Wine or the host is missing.
void startEngine();
// Whether Wine's loader is there (Debian's wine64; $ZOLVENT_WINE names another).
bool wineFound();
void stopEngine();

// Compiles every .asp and .inc file of the site (includes expanded, as IIS reads a page) with the
// VBScript engine, and checks every .js file and inline <script> block with `node --check`.
CompileResult checkCompiles(const QString& siteFolder);

} // namespace zolvent::aspengine

namespace zolvent {
namespace asptest = aspengine; // the name the tests know it by
}
