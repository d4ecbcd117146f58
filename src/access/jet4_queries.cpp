/*
 * Turns a saved query's SQL text into the QueryRow records the engine stores for it: a start row
 * and an end row, then a type row and, by query type, rows for parameters, flags, tables, columns,
 * joins, WHERE, GROUP BY, HAVING and ORDER BY. queryRows picks the path: union texts are split at
 * their last top-level UNION, pass-through and data-definition texts are kept whole, and every
 * other type goes through clausesOf and statementRows. FromParser is a small recursive-descent
 * reader of a FROM or UPDATE clause that fills a table list and a join list, which become rows
 * later. Any text that cannot be read raises std::invalid_argument with an Italian message, so a
 * caller never gets a partial row list.
 */
#include "access/jet4_queries.h"

#include "access/sql_text.h"
#include "access/type_words.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

#include <stdexcept>

namespace zolvent::access::jet4 {

namespace {

// Every failure in this file comes through here; being noreturn, it can end a branch that would
// otherwise need a return value.
[[noreturn]] void fail(const QString& what) {
    throw std::invalid_argument(what.toStdString());
}

// Positions in `sql` outside strings, brackets and parentheses ("top level"), with a callback
// deciding what to do at each one; text that is not whole fails.
template <typename F> void scanTopLevel(const QString& sql, F&& atTop) {
    // The strict scan hands each top-level position to the callback and returns the callback's
    // bool; the SET reader below returns false at the '=' it records, the other callers always
    // return true.
    const SqlScan scan = forEachTopLevel(sql, {.strict = true},
                                         [&](qsizetype i) { return atTop(static_cast<int>(i)); });
    if (!scan.ok())
        fail(sqlFaultText(scan.fault));
}

// `text` split at its top-level separators, each part trimmed; text that is not whole fails.
QStringList splitTrimmed(const QString& text, QChar separator) {
    // A pass whose callback accepts every position, run only so that text with an unclosed quote,
    // bracket or parenthesis fails here before it is split.
    scanTopLevel(text, [](int) { return true; });
    QStringList parts = access::splitTopLevel(text, separator);
    // Empty parts stay in the list as empty strings; columnRows and orderRows reject them with
    // their own messages.
    for (QString& p : parts)
        p = p.trimmed();
    return parts;
}

// A parameter's name as the engine stores it: every bracketed part without its brackets
// ("[Forms]![Dialog]![Start]" is kept as "Forms!Dialog!Start", "[Start date]" as "Start date").
QString parameterName(const QString& declared) {
    // Blanks are trimmed only from the outside; "[ Start ]" keeps its inner blanks as " Start ".
    const QString name = declared.trimmed();
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'[') {
            // The part runs to the first ']' after the '['; with none, the whole declaration
            // fails.
            const qsizetype end = name.indexOf(u']', i + 1);
            if (end < 0)
                fail(QStringLiteral("parentesi quadra non chiusa nel parametro \"%1\"").arg(name));
            out += name.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        out += name[i];
    }
    // A name made only of blanks or of "[]" fails, since nothing is left once it is trimmed.
    if (out.trimmed().isEmpty())
        fail(QStringLiteral("parametro senza nome: \"%1\"").arg(declared));
    return out;
}

// "(a) AND (b) AND (c)" as its parts without their parentheses; any other condition whole.
QStringList splitParenthesisedAnd(const QString& condition) {
    // Example "(a) AND (b)": the first '(' sets depth 1, the ')' closes it and stores "a", the
    // next word is AND, which is stepped over at depth 0, and "(b)" adds "b", giving two parts.
    // "(a) OR (b)", a lone "(a)" and "a AND b" all come back whole.
    QStringList parts;
    int depth = 0, start = -1;
    int i = 0;
    const int n = static_cast<int>(condition.size());
    while (i < n) {
        const QChar c = condition[i];
        if (depth == 0) {
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (c == u'(') {
                depth = 1;
                start = i + 1;
                ++i;
                continue;
            }
            // Between groups only AND may stand; anything else at depth 0, including text before
            // the first '(', makes the condition one part.
            if (!parts.isEmpty()) {
                const int and_ = keywordAt(condition, i, QStringLiteral("AND"));
                if (and_ > 0) {
                    i += and_;
                    continue;
                }
            }
            return {condition};
        }
        // Inside parentheses a quoted or bracketed part is skipped whole, so a ')' inside a string
        // does not close the group; an unclosed one gives up on splitting.
        if (const qsizetype end = quotedPartEnd(condition, i); end != i) {
            if (end < 0)
                return {condition};
            i = static_cast<int>(end) + 1;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0) {
            parts << condition.mid(start, i - start).trimmed();
            // The next thing must be AND or the end.
            int j = i + 1;
            while (j < n && condition[j].isSpace())
                ++j;
            // After a closing group only AND or the end may follow; keywordAt gives 0 when the
            // keyword is not at j.
            if (j < n && keywordAt(condition, j, QStringLiteral("AND")) == 0)
                return {condition};
        }
        ++i;
    }
    if (depth != 0 || parts.size() < 2)
        return {condition};
    return parts;
}

// ---- FROM clause ----

struct TableRef {
    QString name;
    QString alias;
    // The name joins use for a table: its alias when it has one, so conditions are matched against
    // what the SQL calls it.
    QString key() const { return alias.isEmpty() ? name : alias; }
};

// One join row: the keys of the two tables picked by representative, the ON text and the join
// kind.
struct Join {
    QString left, right, condition;
    int kind = 1; // 1 inner, 2 left, 3 right
};

// Reads one comma-free FROM item by moving pos through text; tables are appended in reading order,
// so each sub-expression covers one contiguous index range.
struct FromParser {
    QString text;
    int pos = 0;
    std::vector<TableRef> tables;
    std::vector<Join> joins;

