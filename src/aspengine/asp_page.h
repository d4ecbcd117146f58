#pragma once
// Turns an ASP page into one VBScript program, as IIS does before running it: include
// directives expanded (relative to the including file, names matched without regard to case),
// literal text written as it stands, <%= expr %> written, <% code %> kept, <%@ %> dropped.
// Every script line remembers the file and line it came from.

#include <QString>
#include <QStringList>

#include <vector>

namespace zolvent::aspengine {

struct ScriptOrigin {
    QString file; // relative to the site root ("Include/Common.inc")
    int line = 0; // 1-based
};

// Pieces of a page after include expansion.
struct PageToken {
    enum Kind { Text, Code, Expr };
    Kind kind = Text;
    QString text;
    QString file;
    int line = 0;
    std::vector<int> charLines; // for Text: the source line of every character
};

struct PageSource {
    std::vector<PageToken> tokens;
    int codePage = 1252; // from <%@ CodePage=... %>, else 1252
    QStringList files;   // every file read, relative to the root
};

// Thrown for a missing include, an unterminated <% or include recursion; names file and line.
struct PageError {
    QString file;
    int line = 0;
    QString message;
};

// Resolves `relative` below `root` without regard to case ("include/COMMON.inc"); empty when
// absent.
QString resolveNoCase(const QString& root, const QString& relative);

// Reads and tokenises a page (relative to root). Throws PageError.
PageSource readPage(const QString& root, const QString& page);

class ScriptBuilder {
public:
    // Appends lines that come from a file of the runner itself.
    void addRunnerText(const QString& text, const QString& name);
    void addLine(const QString& line, const ScriptOrigin& origin);
    // Appends the page's tokens; when `hoistOptionExplicit`, a leading Option Explicit of the
    // page is moved to the first script line (it must precede every other statement).
    void addPage(const PageSource& page);
    QString script() const;
    // Origin of a 1-based script line; past the end, the last line of a file (a block left
    // open is reported there); empty file for the runner's own lines.
    ScriptOrigin origin(int line) const;
    bool optionExplicit() const { return optionExplicit_; }

private:
    QStringList lines_;
    std::vector<ScriptOrigin> origins_;
    bool optionExplicit_ = false;
};

// "Public a, b(3)" as "Public a : Public b(3)" (Wine's engine wants one name per statement).
QString splitMemberList(const QString& line);

// Split(s, "|")(1) as Zx_Item(Split(s, "|"), 1): Wine's engine silently gives Empty when the
// result of a call is indexed (and rejects F()(1)). Strings, comments and the statement's first
// name (an assignment target) are left alone.
QString indexCallResults(const QString& line);

// A VBScript string expression with exactly the characters of `text`.
QString vbLiteral(const QString& text);

} // namespace zolvent::aspengine

namespace zolvent {
namespace asptest = aspengine;
}
