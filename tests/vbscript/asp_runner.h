#pragma once
// Runs the classic ASP pages of a generated site under a real VBScript engine (Wine's, hosted
// by our own tests/vbscript/host/vbshost.exe), one request at a time, as IIS would.
//
// Use from a test. CMake, in the test folder's CMakeLists.txt:
//   include(${CMAKE_SOURCE_DIR}/tests/vbscript/zolvent_vbscript.cmake)
//   zolvent_add_vbscript_test(my_test my_test.cpp)
// which links the library `zolvent_asp_runner`, gives the ctest LABEL `vbscript` and defines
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
// stand-in tables and the files the pages write (in site.root()) persist across its requests.
// A request costs a few tenths of a second; the Wine prefix is shared by the whole test run
// (under the build folder) and a persistent wineserver is started on first use.
//
// What the emulation offers the pages (see emulation/asp_objects.vbs and emulation/ado.vbs):
// Request (QueryString, Form, ServerVariables, Cookies as text-compare dictionaries: a repeated
// name gives "a, b"; Request("x") looks in QueryString, Form, Cookies, ServerVariables),
// Response (Write, Redirect, End, Buffer, Flush, Clear, CodePage, Charset, ContentType, Status,
// AddHeader), Session (contents, Abandon, SessionID), Application (contents, Lock, Unlock),
// Server (CreateObject, MapPath, HTMLEncode, URLEncode), and an ADO stand-in (Connection,
// Recordset, Command, Parameters, Fields) over the tables declared with setTable. SQL it does
// not understand is a run-time error naming the statement, never an empty result.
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
#include <QTemporaryDir>
#include <QVariant>

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zolvent::asptest {

// The runner cannot work (no Wine, no host program, unreadable site): the test fails with it.
class AspRunnerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AspColumn {
    QString name;
    // Type word as in the catalogue: "Long", "Integer", "Byte", "Counter"/"AutoNumber" (a Long
    // numbered on insert), "Double", "Single", "Currency", "Boolean", "Date", "Date/Time";
    // any other word ("Text", "Testo", "Memo") is text.
    QString type;
};

struct AspTable {
    QString name;
    std::vector<AspColumn> columns;
    // Values typed by column: qlonglong, double, bool, QDateTime, QString; QVariant() is Null.
    std::vector<std::vector<QVariant>> rows;
};

using AspForm = std::vector<std::pair<QString, QString>>;

struct AspResponse {
    int status = 0;                        // 200, 302 after Redirect, 500 after an error, 404
    QString statusLine;                    // "200 OK", as Response.Status holds it
    QString redirect;                      // the Redirect target, as the page gave it
    std::map<QString, QString> headers;    // AddHeader, plus Content-Type
    QByteArray body;                       // bytes as written (Windows-1252 or UTF-8)
    int codePage = 1252;                   // Response.CodePage at the end of the page
    QString error;                         // "file line N: description" of an unhandled error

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

    // Declares (or replaces) a stand-in table for ADODB.
    void setTable(const QString& name, const std::vector<AspColumn>& columns,
                  const std::vector<std::vector<QVariant>>& rows = {});
    // The table as the pages left it; throws AspRunnerError when there is none.
    AspTable table(const QString& name) const;

    // One request. `page` is relative to the site root ("Clienti.asp", "sub/x.asp"), matched
    // without regard to case; `query` is the raw query string ("a=1&b=x%20y").
    AspResponse get(const QString& page, const QString& query = {});
    AspResponse post(const QString& page, const AspForm& form, const QString& query = {});

    // Session and Application values left by the last request (QVariant() when absent).
    QVariant session(const QString& key) const;
    QVariant application(const QString& key) const;
    // A new visitor: the session is emptied (Application and tables stay).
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
    AspResponse request(const QString& method, const QString& page, const QString& query, const AspForm& form);
    QString stateDir() const;

    std::unique_ptr<QTemporaryDir> work_;
    std::vector<std::pair<QString, QString>> extraVars_;
    int requestCodePage_ = 65001;
};

struct CompileError {
    QString file;      // relative to the site folder
    int line = 0;      // 1-based
    QString message;
};

struct CompileResult {
    std::vector<CompileError> errors;
    int filesChecked = 0;
    bool ok() const { return errors.empty(); }
    QString report() const;   // one "file:line: message" per error
};

// Compiles every .asp and .inc file of the site (includes expanded, as IIS reads a page) with the
// VBScript engine, and checks every .js file and inline <script> block with `node --check`.
CompileResult checkCompiles(const QString& siteFolder);

} // namespace zolvent::asptest