    void skipBlanks() {
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
    }
    // Skips blanks, moving pos, then returns kind times 1000 plus the matched length, e.g. 2015
    // for "LEFT OUTER JOIN" matched over 15 characters, or 0; only these five spellings count as
    // joins.
    int kindAhead() {
        skipBlanks();
        for (auto [kw, kind] : {std::pair{"INNER JOIN", 1},
                                {"LEFT JOIN", 2},
                                {"LEFT OUTER JOIN", 2},
                                {"RIGHT JOIN", 3},
                                {"RIGHT OUTER JOIN", 3}})
            if (int n = keywordAt(text, pos, QString::fromLatin1(kw)); n > 0) {
                return kind * 1000 + n;
            }
        return 0;
    }
    // A bracketed name runs to the first ']', a bare one up to a blank, parenthesis or comma;
    // either way it is returned through unbracket.
    QString readName() {
        skipBlanks();
        const int start = pos;
        if (pos < text.size() && text[pos] == u'[') {
            // indexOf gives -1 when no ']' follows, so pos becomes 0, which the next test reports.
            pos = static_cast<int>(text.indexOf(u']', pos)) + 1;
            if (pos == 0)
                fail(QStringLiteral("parentesi quadra non chiusa in FROM"));
        } else {
            while (pos < text.size() && !text[pos].isSpace() && text[pos] != u'(' &&
                   text[pos] != u')' && text[pos] != u',')
                ++pos;
        }
        return unbracket(text.mid(start, pos - start));
    }
    // Tables of a sub-expression, by the index range they occupy in `tables`.
    std::pair<std::size_t, std::size_t> primary() {
        skipBlanks();
        if (pos < text.size() && text[pos] == u'(') {
            ++pos;
            auto range = joinExpr();
            skipBlanks();
            if (pos >= text.size() || text[pos] != u')')
                fail(QStringLiteral("parentesi non chiusa in FROM"));
            ++pos;
            return range;
        }
        TableRef t;
        t.name = readName();
        if (t.name.isEmpty())
            fail(QStringLiteral("tabella mancante in FROM"));
        skipBlanks();
        if (int n = keywordAt(text, pos, QStringLiteral("AS")); n > 0) {
            pos += n;
            t.alias = readName();
        }
        tables.push_back(t);
        // A half-open range: a single table occupies just its own index.
        return {tables.size() - 1, tables.size()};
    }
    // The table of a range that the condition names, else the one at `fallbackLast` end.
    QString representative(std::pair<std::size_t, std::size_t> r, const QString& condition,
                           bool last) {
        for (std::size_t i = r.first; i < r.second; ++i) {
            const QString k = tables[i].key();
            if (condition.contains(k + u'.', Qt::CaseInsensitive) ||
                condition.contains(u'[' + k + QStringLiteral("]."), Qt::CaseInsensitive))
                return k;
        }
        return last ? tables[r.second - 1].key() : tables[r.first].key();
    }
    // Joins associate to the left: after each one, left grows to cover the right range, so a later
    // condition may name any table already read.
    std::pair<std::size_t, std::size_t> joinExpr() {
        auto left = primary();
        for (;;) {
            const int k = kindAhead();
            if (k == 0)
                return left;
            // k % 1000 is the length of the join keyword just matched.
            pos += k % 1000;
            auto right = primary();
            skipBlanks();
            const int on = keywordAt(text, pos, QStringLiteral("ON"));
            if (on == 0)
                fail(QStringLiteral("JOIN senza ON"));
            pos += on;
            // The condition runs to the next join at this level, a closing parenthesis or the end.
            const int start = pos;
            int depth = 0;
            // The condition ends at a ')' that closes the enclosing parenthesis, or at a blank
            // followed by a join keyword at depth 0.
            while (pos < text.size()) {
                const QChar c = text[pos];
                if (const qsizetype end = quotedPartEnd(text, pos); end != pos) {
                    if (end < 0)
                        fail(sqlFaultText(unclosedFault(c)));
                    pos = static_cast<int>(end) + 1;
                    continue;
                }
                if (c == u'(')
                    ++depth;
                if (c == u')') {
                    if (depth == 0)
                        break;
                    --depth;
                }
                if (depth == 0 && c.isSpace()) {
                    // kindAhead moves pos past blanks and its keyword, so pos is put back whether
                    // or not a join follows.
                    const int save = pos;
                    if (kindAhead() != 0) {
                        pos = save;
                        break;
                    }
                    pos = save;
                }
                ++pos;
            }
            const QString condition = text.mid(start, pos - start).trimmed();
            if (condition.isEmpty())
                fail(QStringLiteral("condizione ON vuota"));
            // "(a) AND (b)" is kept as one row per condition, the last one first.
            const QStringList parts = splitParenthesisedAnd(condition);
            // Walking the parts backwards stores "(a) AND (b)" as the row for b, then the row for
            // a.
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                joins.push_back({representative(left, *it, true), representative(right, *it, false),
                                 *it, k / 1000});
            left = {left.first, right.second};
        }
    }
    // Each top-level comma item is read by its own parser and must be used up entirely;
    // comma-separated tables get table rows but no join rows between them.
    void parse() {
        for (const QString& item : splitTrimmed(text, u',')) {
            FromParser sub{item, 0, {}, {}};
            sub.joinExpr();
            sub.skipBlanks();
            if (sub.pos < sub.text.size())
                fail(QStringLiteral("FROM non riconosciuto vicino a \"%1\"")
                         .arg(sub.text.mid(sub.pos, 20)));
            tables.insert(tables.end(), sub.tables.begin(), sub.tables.end());
            joins.insert(joins.end(), sub.joins.begin(), sub.joins.end());
        }
    }
};

// ---- SELECT ----

// The clauses of a statement, by keyword; text that is not whole fails.
using Clauses = SqlClauses;

// splitClauses reports trouble as a non-empty fault string rather than throwing; this turns it
// into the usual exception.
Clauses clausesOf(const QString& sql) {
    Clauses c = splitClauses(sql);
    if (!c.fault.isEmpty())
        fail(c.fault);
    return c;
}

// Example "[Start date] Text ( 255 )": the size pattern takes 255 and leaves "[Start date] Text",
// the last blank separates type word from name, and the row holds "Start date", the Text DAO code
// and size 255.
void parameterRows(const QString& parameters, std::vector<QueryRow>& rows) {
    if (parameters.isEmpty())
        return;
    // A Text parameter may carry its size: "Text ( 255 )", as Access writes it, or "Text(255)".
    static const QRegularExpression sized(QStringLiteral("^(.*\\S)\\s*\\(\\s*(\\d+)\\s*\\)$"));
    for (QString p : splitTrimmed(parameters, u',')) {
        std::optional<int> size;
        if (const QRegularExpressionMatch m = sized.match(p); m.hasMatch()) {
            bool ok = false;
            // A digit string too large for int sets ok to false and fails like a size outside 1 to
            // 255.
            size = m.captured(2).toInt(&ok);
            if (!ok || *size < 1 || *size > 255)
                fail(
                    QStringLiteral("dimensione del parametro fuori dai limiti (da 1 a 255): \"%1\"")
                        .arg(p));
            p = m.captured(1);
        }
        // The type is the last word, so a name may itself contain blanks.
        const int blank =
            static_cast<int>(p.lastIndexOf(QRegularExpression(QStringLiteral("\\s"))));
        if (blank < 0)
            fail(QStringLiteral("parametro senza tipo: \"%1\"").arg(p));
        const QString word = p.mid(blank + 1).trimmed();
        const int dao = daoOfSqlWord(word);
        if (dao < 0)
            fail(QStringLiteral("tipo di parametro sconosciuto: \"%1\"").arg(word));
        if (size && dao != dbText)
            fail(QStringLiteral("solo un parametro Text ha una dimensione: \"%1\"").arg(p));
        rows.push_back({kQueryParameter, parameterName(p.left(blank)), {}, {}, dao, size});
    }
}

// DISTINCT, DISTINCTROW, TOP n [PERCENT] at the head of a column list: removed from `list`.
int predicates(QString& list, QString& top) {
    // selectHead reads the predicates; top is written only when TOP is present, and list becomes
    // the column list after them.
    const SelectHead head = selectHead(list);
    if (!head.fault.isEmpty())
        fail(head.fault);
    int flags = (head.distinctRow ? int(kSelectDistinctRow) : 0) |
                (head.distinct ? int(kSelectDistinct) : 0) | (head.top ? int(kSelectTop) : 0) |
                (head.percent ? int(kSelectPercent) : 0);
    if (head.top)
        top = head.topCount;
    list = head.list;
    if (list.endsWith(QStringLiteral("WITH OWNERACCESS OPTION"), Qt::CaseInsensitive))
        fail(QStringLiteral("WITH OWNERACCESS OPTION non supportato"));
    // A bare "*" list sets kSelectStar; columnRows then writes no column rows for it.
    if (list == u"*")
        flags |= kSelectStar;
    return flags;
}

void columnRows(const QString& list, int flag, std::vector<QueryRow>& rows,
                const QStringList& targets = {}) {
    if (list == u"*")
        return;
    const QStringList items = splitTrimmed(list, u',');
    // For INSERT INTO with a field list, the number of target fields must equal the number of
    // selected values; each target goes into the row of the value at the same position.
    if (!targets.isEmpty() && targets.size() != items.size())
        fail(QStringLiteral("%1 campi di destinazione per %2 valori")
                 .arg(targets.size())
                 .arg(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].isEmpty())
            fail(QStringLiteral("colonna vuota nella lista"));
        auto [expr, alias] = splitAlias(items[i]);
        rows.push_back(
            {kQueryColumn, alias, targets.isEmpty() ? QString() : targets[i], expr, flag});
    }
}

