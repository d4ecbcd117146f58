#pragma once

// Access SQL text walked outside its quoted parts: 'strings', "strings", [names] and #dates#.
// Every reader of query texts in the program walks them through here, so that a comma, a
// keyword or a parenthesis inside a string or a bracketed name is never taken for SQL.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace zolvent::access {

struct SqlScanOptions {
    // "[...]" is a name: its characters are not SQL (off for text whose brackets were removed).
    bool brackets = true;
    // "#...#" is a date literal (on where "/" or ":" inside it would be read as operators).
    bool dates = false;
    // A ")" with none open ends the walk as a fault (text about to be stored); otherwise it is
    // passed over (text as an Access file gives it).
    bool strict = false;
};

enum class SqlFault {
    None,
    UnclosedString,
    UnclosedBracket,
    UnclosedDate,
    ExtraParenthesis,
    UnclosedParenthesis,
};

// How a walk ended: `fault` (None also when the caller stopped it) and where.
struct SqlScan {
    SqlFault fault = SqlFault::None;
    qsizetype at = -1;
    bool ok() const { return fault == SqlFault::None; }
};

// The index of the character that closes the quoted part opening at `at`; `at` itself when
// none opens there; -1 when it is not closed. A doubled quote inside a string ("a""b") is read
// as two strings side by side, which splits nothing differently.
qsizetype quotedPartEnd(QStringView text, qsizetype at, const SqlScanOptions& options = {});

// The fault of an unclosed quoted part opening with `c`.
SqlFault unclosedFault(QChar c);

// Calls `top(i)` for each character of `text` at the top level: outside quoted parts and
// parentheses, the parentheses themselves left out. The walk stops when `top` returns false,
// at an unclosed quoted part (which runs to the end) and, with `strict`, at a stray ")".
template <typename F>
SqlScan forEachTopLevel(QStringView text, const SqlScanOptions& options, F&& top) {
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = quotedPartEnd(text, i, options);
        if (end < 0)
            return {unclosedFault(text[i]), i};
        if (end != i) {
            i = end;
            continue;
        }
        const QChar c = text[i];
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth > 0)
                --depth;
            else if (options.strict)
                return {SqlFault::ExtraParenthesis, i};
        } else if (depth == 0 && !top(i)) {
            return {SqlFault::None, i};
        }
    }
    if (depth != 0)
        return {SqlFault::UnclosedParenthesis, text.size()};
    return {};
}

// Whether `text` is whole: every quoted part and parenthesis closed, no stray ")".
bool balancedSql(QStringView text, SqlScanOptions options = {});

// `text` split at `separator` where it stands at the top level; the parts as they are.
QStringList splitTopLevel(QStringView text, QChar separator, const SqlScanOptions& options = {});

} // namespace zolvent::access
