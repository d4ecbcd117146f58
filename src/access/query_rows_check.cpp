#include "access/query_rows_check.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace zolvent::access {

namespace {

// A name as messages show it: control characters as "?".
QString printable(QString name) {
    for (QChar& c : name)
        if (c.unicode() < 0x20)
            c = u'?';
    return name;
}

} // namespace

// The names an expression qualifies others with: "Table2" of "Table2.col1", "Order Details" of
// "[Order Details].[Quantity]"; texts ("..." '...') and dates (#...#) left out.
QStringList qualifiers(const QString& e) {
    QStringList out;
    const qsizetype n = e.size();
    const auto startsName = [](QChar c) { return c.isLetter() || c == u'_' || c == u'['; };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = e[i];
        if (c == u'"' || c == u'\'' || c == u'#') {
            const qsizetype close = e.indexOf(c, i + 1);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (c.isDigit()) { // a number: 1.5 qualifies nothing
            while (i < n && (e[i].isLetterOrNumber() || e[i] == u'.' || e[i] == u'_'))
                ++i;
            continue;
        }
        if (!startsName(c)) {
            ++i;
            continue;
        }
        QString name;
        if (c == u'[') {
            const qsizetype close = e.indexOf(u']', i + 1);
            if (close < 0)
                break;
            name = e.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype from = i;
            while (i < n && (e[i].isLetterOrNumber() || e[i] == u'_'))
                ++i;
            name = e.mid(from, i - from);
        }
        qsizetype j = i;
        while (j < n && e[j] == u' ')
            ++j;
        if (j < n && e[j] == u'.') {
            ++j;
            while (j < n && e[j] == u' ')
                ++j;
            if (j < n && startsName(e[j]))
                out << name;
        }
    }
    return out;
}

