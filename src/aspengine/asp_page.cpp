/*
 * Turns an ASP page and its includes into one VBScript text, rewriting lines for an engine with
 * narrower syntax. readPage resolves the page without regard to case and finds its code page, then
 * a Reader splits each file into Text, Expr and Code tokens. Reader recurses into include
 * directives, so the tokens of an included file sit where the directive was. ScriptBuilder turns
 * the tokens into script lines: text through Zx_Lit, expressions through Response.Write, and code
 * through splitMemberList and indexCallResults. It keeps one ScriptOrigin per line, so origin()
 * can map an engine's line number back to a file and line.
 */
#include "asp_page.h"

#include "core/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zolvent::aspengine {

namespace {

// Both file= and virtual= match, in any case and with spaces around; group 1 is the kind and group
// 2 the path.
const QRegularExpression& includeDirective() {
    static const QRegularExpression re(
        QStringLiteral(R"re(<!--\s*#include\s+(file|virtual)\s*=\s*"([^"]*)"\s*-->)re"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Bytes with the three-byte prefix are read as UTF-8 without it, whatever the directive says.
// Otherwise 65001 reads as UTF-8 and every other code page as Windows-1252, so 1250 is also read
// as 1252.
QString decode(const QByteArray& bytes, int codePage) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    return core::fromWindows1252(bytes);
}

// Adds the newlines before pos to firstLine: in "a\nb", position 0 is firstLine and position 2 is
// firstLine + 1.
int lineAt(const QString& text, qsizetype pos, int firstLine) {
    return firstLine + static_cast<int>(QStringView(text).left(pos).count(u'\n'));
}

// stack holds the files being read, outermost first, so its size is the include depth; out
// collects the tokens and the list of files.
struct Reader {
    QString root;
    PageSource* out = nullptr;
    QStringList stack;

    void readFile(const QString& relative, const QString& from, int fromLine) {
        // A file already being read (names compared without case), or an include with more than 30
        // files open, is an error reported at the directive, not in the included file.
        if (stack.size() > 30 || stack.contains(relative, Qt::CaseInsensitive))
            throw PageError{from, fromLine, QStringLiteral("include recursion: %1").arg(relative)};
        QFile f(QDir(root).filePath(relative));
        if (!f.open(QIODevice::ReadOnly))
            throw PageError{from, fromLine, QStringLiteral("cannot read %1").arg(relative)};
        // Every file, includes too, is decoded with the page's code page.
        const QString text = decode(f.readAll(), out->codePage);
        // A file included at two places is listed twice.
        out->files.append(relative);
        // The file is pushed only while its own text is tokenised, so two sibling files may
        // include the same file.
        stack.append(relative);
        tokenize(text, relative);
        stack.removeLast();
    }

    void addText(const QString& text, qsizetype from, qsizetype to, const QString& file) {
        if (to <= from)
            return;
        PageToken t;
        t.kind = PageToken::Text;
        t.text = text.mid(from, to - from);
        t.file = file;
        int line = lineAt(text, from, 1);
        t.line = line;
        t.charLines.reserve(t.text.size());
        for (QChar c : t.text) {
            t.charLines.push_back(line);
            if (c == u'\n')
                ++line;
        }
        out->tokens.push_back(std::move(t));
    }

    void tokenize(const QString& text, const QString& file) {
        qsizetype pos = 0;
        while (pos < text.size()) {
            // Both the next "<%" and the next include are searched from pos and the earlier one
            // wins, so include text inside a <% %> block stays code.
            const qsizetype code = text.indexOf(QStringLiteral("<%"), pos);
            const QRegularExpressionMatch inc = includeDirective().match(text, pos);
            const qsizetype incAt = inc.hasMatch() ? inc.capturedStart() : -1;
            if (code < 0 && incAt < 0) {
                addText(text, pos, text.size(), file);
                return;
            }
            if (incAt >= 0 && (code < 0 || incAt < code)) {
                addText(text, pos, incAt, file);
                const int line = lineAt(text, incAt, 1);
                // Backslashes become slashes, so Windows-style paths resolve.
                const QString target = inc.captured(2).replace(u'\\', u'/');
                QString base;
                // file= is relative to the including file's folder and virtual= to the site root.
                // From Include/a.inc, file="b.inc" gives Include/b.inc and virtual="/b.inc" gives
                // b.inc. A top-level file's folder "." counts as no folder.
                if (inc.captured(1).compare(QStringLiteral("virtual"), Qt::CaseInsensitive) != 0) {
                    base = QFileInfo(file).path();
                    if (base == QStringLiteral("."))
                        base.clear();
                }
                // cleanPath folds "..", so file="../x.inc" from Include/a.inc gives x.inc; one
                // that still climbs above the root keeps its "..", and resolveNoCase then finds
                // nothing.
                const QString wanted =
                    QDir::cleanPath(base.isEmpty() ? target : base + u'/' + target);
                const QString found =
                    resolveNoCase(root, wanted.startsWith(u'/') ? wanted.mid(1) : wanted);
                if (found.isEmpty())
                    throw PageError{
                        file, line,
                        QStringLiteral("include file not found: %1").arg(inc.captured(2))};
                // The include's tokens are appended before any text after the directive, which
                // keeps the page order. The include's own errors name this file and the
                // directive's line.
                readFile(found, file, line);
                pos = inc.capturedEnd();
                continue;
            }
            addText(text, pos, code, file);
            // The first "%>" after the "<%" ends the block.
            const qsizetype end = text.indexOf(QStringLiteral("%>"), code + 2);
            const int line = lineAt(text, code, 1);
            if (end < 0)
                throw PageError{file, line, QStringLiteral("'<%' without its closing '%>'")};
            QString body = text.mid(code + 2, end - code - 2);
            PageToken t;
            t.file = file;
            t.line = line;
            // A directive gives no token; its codepage is kept only in the top file (stack size
            // 1).
            if (body.startsWith(u'@')) {
                static const QRegularExpression cp(QStringLiteral(R"(codepage\s*=\s*"?(\d+))"),
                                                   QRegularExpression::CaseInsensitiveOption);
                const auto m = cp.match(body);
                if (m.hasMatch() && stack.size() == 1)
                    out->codePage = m.captured(1).toInt();
            } else if (body.startsWith(u'=')) {
                t.kind = PageToken::Expr;
                t.text = body.mid(1);
                out->tokens.push_back(std::move(t));
            } else {
                t.kind = PageToken::Code;
                t.text = body;
                out->tokens.push_back(std::move(t));
            }
            // Scanning goes on after "%>" for every kind of block, a directive too.
            pos = end + 2;
        }
    }
};

} // namespace

// Walks the path one part at a time. The exact name is tried first, else the first directory entry
// equal to it without regard to case. A ".." left after cleanPath gives empty, so no result lies
// above root. include/COMMON.inc can find Include/Common.inc and returns that spelling.
QString resolveNoCase(const QString& root, const QString& relative) {
    const QStringList parts = QDir::cleanPath(relative).split(u'/', Qt::SkipEmptyParts);
    QString current;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QStringLiteral("."))
            continue;
        if (part == QStringLiteral(".."))
            return {};
        const QDir dir(current.isEmpty() ? root : QDir(root).filePath(current));
        QString match;
        if (QFileInfo::exists(dir.filePath(part))) {
            match = part;
        } else {
            // Hidden entries are compared too; "." and ".." are left out.
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    match = e;
                    break;
                }
        }
        if (match.isEmpty())
            return {};
        current = current.isEmpty() ? match : current + u'/' + match;
    }
    // The whole path must name a file: a folder at the end gives empty.
    return QFileInfo(QDir(root).filePath(current)).isFile() ? current : QString();
}

