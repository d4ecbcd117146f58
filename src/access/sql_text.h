#pragma once

// Access SQL text walked outside its quoted parts: 'strings', "strings", [names] and #dates#.
// Every reader of query texts in the program walks them through here, so that a comma, a
// keyword or a parenthesis inside a string or a bracketed name is never taken for SQL.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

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

// The message of a fault, as the writer reports text it cannot store.
QString sqlFaultText(SqlFault fault);

// ---- Words and names

// The length in `text` of `keyword` starting at `at` as whole words, without regard to case; 0
// when it does not start there. A blank in `keyword` stands for any run of blanks in `text`
// ("ORDER BY", "LEFT OUTER JOIN").
qsizetype keywordAt(QStringView text, qsizetype at, QStringView keyword);

// The first position, from `from`, where `keyword` starts at the top level of `text`; -1 when
// it does not.
qsizetype findKeyword(QStringView text, QStringView keyword, qsizetype from = 0,
                      const SqlScanOptions& options = {});

// A name without the brackets around it ("[Order Details]" is "Order Details"), blanks around it
// dropped; a name of several bracketed parts ("[Forms]![F]![Start]") is left whole.
QString unbracket(QStringView name);

// An item of a list: "expression AS alias" split at its last top-level AS, the alias without
// brackets. With `bareAlias`, "name alias" (two words, as a FROM list may write them) too.
struct SqlItem {
    QString expression;
    QString alias;
};
SqlItem splitAlias(QStringView item, bool bareAlias = false, const SqlScanOptions& options = {});

// A field named in an expression: its table part as written without brackets (empty when
// none) and the field ("*" for every field of the table).
struct SqlReference {
    QString table;
    QString field;
};
// The field references of an expression in the order they appear, inside calls and
// parentheses too: names that are not called ("Sum(" is a function), not keywords of
// expressions (And, Not, Like, Null...) and not numbers; strings and #dates# name nothing.
std::vector<SqlReference> sqlReferences(QStringView expression);

// ---- Statements

// The clauses of one statement, each without its keyword and trimmed; empty when absent. A
// PARAMETERS declaration is taken off first; final ";" are ignored.
struct SqlClauses {
    QString parameters, transform, select, del, update, insertInto, set, into, from, where, groupBy,
        having, orderBy, pivot;
    // Not empty when the text is not whole, names a clause twice or does not begin with one.
    QString fault;
};
SqlClauses splitClauses(QStringView sql);

// The head of a select list: DISTINCT, DISTINCTROW, ALL and TOP n [PERCENT], in any order, and
// the list of items after them.
struct SelectHead {
    bool distinct = false;
    bool distinctRow = false;
    bool top = false;
    bool percent = false;
    QString topCount;
    QString list;
    QString fault; // TOP without its number
};
SelectHead selectHead(QStringView select);

// A SELECT taken apart: its clauses and the items of its select list (for a union, of its first
// SELECT). `clauses.fault` tells a text that is not one.
struct SelectText {
    SqlClauses clauses;
    SelectHead head;
    std::vector<SqlItem> items; // each trimmed, "*" and "T.*" included
};
SelectText parseSelect(QStringView sql);

// The text of a union up to its first top-level UNION (the whole text when there is none).
QStringView firstOfUnion(QStringView sql);

// The kind of a saved query from its text (DAO numbering: dbQSelect, dbQCrosstab, dbQAppend...).
int sqlQueryType(QStringView sql);

} // namespace zolvent::access