QString queryRowsFault(const QString& name, std::uint32_t catalogueFlags,
                       const std::vector<QueryRow>& rows) {
    if (rows.empty())
        return QStringLiteral("la query %1 non ha righe in MSysQueries").arg(name);
    int starts = 0, kinds = 0, ends = 0, kind = 0;
    for (const QueryRow& r : rows) {
        if (r.attribute < 0)
            return QStringLiteral("riga senza attributo nella definizione della query %1")
                .arg(name);
        if (r.attribute > kQueryOrderBy && r.attribute != kQueryEnd)
            return QStringLiteral("attributo %1 sconosciuto nella definizione della query %2")
                .arg(r.attribute)
                .arg(name);
        starts += r.attribute == kQueryStart;
        ends += r.attribute == kQueryEnd;
        if (r.attribute == kQueryType) {
            ++kinds;
            kind = r.flag.value_or(0);
        }
    }
    // Values that rows of these kinds hold in every file Access writes (all the real files):
    // the query's kind, options, parameters' types, columns' and GROUP BY's flags, a join's
    // kind; the expression of a column, join, WHERE, GROUP BY, HAVING, ORDER BY. A Null
    // there (a damaged null mask) loses DISTINCT, a parameter's type, a column.
    for (const QueryRow& r : rows) {
        static constexpr int kWithFlag[] = {kQueryStart,  kQueryType, kQueryParameter, kQueryFlags,
                                            kQueryColumn, kQueryJoin, kQueryGroupBy};
        static constexpr int kWithExpression[] = {kQueryColumn,  kQueryJoin,   kQueryWhere,
                                                  kQueryGroupBy, kQueryHaving, kQueryOrderBy};
        const auto in = [&r](const auto& kinds) {
            return std::find(std::begin(kinds), std::end(kinds), r.attribute) != std::end(kinds);
        };
        if (in(kWithFlag) && !r.flag)
            return QStringLiteral("riga di attributo %1 senza Flag nella definizione della "
                                  "query %2")
                .arg(r.attribute)
                .arg(name);
        if (in(kWithExpression) && r.expression.isEmpty())
            return QStringLiteral("riga di attributo %1 senza espressione nella definizione "
                                  "della query %2")
                .arg(r.attribute)
                .arg(name);
    }
    // LvExtra holds the size of a Text parameter, 1 to 255 characters, and nothing else
    // (none of the real files has one at all).
    for (const QueryRow& r : rows)
        if (r.extra && (r.attribute != kQueryParameter || *r.extra < 1 || *r.extra > 255))
            return QStringLiteral("LvExtra %1 in una riga di attributo %2 della query %3")
                .arg(*r.extra)
                .arg(r.attribute)
                .arg(name);
    // No text of a query holds a control character other than TAB, CR and LF (none of the
    // real files has one): a byte damaged inside a name or an expression.
    for (const QueryRow& r : rows)
        for (const QString* text : {&r.name1, &r.name2, &r.expression})
            for (const QChar c : *text) {
                const char16_t u = c.unicode();
                if ((u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') ||
                    (u >= 0x7F && u <= 0x9F))
                    return QStringLiteral("carattere di controllo U+%1 nella definizione della "
                                          "query %2")
                        .arg(int(u), 4, 16, QLatin1Char('0'))
                        .arg(name);
            }
    // Both sides of a join are tables of the query (by name or alias): a join naming
    // another would rebuild the FROM list as another query.
    for (const QueryRow& j : rows) {
        if (j.attribute != kQueryJoin)
            continue;
        for (const QString& side : {j.name1, j.name2}) {
            const bool known = std::any_of(rows.begin(), rows.end(), [&](const QueryRow& t) {
                return t.attribute == kQueryTable &&
                       (side.compare(t.name1, Qt::CaseInsensitive) == 0 ||
                        (!t.name2.isEmpty() && side.compare(t.name2, Qt::CaseInsensitive) == 0));
            });
            if (!known)
                return QStringLiteral("la query %1 unisce %2, che non è tra le sue tabelle")
                    .arg(name, printable(side));
        }
    }
    // Access often writes no kind row for a select query (most of those behind forms, and
    // plain ones too): none is a select query.
    if (kinds == 0)
        kind = kStoredSelect;
    if (starts != 1 || kinds > 1 || ends != 1)
        return QStringLiteral("definizione della query %1 incompleta o ripetuta").arg(name);
    // The kind against the type the catalogue keeps in bits 4..7 of Flags: the DAO number.
    if (kind < kStoredSelect || kind > kStoredUnion)
        return QStringLiteral("tipo %1 sconosciuto della query %2").arg(kind).arg(name);
    if (std::uint32_t(QueryDefinition::daoTypeOf(kind)) != (catalogueFlags & 0xF0u))
        return QStringLiteral("il tipo della query %1 non corrisponde al catalogo").arg(name);
    // A crosstab query has one value (TRANSFORM), one column heading (PIVOT, Flag 1) and
    // row headings (Flag 2): a Flag lost or changed makes another query of it.
    if (kind == kStoredCrosstab) {
        int pivots = 0, heads = 0, values = 0;
        for (const QueryRow& r : rows) {
            if (r.attribute != kQueryColumn)
                continue;
            const int flag = r.flag.value_or(0);
            pivots += flag == 1;
            heads += flag == 2;
            values += flag != 1 && flag != 2;
        }
        if (pivots != 1 || values != 1 || heads == 0)
            return QStringLiteral("la query a campi incrociati %1 ha %2 valori, %3 "
                                  "intestazioni di colonna e %4 di riga")
                .arg(name)
                .arg(values)
                .arg(pivots)
                .arg(heads);
    }
    // In a query that reads its tables, every table a column, WHERE, GROUP BY, HAVING or
    // ORDER BY names ("Table2.col1") is one of them, by name or alias (so in all the real
    // files; an update query may name others in its SET list): a row damaged into another
    // query's object id brings its own tables along. Subqueries are not followed.
    if (kind == kStoredSelect || kind == kStoredMakeTable || kind == kStoredAppend ||
        kind == kStoredDelete || kind == kStoredCrosstab) {
        const auto isTable = [&rows](const QString& table) {
            return std::any_of(rows.begin(), rows.end(), [&](const QueryRow& t) {
                return t.attribute == kQueryTable &&
                       (table.compare(t.name1, Qt::CaseInsensitive) == 0 ||
                        (!t.name2.isEmpty() && table.compare(t.name2, Qt::CaseInsensitive) == 0));
            });
        };
        static const QRegularExpression subquery(QStringLiteral("\\bselect\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        for (const QueryRow& r : rows) {
            if (r.attribute != kQueryColumn && r.attribute != kQueryWhere &&
                r.attribute != kQueryGroupBy && r.attribute != kQueryHaving &&
                r.attribute != kQueryOrderBy)
                continue;
            if (r.expression.contains(subquery))
                continue;
            for (const QString& qualifier : qualifiers(r.expression))
                if (!isTable(qualifier))
                    return QStringLiteral("la query %1 nomina %2, che non è tra le sue tabelle")
                        .arg(name, printable(qualifier));
        }
    }
    return {};
}

} // namespace zolvent::access