PageSource readPage(const QString& root, const QString& page) {
    PageSource src;
    const QString found = resolveNoCase(root, page);
    if (found.isEmpty())
        throw PageError{page, 0, QStringLiteral("page not found: %1").arg(page)};
    QFile f(QDir(root).filePath(found));
    if (f.open(QIODevice::ReadOnly)) {
        // The code page directive decides how the page and its includes are read.
        static const QRegularExpression cp(QStringLiteral(R"(<%\s*@[^%]*codepage\s*=\s*"?(\d+))"),
                                           QRegularExpression::CaseInsensitiveOption);
        // Only the first 4096 bytes are searched, read as Latin-1, because the page's code page is
        // not yet known. A file that can't be opened here keeps 1252, and readFile then reports
        // it.
        const auto m = cp.match(QString::fromLatin1(f.read(4096)));
        if (m.hasMatch())
            src.codePage = m.captured(1).toInt();
    }
    Reader r;
    r.root = root;
    r.out = &src;
    r.readFile(found, found, 0);
    return src;
}

// Quotes inside a run are doubled; CR LF, CR and LF become vbCrLf, vbCr and vbLf, and the pieces
// are joined with " & ". a"b, CR LF, c gives "a""b" & vbCrLf & "c". Empty text gives the empty
// literal "".
QString vbLiteral(const QString& text) {
    QStringList pieces;
    QString run;
    auto flush = [&] {
        if (!run.isEmpty()) {
            pieces.append(u'"' + run + u'"');
            run.clear();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            run += QStringLiteral("\"\"");
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            flush();
            pieces.append(QStringLiteral("vbCrLf"));
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            flush();
            pieces.append(c == u'\r' ? QStringLiteral("vbCr") : QStringLiteral("vbLf"));
        } else if (c.unicode() < 32 && c != u'\t') {
            flush();
            pieces.append(QStringLiteral("ChrW(%1)").arg(c.unicode()));
        } else {
            run += c;
        }
    }
    flush();
    return pieces.isEmpty() ? QStringLiteral("\"\"") : pieces.join(QStringLiteral(" & "));
}