// The joins are handed back rather than written here, so their rows follow the column rows in
// clauseRows.
void fromRows(const QString& fromText, std::vector<QueryRow>& rows, std::vector<Join>& joins) {
    if (fromText.isEmpty())
        fail(QStringLiteral("FROM mancante"));
    FromParser from{fromText, 0, {}, {}};
    from.parse();
    for (const TableRef& t : from.tables)
        rows.push_back({kQueryTable, t.name, t.alias, {}, {}});
    joins = from.joins;
}

// One row per ORDER BY item, "D" in Name1 for a descending one.
void orderRows(const QString& orderBy, std::vector<QueryRow>& rows) {
    if (orderBy.isEmpty())
        return;
    for (QString o : splitTrimmed(orderBy, u',')) {
        if (o.isEmpty())
            fail(QStringLiteral("ORDER BY con un elemento vuoto"));
        QString dir;
        // Both patterns need a blank before the word, so the direction is read only from a
        // trailing word; "Price DESC" gives expression "Price" with "D", "Price ASC" and "Price"
        // give an empty direction.
        static const QRegularExpression desc(QStringLiteral("\\s+DESC$"),
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression asc(QStringLiteral("\\s+ASC$"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (desc.match(o).hasMatch()) {
            o.remove(desc);
            dir = QStringLiteral("D");
        } else {
            o.remove(asc);
        }
        rows.push_back({kQueryOrderBy, dir, {}, o.trimmed(), {}});
    }
}

// Rows after the columns come in a fixed order: joins, WHERE, each GROUP BY item with groupFlag,
// HAVING, then ORDER BY.
void clauseRows(const Clauses& c, const std::vector<Join>& joins, std::vector<QueryRow>& rows,
                int groupFlag) {
    for (const Join& j : joins)
        rows.push_back({kQueryJoin, j.left, j.right, j.condition, j.kind});
    if (!c.where.isEmpty())
        rows.push_back({kQueryWhere, {}, {}, c.where, {}});
    if (!c.groupBy.isEmpty())
        for (const QString& g : splitTrimmed(c.groupBy, u','))
            rows.push_back({kQueryGroupBy, {}, {}, g, groupFlag});
    if (!c.having.isEmpty())
        rows.push_back({kQueryHaving, {}, {}, c.having, {}});
    orderRows(c.orderBy, rows);
}

// Select, make-table, append, update, delete and crosstab statements.
void statementRows(const QString& sql, int type, std::vector<QueryRow>& rows) {
    const Clauses c = clausesOf(sql);
    std::vector<Join> joins;
    QString top;
    // Any mismatch between the clauses present and the requested type fails with the name of the
    // expected kind.
    auto expect = [&](bool ok, const char* what) {
        if (!ok)
            fail(QStringLiteral("la query non è %1").arg(QLatin1String(what)));
    };
    switch (type) {
    case dbQSelect:
    case dbQMakeTable: {
        expect(!c.select.isEmpty() && c.transform.isEmpty() && c.insertInto.isEmpty() &&
                   c.pivot.isEmpty() && c.set.isEmpty(),
               type == dbQSelect ? "una selezione (SELECT)"
                                 : "una creazione di tabella (SELECT ... INTO)");
        // INTO must be present for a make-table and absent for a plain select.
        expect((type == dbQMakeTable) == !c.into.isEmpty(),
               type == dbQSelect ? "una selezione senza INTO" : "una creazione di tabella (INTO)");
        // For a make-table the type row carries the target table, unbracketed.
        rows.push_back({kQueryType,
                        c.into.isEmpty() ? QString() : unbracket(c.into),
                        {},
                        {},
                        type == dbQSelect ? kStoredSelect : kStoredMakeTable});
        parameterRows(c.parameters, rows);
        QString list = c.select;
        // A braced initialiser is evaluated left to right, so the first field copied top before
        // predicates filled it; the next line puts the TOP count into name1.
        rows.push_back({kQueryFlags, top, {}, {}, predicates(list, top)});
        rows.back().name1 = top;
        fromRows(c.from, rows, joins);
        columnRows(list, 0, rows);
        clauseRows(c, joins, rows, 0);
        break;
    }
    case dbQDelete: {
        // DELETE must be the first keyword of the text, not just one of its clauses.
        expect(c.select.isEmpty() && c.into.isEmpty() &&
                   keywordAt(sql.trimmed(), 0, QStringLiteral("DELETE")) > 0,
               "una eliminazione (DELETE)");
        rows.push_back({kQueryType, {}, {}, {}, kStoredDelete});
        parameterRows(c.parameters, rows);
        QString list = c.del;
        // "DELETE FROM t" has an empty list and is stored as kSelectStar with no column rows; a
        // list such as "t.*" goes through predicates and columnRows.
        rows.push_back(
            {kQueryFlags, {}, {}, {}, list.isEmpty() ? int(kSelectStar) : predicates(list, top)});
        rows.back().name1 = top;
        fromRows(c.from, rows, joins);
        if (!list.isEmpty())
            columnRows(list, 0, rows);
        clauseRows(c, joins, rows, 0);
        break;
    }
    case dbQUpdate: {
        expect(!c.update.isEmpty() && !c.set.isEmpty() && c.select.isEmpty() && c.from.isEmpty(),
               "un aggiornamento (UPDATE ... SET)");
        rows.push_back({kQueryType, {}, {}, {}, kStoredUpdate});
        parameterRows(c.parameters, rows);
        rows.push_back({kQueryFlags, {}, {}, {}, 0});
        // The UPDATE clause is read like a FROM clause, so joined updates give table and join
        // rows.
        fromRows(c.update, rows, joins);
        for (const QString& item : splitTrimmed(c.set, u',')) {
            int eq = -1;
            scanTopLevel(item, [&](int i) {
                if (item[i] == u'=') {
                    eq = i;
                    return false;
                }
                return true;
            });
            // eq of 0 or less means no top-level '=' or nothing before it; the column row holds
            // the target in name2 and the new value as its expression.
            if (eq <= 0)
                fail(QStringLiteral("SET senza \"=\": \"%1\"").arg(item));
            rows.push_back(
                {kQueryColumn, {}, item.left(eq).trimmed(), item.mid(eq + 1).trimmed(), 0});
        }
        clauseRows(c, joins, rows, 0);
        break;
    }
    case dbQAppend: {
        expect(!c.insertInto.isEmpty() && !c.select.isEmpty(),
               "un accodamento (INSERT INTO ... SELECT)");
        QString target = c.insertInto;
        QStringList targets;
        // "Orders (A, B)" gives targets A and B and table "Orders"; the list must close at the
        // very end of the clause.
        if (const int open = static_cast<int>(target.indexOf(u'(')); open >= 0) {
            if (!target.endsWith(u')'))
                fail(QStringLiteral("INSERT INTO: elenco dei campi non chiuso"));
            for (const QString& t :
                 splitTrimmed(target.mid(open + 1, target.size() - open - 2), u','))
                targets << unbracket(t);
            target = target.left(open).trimmed();
        }
        rows.push_back({kQueryType, unbracket(target), {}, {}, kStoredAppend});
        parameterRows(c.parameters, rows);
        QString list = c.select;
        const int flags = predicates(list, top);
        // A flags row is written only for DISTINCT, DISTINCTROW or TOP; a plain or star list gives
        // none.
        if (flags != 0 && flags != kSelectStar) {
            rows.push_back({kQueryFlags, top, {}, {}, flags});
        }
        fromRows(c.from, rows, joins);
        columnRows(list, 0, rows, targets);
        clauseRows(c, joins, rows, 0);
        break;
    }
    case dbQCrosstab: {
        expect(!c.transform.isEmpty() && !c.select.isEmpty() && !c.pivot.isEmpty(),
               "a campi incrociati (TRANSFORM ... PIVOT)");
        rows.push_back({kQueryType, {}, {}, {}, kStoredCrosstab});
        parameterRows(c.parameters, rows);
        QString list = c.select;
        const int flags = predicates(list, top);
        if (flags != 0)
            rows.push_back({kQueryFlags, top, {}, {}, flags});
        fromRows(c.from, rows, joins);
        // The TRANSFORM value is a column with flag 0, the selected columns and their groups use
        // 2, the pivot column and its group use 1.
        columnRows(c.transform, 0, rows);
        columnRows(list, 2, rows);
        clauseRows(c, joins, rows, 2);
        // The pivot column, and its expression among the groups (without any "In (...)" list).
        const auto [pivotExpr, pivotAlias] = splitAlias(c.pivot);
        rows.push_back({kQueryColumn, pivotAlias, {}, pivotExpr, 1});
        QString group = pivotExpr;
        int in = -1;
        // The callback keeps the last top-level IN; one at position 0 is not cut. "Region In
        // ('N','S')" groups on "Region".
        scanTopLevel(group, [&](int i) {
            if (keywordAt(group, i, QStringLiteral("IN")) > 0)
                in = i;
            return true;
        });
        if (in > 0)
            group = group.left(in).trimmed();
        rows.push_back({kQueryGroupBy, {}, {}, group, 1});
        break;
    }
    default:
        fail(QStringLiteral("tipo di query %1 sconosciuto").arg(type));
    }
}

// Union texts are kept as typed, split before the last UNION into two parts.
void unionRows(const QString& sql, std::vector<QueryRow>& rows) {
    // Trailing semicolons are removed before searching, so they do not end up in the last part.
    QString text = sql.trimmed();
    while (text.endsWith(u';'))
        text.chop(1);
    int at = -1, len = 0;
    bool all = false;
    // The callback keeps overwriting at, so the last top-level UNION wins: "A UNION B UNION C"
    // gives first part "A UNION B " and last part "C".
    scanTopLevel(text, [&](int i) {
        if (int n = keywordAt(text, i, QStringLiteral("UNION")); n > 0) {
            at = i;
            len = n;
            const int a = keywordAt(text, i, QStringLiteral("UNION ALL"));
            all = a > 0;
            if (all)
                len = a;
        }
        return true;
    });
    // A UNION at position 0 has no first part and fails like a missing one.
    if (at <= 0)
        fail(QStringLiteral("UNION non trovato"));
    rows.push_back({kQueryType, {}, {}, {}, kStoredUnion});
    // Bit 0x02 of the flags row marks a plain UNION (duplicates removed); without it the engine
    // runs UNION ALL. Access sets bit 0x01 on both kinds.
    rows.push_back({kQueryFlags, {}, {}, {}, all ? 1 : 3});
    // The first part keeps the blanks and line break before UNION, as the engine keeps them.
    QString first = text.left(at);
    while (!first.isEmpty() && first.front().isSpace())
        first.remove(0, 1);
    // The ORDER BY of the whole union, after its last part, goes into rows of its own.
    QString last = text.mid(at + len);
    int orderAt = -1, orderLen = 0;
    // As with UNION, the last top-level ORDER BY after the final UNION is the one split off.
    scanTopLevel(last, [&](int i) {
        if (int n = keywordAt(last, i, QStringLiteral("ORDER BY")); n > 0) {
            orderAt = i;
            orderLen = n;
        }
        return true;
    });
    QString order;
    if (orderAt >= 0) {
        order = last.mid(orderAt + orderLen).trimmed();
        if (order.isEmpty())
            fail(QStringLiteral("ORDER BY senza campi"));
        last = last.left(orderAt);
    }
    last = last.trimmed();
    if (first.trimmed().isEmpty() || last.isEmpty())
        fail(QStringLiteral("UNION senza una delle due parti"));
    // The two parts become table rows with fixed names in name2 and the part text as their
    // expression.
    rows.push_back({kQueryTable, {}, QStringLiteral("X7YZ_____1"), first, {}});
    rows.push_back({kQueryTable, {}, QStringLiteral("X7YZ_____2"), last, {}});
    orderRows(order, rows);
}

} // namespace

// The start and end rows always come first, in that order, before any row the query type adds.
std::vector<QueryRow> queryRows(const Query& query) {
    std::vector<QueryRow> rows;
    rows.push_back({kQueryStart, {}, {}, {}, 0});
    rows.push_back({kQueryEnd, {}, {}, {}, {}});
    const QString sql = query.sql.trimmed();
    // Blank text fails before the type is looked at, so no query type is stored without SQL.
    if (sql.isEmpty())
        fail(QStringLiteral("testo SQL vuoto"));
    switch (query.type) {
    case dbQSetOperation:
        unionRows(sql, rows);
        break;
    // Kept as typed, without the blanks and line breaks around the statement (the engine gives
    // the text back followed by one line break).
    case dbQSQLPassThrough:
        rows.push_back({kQueryType, QStringLiteral("ODBC;"), {}, sql, kStoredPassThrough});
        break;
    case dbQDDL:
        rows.push_back({kQueryType, {}, {}, sql, kStoredDataDefinition});
        break;
    // Every other type goes to statementRows, which rejects types it does not know.
    default:
        statementRows(sql, query.type, rows);
    }
    return rows;
}

} // namespace zolvent::access::jet4
