/*
 * Splits and inspects Access SQL text without being misled by quoted parts. The walk that most
 * functions here build on is forEachTopLevel in the header: it uses quotedPartEnd to jump over
 * strings, bracketed names and dates, and it counts parentheses. keywordAt matches whole-word
 * keywords, and findKeyword, splitTopLevel and splitAlias run it or a separator test over
 * top-level positions only. splitClauses cuts a statement at its clause keywords, selectHead peels
 * the select-list modifiers, and parseSelect joins the two. sqlReferences walks the text by
 * itself, so that names inside parentheses are found too. Faults come back as Italian message text
 * in a `fault` field.
 */
#include "access/sql_text.h"

#include "access/catalogue.h"

#include <QStringList>

namespace zolvent::access {

// For example, in 'ab'x opening at 0 this returns 3, the next quote. A doubled quote ends the
// first part there, and the walk then opens a new part at the second quote.
qsizetype quotedPartEnd(QStringView text, qsizetype at, const SqlScanOptions& options) {
    const QChar c = text[at];
    QChar close;
    if (c == u'"' || c == u'\'')
        close = c;
    else if (c == u'[' && options.brackets)
        close = u']';
    else if (c == u'#' && options.dates)
        close = u'#';
    else
        return at;
    return text.indexOf(close, at + 1);
}

// Called only with a character that has just opened a quoted part. Both ' and " fall through to
// UnclosedString.
SqlFault unclosedFault(QChar c) {
    if (c == u'[')
        return SqlFault::UnclosedBracket;
    if (c == u'#')
        return SqlFault::UnclosedDate;
    return SqlFault::UnclosedString;
}

// `options` is taken by value, so forcing strict leaves the caller's copy alone. The callback
// never stops the walk, so ok() is false only for a real fault.
bool balancedSql(QStringView text, SqlScanOptions options) {
    options.strict = true;
    return forEachTopLevel(text, options, [](qsizetype) { return true; }).ok();
}

// Parts are neither trimmed nor dropped when empty: "a,(b,c),d" gives "a", "(b,c)" and "d". If the
// walk ends early at an unclosed quoted part, the rest of the text goes into the last part, and
// the fault is ignored.
QStringList splitTopLevel(QStringView text, QChar separator, const SqlScanOptions& options) {
    QStringList parts;
    qsizetype start = 0;
    forEachTopLevel(text, options, [&](qsizetype i) {
        if (text[i] == separator) {
            parts << text.mid(start, i - start).toString();
            start = i + 1;
        }
        return true;
    });
    parts << text.mid(start).toString();
    return parts;
}

QString sqlFaultText(SqlFault fault) {
    switch (fault) {
    case SqlFault::UnclosedBracket:
        return QStringLiteral("parentesi quadra non chiusa");
    case SqlFault::ExtraParenthesis:
        return QStringLiteral("parentesi chiusa di troppo");
    case SqlFault::UnclosedParenthesis:
        return QStringLiteral("parentesi non chiusa");
    case SqlFault::UnclosedDate:
        return QStringLiteral("data non chiusa");
    default:
        return QStringLiteral("stringa non chiusa");
    }
}

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// Worked case: "ORDER   BY x" with "ORDER BY" matches ORDER (p=5), skips the blanks to 8, matches
// BY (p=10) and returns 10. A keyword such as ";" that neither begins nor ends with a word
// character gets no boundary checks.
qsizetype keywordAt(QStringView text, qsizetype at, QStringView keyword) {
    keyword = keyword.trimmed();
    if (at < 0 || at >= text.size() || keyword.isEmpty())
        return 0;
    // Whole words: no letter may touch a keyword that begins or ends with one.
    if (isWordChar(keyword.front()) && at > 0 && isWordChar(text[at - 1]))
        return 0;
    qsizetype p = at;
    bool first = true;
    for (QStringView word : keyword.split(u' ', Qt::SkipEmptyParts)) {
        if (!first) {
            const qsizetype start = p;
            while (p < text.size() && text[p].isSpace())
                ++p;
            // At least one blank must separate the words, so "ORDERBY" does not match "ORDER BY".
            if (p == start)
                return 0;
        }
        first = false;
        if (text.mid(p, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return 0;
        p += word.size();
    }
    // The trailing boundary check: keyword SELECT in "SELECTED" gives 0.
    if (isWordChar(keyword.back()) && p < text.size() && isWordChar(text[p]))
        return 0;
    return p - at;
}

qsizetype findKeyword(QStringView text, QStringView keyword, qsizetype from,
                      const SqlScanOptions& options) {
    qsizetype found = -1;
    // Returning found < 0 stops the walk at the first match. Positions before `from` are still
    // walked so that parenthesis depth is counted from the start. A keyword inside parentheses,
    // such as a subquery's UNION, is never found.
    forEachTopLevel(text, options, [&](qsizetype i) {
        if (i >= from && keywordAt(text, i, keyword) > 0)
            found = i;
        return found < 0;
    });
    return found;
}

QString unbracket(QStringView name) {
    name = name.trimmed();
    // The check that the first ']' is the last character keeps "[Forms]![F]" whole, because its
    // first ']' stands at 6.
    if (name.size() >= 2 && name.front() == u'[' && name.back() == u']' &&
        name.indexOf(u']') == name.size() - 1)
        name = name.mid(1, name.size() - 2);
    return name.toString();
}

SqlItem splitAlias(QStringView item, bool bareAlias, const SqlScanOptions& options) {
    qsizetype at = -1, length = 0;
    // The callback never stops, so a later AS overwrites an earlier one and the last top-level AS
    // wins. AS needs a blank on each side: "a + b AS [Total]" splits into "a + b" and "Total".
    forEachTopLevel(item, options, [&](qsizetype i) {
        if (i > 0 && item[i - 1].isSpace()) {
            const qsizetype n = keywordAt(item, i, u"AS");
            if (n > 0 && i + n < item.size() && item[i + n].isSpace()) {
                at = i;
                length = n;
            }
        }
        return true;
    });
    if (at >= 0)
        return {item.left(at).trimmed().toString(), unbracket(item.mid(at + length))};
    if (bareAlias) {
        // The split leaves an empty entry for each extra blank, and removeAll drops them. Only
        // exactly two words count: "Orders O" gives Orders with alias O.
        QStringList words = splitTopLevel(item.trimmed(), u' ', options);
        words.removeAll(QString());
        if (words.size() == 2)
            return {words[0], unbracket(words[1])};
    }
    return {item.trimmed().toString(), QString()};
}

// Walks the whole text by hand rather than through forEachTopLevel, so references inside calls and
// parentheses are found too.
std::vector<SqlReference> sqlReferences(QStringView e) {
    static const char16_t* const kWords[] = {
        u"and", u"or",       u"not",         u"xor",    u"eqv",  u"imp",   u"like",
        u"is",  u"null",     u"between",     u"in",     u"mod",  u"true",  u"false",
        u"as",  u"distinct", u"distinctrow", u"select", u"from", u"where", u"exists",
        u"any", u"all",      u"some",        u"yes",    u"no",   u"on",    u"off"};
    const auto isWord = [](const QString& name) {
        for (const char16_t* w : kWords)
            if (name.compare(QStringView(w), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    std::vector<SqlReference> out;
    const qsizetype n = e.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = e[i];
        if (c == u'"' || c == u'\'' || c == u'#') {
            const qsizetype end = quotedPartEnd(e, i, {.dates = true});
            // An unclosed string or date ends the scan, keeping the references found so far.
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        // A number swallows the letters and dots after it ("1.5e3", "2d"), so none of them reads
        // as a name.
        if (c.isDigit()) {
            while (i < n && (e[i].isLetterOrNumber() || e[i] == u'.'))
                ++i;
            continue;
        }
        if (c != u'[' && !c.isLetter() && c != u'_') {
            ++i;
            continue;
        }
        // A chain of names joined by "." or "!": Table.Field, [Forms]![F]![C].
        QStringList parts;
        bool bracketed = false;
        for (;;) {
            if (i < n && e[i] == u'[') {
                const qsizetype end = e.indexOf(u']', i + 1);
                // An unclosed '[' ends the scan, returning what was found before it.
                if (end < 0)
                    return out;
                parts << e.mid(i + 1, end - i - 1).toString();
                bracketed = true;
                i = end + 1;
            } else if (i < n && e[i] == u'*') {
                parts << QStringLiteral("*");
                ++i;
                break;
            } else {
                const qsizetype start = i;
                while (i < n && isWordChar(e[i]))
                    ++i;
                parts << e.mid(start, i - start).toString();
            }
            // The chain goes on only when "." or "!" is followed by something that can start a
            // name. A trailing dot, or "T.5", ends it.
            if (i + 1 < n && (e[i] == u'.' || e[i] == u'!') &&
                (e[i + 1] == u'[' || e[i + 1].isLetter() || e[i + 1] == u'_' || e[i + 1] == u'*'))
                ++i;
            else
                break;
        }
        qsizetype next = i;
        while (next < n && e[next].isSpace())
            ++next;
        // Only a single bare name can be a call, with blanks allowed before "(": "Sum (x)" skips
        // Sum, and x is then read on the next pass.
        const bool called = !bracketed && parts.size() == 1 && next < n && e[next] == u'(';
        const bool word = !bracketed && parts.size() == 1 && isWord(parts[0]);
        if (called || word || parts.last().isEmpty())
            continue;
        // The table is the part before the last one: [Forms]![F]![C] gives table F and field C,
        // and "Orders.Total" gives Orders and Total.
        out.push_back({parts.size() > 1 ? parts[parts.size() - 2] : QString(), parts.last()});
    }
    return out;
}

SqlClauses splitClauses(QStringView sql) {
    SqlClauses c;
    sql = sql.trimmed();
    while (sql.endsWith(u';'))
        sql.chop(1);
    const SqlScanOptions strict{.strict = true};
    // PARAMETERS is a single word, so its match is 10 long. The declaration runs from there to the
    // first top-level ";".
    if (keywordAt(sql, 0, u"PARAMETERS") > 0) {
        qsizetype end = -1;
        const SqlScan scan = forEachTopLevel(sql, strict, [&](qsizetype i) {
            if (sql[i] == u';') {
                end = i;
                return false;
            }
            return true;
        });
        if (end < 0) {
            // Having no ";" is either a walk that failed on a quoted part or a parenthesis, or a
            // clean walk that simply found none.
            c.fault =
                scan.ok() ? QStringLiteral("PARAMETERS senza \";\"") : sqlFaultText(scan.fault);
            return c;
        }
        c.parameters = sql.mid(10, end - 10).trimmed().toString();
        sql = sql.mid(end + 1).trimmed();
    }
    // A clause keyword found at the top level: its position, its matched length and the field that
    // receives the clause text.
    struct Mark {
        qsizetype at, length;
        QString* target;
        const char16_t* word;
    };
    // A position is tried against these in order, and the first match wins. INSERT INTO is listed
    // before INTO, and skipUntil then hides the INTO inside it.
    const std::pair<const char16_t*, QString*> keys[] = {
        {u"TRANSFORM", &c.transform}, {u"INSERT INTO", &c.insertInto},
        {u"SELECT", &c.select},       {u"DELETE", &c.del},
        {u"UPDATE", &c.update},       {u"SET", &c.set},
        {u"INTO", &c.into},           {u"FROM", &c.from},
        {u"WHERE", &c.where},         {u"GROUP BY", &c.groupBy},
        {u"HAVING", &c.having},       {u"ORDER BY", &c.orderBy},
        {u"PIVOT", &c.pivot}};
    std::vector<Mark> marks;
    qsizetype skipUntil = 0;
    const SqlScan scan = forEachTopLevel(sql, strict, [&](qsizetype i) {
        if (i < skipUntil)
            return true;
        for (const auto& [word, target] : keys) {
            if (const qsizetype n = keywordAt(sql, i, word); n > 0) {
                // A second keyword filling the same field is a fault, and it stops the walk.
                // Keywords inside parentheses, as in subqueries, are never seen.
                for (const Mark& m : marks) {
                    if (m.target == target) {
                        c.fault = QStringLiteral("clausola %1 ripetuta").arg(QStringView(word));
                        return false;
                    }
                }
                marks.push_back({i, n, target, word});
                skipUntil = i + n;
                break;
            }
        }
        return true;
    });
    if (!c.fault.isEmpty())
        return c;
    if (!scan.ok()) {
        c.fault = sqlFaultText(scan.fault);
        return c;
    }
    // The text must begin with one of the keywords; anything else is not a statement.
    if (marks.empty() || marks.front().at != 0) {
        c.fault = QStringLiteral("istruzione non riconosciuta");
        return c;
    }
    // Each clause runs from the end of its keyword to the next mark. "SELECT a FROM t WHERE x=1"
    // has marks at 0, 9 and 16, which give select "a", from "t" and where "x=1".
    for (std::size_t m = 0; m < marks.size(); ++m) {
        const qsizetype start = marks[m].at + marks[m].length;
        const qsizetype end = m + 1 < marks.size() ? marks[m + 1].at : sql.size();
        *marks[m].target = sql.mid(start, end - start).trimmed().toString();
    }
    return c;
}

SelectHead selectHead(QStringView select) {
    SelectHead h;
    QStringView list = select.trimmed();
    // Each pass tries every modifier and repeats while one was taken, so they may come in any
    // order. ALL is taken with no flag to set.
    for (bool more = true; more;) {
        more = false;
        for (auto [word, flag] : {std::pair{u"DISTINCTROW", &h.distinctRow},
                                  {u"DISTINCT", &h.distinct},
                                  {u"ALL", static_cast<bool*>(nullptr)}}) {
            if (const qsizetype n = keywordAt(list, 0, word); n > 0) {
                if (flag)
                    *flag = true;
                list = list.mid(n).trimmed();
                more = true;
            }
        }
        if (const qsizetype n = keywordAt(list, 0, u"TOP"); n > 0) {
            list = list.mid(n).trimmed();
            qsizetype blank = 0;
            // The count is the next blank-delimited token. With nothing after it, the list would
            // be empty, so that is reported as a fault, and the break leaves the outer loop with
            // the rest untouched. "TOP 10 PERCENT a, b" gives count "10", percent set and list "a,
            // b".
            while (blank < list.size() && !list[blank].isSpace())
                ++blank;
            if (blank == list.size()) {
                h.fault = QStringLiteral("TOP senza numero");
                break;
            }
            h.top = true;
            h.topCount = list.left(blank).toString();
            list = list.mid(blank).trimmed();
            if (const qsizetype p = keywordAt(list, 0, u"PERCENT"); p > 0) {
                h.percent = true;
                list = list.mid(p).trimmed();
            }
            more = true;
        }
    }
    h.list = list.toString();
    return h;
}

QStringView firstOfUnion(QStringView sql) {
    const qsizetype at = findKeyword(sql, u"UNION");
    return at < 0 ? sql : sql.left(at);
}

SelectText parseSelect(QStringView sql) {
    SelectText s;
    // For a union, only the part before its first top-level UNION is split.
    s.clauses = splitClauses(firstOfUnion(sql));
    if (!s.clauses.fault.isEmpty())
        return s;
    s.head = selectHead(s.clauses.select);
    // Blank items, such as a trailing comma, are dropped. Items are split at AS only, without bare
    // aliases.
    for (const QString& item : splitTopLevel(s.head.list, u',')) {
        if (!item.trimmed().isEmpty())
            s.items.push_back(splitAlias(item));
    }
    return s;
}

int sqlQueryType(QStringView sql) {
    QStringView body = sql.trimmed();
    // Past a PARAMETERS declaration, the statement itself decides.
    if (keywordAt(body, 0, u"PARAMETERS") > 0) {
        // ";" has no word characters, so findKeyword finds the first top-level semicolon. Without
        // one, the body is empty and the query is reported as a select.
        const qsizetype semi = findKeyword(body, u";");
        body = semi < 0 ? QStringView() : body.mid(semi + 1).trimmed();
    }
    qsizetype start = 0;
    // Leading "(" and blanks are skipped, so "(SELECT ...) UNION (...)" is still recognised by its
    // first word.
    while (start < body.size() && (body[start] == u'(' || body[start].isSpace()))
        ++start;
    const auto starts = [&](QStringView word) { return keywordAt(body, start, word) > 0; };
    if (starts(u"TRANSFORM"))
        return dbQCrosstab;
    if (starts(u"INSERT"))
        return dbQAppend;
    if (starts(u"UPDATE"))
        return dbQUpdate;
    if (starts(u"DELETE"))
        return dbQDelete;
    if (starts(u"CREATE") || starts(u"ALTER") || starts(u"DROP"))
        return dbQDDL;
    // UNION is tested before SELECT ... INTO, so a union is never reported as a make-table query.
    if (findKeyword(body, u"UNION") >= 0)
        return dbQSetOperation;
    if (starts(u"SELECT")) {
        const qsizetype into = findKeyword(body, u"INTO");
        const qsizetype from = findKeyword(body, u"FROM");
        // INTO before FROM, or INTO with no FROM at all, marks a make-table query, as in "SELECT a
        // INTO T FROM S".
        if (into >= 0 && (from < 0 || into < from))
            return dbQMakeTable;
    }
    return dbQSelect;
}

} // namespace zolvent::access