// Rewrites only a line that is wholly a Public or Private list of two or more names, each with an
// optional (n) bound and perhaps a trailing comment, which is dropped. The indentation and the
// keyword's case are kept: "  Private a, b(3) ' x" becomes "  Private a : Private b(3)".
QString splitMemberList(const QString& line) {
    // Wine's engine takes one name per Public/Private statement ("Public a, b" is valid VBScript
    // on IIS); the names become statements of the same line, so line numbers stay.
    static const QRegularExpression list(
        QStringLiteral(
            R"(^(\s*)(Public|Private)\s+(\w+\s*(?:\(\s*\d*\s*\))?(?:\s*,\s*\w+\s*(?:\(\s*\d*\s*\))?)+)\s*(?:'.*)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = list.match(line);
    if (!m.hasMatch())
        return line;
    // A list whose first word is Sub, Function, Property, Const or Default is returned unchanged.
    const QString first = m.captured(3).section(u',', 0, 0).trimmed().toLower();
    if (first == QStringLiteral("sub") || first == QStringLiteral("function") ||
        first == QStringLiteral("property") || first == QStringLiteral("const") ||
        first == QStringLiteral("default"))
        return line;
    QStringList parts;
    for (const QString& name : m.captured(3).split(u','))
        parts << m.captured(2) + u' ' + name.trimmed();
    return m.captured(1) + parts.join(QStringLiteral(" : "));
}

namespace {

bool identChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// End of the parenthesised group opening at `open` (index of its ')'), strings skipped; -1 if open.
qsizetype closingParen(const QString& l, qsizetype open) {
    // The "(" at open raises depth to 1 and its match brings it back to 0. A quote skips to the
    // next quote, so the ")" in "a)b" doesn't count; a doubled quote just starts another skipped
    // string.
    int depth = 0;
    for (qsizetype i = open; i < l.size(); ++i) {
        const QChar c = l[i];
        if (c == u'"') {
            for (++i; i < l.size() && l[i] != u'"'; ++i) {
            }
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

} // namespace

// Scans left to right, skipping strings and stopping at a ' comment; a ":" starts a new statement.
// A rewrite needs a name that is not after "." or another name character, not first in its
// statement, not a keyword, and followed by a "(" group and then directly another "(" group. x =
// Split(s, "|")(1) becomes x = Zx_Item(Split(s, "|"), 1).
QString indexCallResults(const QString& line) {
    static const QStringList keywords = {"if",    "elseif", "and", "or",   "not", "then", "while",
                                         "until", "case",   "to",  "step", "xor", "mod",  "is",
                                         "call",  "eqv",    "imp", "each", "in"};
    QString l = line;
    bool statementStart = true;
    for (qsizetype i = 0; i < l.size(); ++i) {
        const QChar c = l[i];
        if (c == u'"') {
            for (++i; i < l.size() && l[i] != u'"'; ++i) {
            }
            statementStart = false;
            continue;
        }
        if (c == u'\'')
            break; // comment
        if (c == u':') {
            statementStart = true;
            continue;
        }
        if (c.isSpace())
            continue;
        // A name after "." is a member, so o.F(1)(2) stays as it is. Any character other than a
        // letter, digit, _ or space ends the statement start.
        if (!c.isLetter() || (i > 0 && (identChar(l[i - 1]) || l[i - 1] == u'.'))) {
            if (!identChar(c))
                statementStart = false;
            continue;
        }
        qsizetype end = i;
        while (end < l.size() && identChar(l[end]))
            ++end;
        const QString name = l.mid(i, end - i);
        const bool atStart = statementStart;
        statementStart = false;
        // A first name such as the target in a(1)(2) = 3, and keywords such as If or And before
        // "(", are skipped whole.
        if (atStart || end >= l.size() || l[end] != u'(' || keywords.contains(name.toLower())) {
            i = end - 1;
            continue;
        }
        const qsizetype close = closingParen(l, end);
        if (close < 0 || close + 1 >= l.size() || l[close + 1] != u'(') {
            i = end - 1;
            continue;
        }
        const qsizetype close2 = closingParen(l, close + 1);
        // An index group without its ")" ends the scan, and the line is returned as rewritten so
        // far.
        if (close2 < 0)
            break;
        // name(args)(index) -> Zx_Item(name(args), index): same length is not needed, one line is.
        const QString call = l.mid(i, close + 1 - i);
        const QString index = l.mid(close + 2, close2 - close - 2);
        const QString replacement =
            QStringLiteral("Zx_Item(") + call + QStringLiteral(", ") + index + u')';
        l.replace(i, close2 + 1 - i, replacement);
        // After the loop's ++i, i is on the call's first character, so indexed calls inside its
        // arguments are rewritten too. The call itself is followed by "," and is not rewritten
        // again.
        i += QStringLiteral("Zx_Item(").size() - 1; // look inside the call too
    }
    return l;
}

// Lines and origins stay aligned by index: origin i belongs to line i.
void ScriptBuilder::addLine(const QString& line, const ScriptOrigin& origin) {
    lines_.append(line);
    origins_.push_back(origin);
}

// Split at LF, dropping the empty piece after a final newline and any trailing CR: "a\r\nb\r\n"
// gives two lines, numbered 1 and 2.
void ScriptBuilder::addRunnerText(const QString& text, const QString& name) {
    QStringList ls = text.split(u'\n');
    if (!ls.isEmpty() && ls.last().isEmpty())
        ls.removeLast();
    int n = 1;
    for (QString l : ls) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        addLine(l, {name, n++});
    }
}

// Each text token becomes a single Zx_Lit line, because vbLiteral keeps its line breaks inside the
// expression; its origin is the token's first line.
void ScriptBuilder::addPage(const PageSource& page) {
    static const QRegularExpression optionExplicit(QStringLiteral(R"(^(\s*)option\s+explicit\b)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    bool first = true;
    for (const PageToken& t : page.tokens) {
        if (t.kind == PageToken::Text) {
            addLine(QStringLiteral("Zx_Lit ") + vbLiteral(t.text), {t.file, t.line});
            continue;
        }
        QString body = t.text;
        // Only the first non-text token is checked, and only at its very start. The statement is
        // blanked with spaces of the same length, so the columns of that line don't move.
        if (t.kind == PageToken::Code && first) {
            const auto m = optionExplicit.match(body);
            if (m.hasMatch()) {
                body.replace(m.capturedStart(), m.capturedLength(),
                             QString(m.capturedLength(), u' '));
                optionExplicit_ = true;
            }
        }
        first = false;
        QStringList ls = body.split(u'\n');
        for (qsizetype i = 0; i < ls.size(); ++i) {
            QString l = ls[i];
            if (l.endsWith(u'\r'))
                l.chop(1);
            // Member lists are split only in code; the index rewrite applies to expressions too.
            if (t.kind == PageToken::Code)
                l = splitMemberList(l);
            l = indexCallResults(l);
            // Only the first line of an expression gets Response.Write; any further lines of a
            // multi-line "<%=" are kept as written.
            if (i == 0 && t.kind == PageToken::Expr)
                l = QStringLiteral("Response.Write ") + l;
            // Line i of a token maps to the token's line plus i, which holds only because every
            // rewrite keeps one source line as one script line.
            addLine(l, {t.file, t.line + static_cast<int>(i)});
        }
    }
}

// The text ends with CR LF after the last line, and script line n holds lines_[n - 2].
QString ScriptBuilder::script() const {
    // Line 1 is reserved for a hoisted Option Explicit, so that line numbers never shift.
    return (optionExplicit_ ? QStringLiteral("Option Explicit") : QString()) +
           QStringLiteral("\r\n") + lines_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

ScriptOrigin ScriptBuilder::origin(int line) const {
    const int at = line - 2;
    if (at < 0 || origins_.empty())
        return {};
    if (at < static_cast<int>(origins_.size()))
        return origins_[at];
    // Past the end (a block left open): the last line that came from a file.
    for (auto it = origins_.rbegin(); it != origins_.rend(); ++it)
        if (!it->file.isEmpty())
            return *it;
    return {};
}

} // namespace zolvent::aspengine
