#include "access/query_definition.h"

#include "access/catalogue.h"
#include "access/type_words.h"

#include <algorithm>

namespace zolvent::access {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString joinKindWord(int kind) {
    switch (kind) {
    case 2:
        return QStringLiteral("LEFT");
    case 3:
        return QStringLiteral("RIGHT");
    default:
        return QStringLiteral("INNER");
    }
}

// One entry of the FROM list while joins are folded in: a table or a join of several.
struct FromItem {
    QString text;
    QStringList members; // table names or aliases, as the joins name them
    bool isJoin = false;
};

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int findItem(const std::vector<FromItem>& items, const QString& name) {
    for (std::size_t i = 0; i < items.size(); ++i)
        for (const QString& m : items[i].members)
            if (sameName(m, name))
                return int(i);
    return -1;
}

QString withAlias(const QString& expression, const QString& alias) {
    return alias.isEmpty() ? expression : expression + QStringLiteral(" AS ") + sqlName(alias);
}

} // namespace

QString sqlName(const QString& name) {
    bool plain = !name.isEmpty() && !name.front().isDigit();
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            plain = false;
    return plain ? name : u'[' + name + u']';
}

QString parameterTypeName(int daoType) {
    const TypeWords* t = typeWords(daoType);
    return t ? QString::fromUtf16(t->sql) : QStringLiteral("Value");
}

QueryDefinition QueryDefinition::fromRows(const std::vector<QueryRow>& rows) {
    QueryDefinition d;
    for (const QueryRow& r : rows) {
        const int flag = r.flag.value_or(0);
        switch (r.attribute) {
        case kQueryType:
            d.kind = flag;
            d.into = r.name1;
            d.text = r.expression;
            break;
        case kQueryParameter:
            d.parameters.push_back({r.name1, flag, r.extra.value_or(0)});
            break;
        case kQueryFlags:
            d.options = flag;
            d.top = r.name1;
            break;
        case kQueryRemoteDb:
            d.externalDatabase = r.name1;
            d.externalConnect = r.name2;
            break;
        case kQueryTable:
            d.tables.push_back({r.name1, r.name2, r.expression});
            break;
        case kQueryColumn:
            d.columns.push_back({r.expression, r.name1, r.name2, flag});
            break;
        case kQueryJoin:
            d.joins.push_back({r.name1, r.name2, r.expression, flag});
            break;
        case kQueryWhere:
            d.where = r.expression;
            break;
        case kQueryGroupBy:
            d.groupBy.push_back({r.expression, r.name1, r.name2, flag});
            break;
        case kQueryHaving:
            d.having = r.expression;
            break;
        case kQueryOrderBy:
            d.orderBy.push_back({r.expression, r.name1.startsWith(u'D', Qt::CaseInsensitive)});
            break;
        default:
            break;
        }
    }
    return d;
}

int QueryDefinition::daoTypeOf(int kind) {
    switch (kind) {
    case 2:
        return dbQMakeTable;
    case 3:
        return dbQAppend;
    case 4:
        return dbQUpdate;
    case 5:
        return dbQDelete;
    case 6:
        return dbQCrosstab;
    case 7:
        return dbQDDL;
    case 8:
        return dbQSQLPassThrough;
    case 9:
        return dbQSetOperation;
    default:
        return dbQSelect;
    }
}

namespace {

QString trimmedRight(QString s) {
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// The FROM list: every table in stored order, the joins folded in one by one. A join
// takes the place of the first of its two sides; a side that is itself a join is
// bracketed. Several joins between the same two tables become one with their conditions
// joined by AND, the later condition first.
QString fromList(const QueryDefinition& d) {
    std::vector<FromItem> items;
    for (const auto& t : d.tables) {
        FromItem item;
        // A row with a query's text and no table name is a sub-query in the FROM list.
        item.text = t.name.isEmpty() && !t.expression.isEmpty()
                        ? withAlias(u'(' + trimmedRight(t.expression) + u')', t.alias)
                        : withAlias(sqlName(t.name), t.alias);
        item.members << (t.alias.isEmpty() ? t.name : t.alias);
        items.push_back(item);
    }

    struct Merged {
        QueryDefinition::Join join;
        QStringList conditions;
    };
    std::vector<Merged> joins;
    for (const auto& j : d.joins) {
        auto same = std::find_if(joins.begin(), joins.end(), [&](const Merged& m) {
            return (sameName(m.join.left, j.left) && sameName(m.join.right, j.right)) ||
                   (sameName(m.join.left, j.right) && sameName(m.join.right, j.left));
        });
        if (same != joins.end())
            same->conditions.prepend(j.condition);
        else
            joins.push_back({j, {j.condition}});
    }

    for (const Merged& m : joins) {
        for (const QString& side : {m.join.left, m.join.right}) {
            if (findItem(items, side) < 0) {
                FromItem item;
                item.text = sqlName(side);
                item.members << side;
                items.push_back(item);
            }
        }
        const int l = findItem(items, m.join.left);
        const int r = findItem(items, m.join.right);
        if (l == r)
            continue; // both sides already joined: nothing the text can add
        QString condition = m.conditions.front();
        if (m.conditions.size() > 1) {
            QStringList parts;
            for (const QString& c : m.conditions)
                parts << u'(' + c + u')';
            condition = parts.join(QStringLiteral(" AND "));
        }
        auto side = [](const FromItem& i) { return i.isJoin ? u'(' + i.text + u')' : i.text; };
        FromItem joined;
        joined.isJoin = true;
        joined.text = side(items[l]) + u' ' + joinKindWord(m.join.kind) + QStringLiteral(" JOIN ") +
                      side(items[r]) + QStringLiteral(" ON ") + condition;
        joined.members = items[l].members + items[r].members;
        const int keep = std::min(l, r);
        const int drop = std::max(l, r);
        items[keep] = joined;
        items.erase(items.begin() + drop);
    }

    QStringList texts;
    for (const FromItem& i : items)
        texts << i.text;
    QString from = texts.join(QStringLiteral(", "));
    if (!d.externalDatabase.isEmpty() || !d.externalConnect.isEmpty()) {
        from += QStringLiteral(" IN '") + d.externalDatabase + u'\'';
        if (!d.externalConnect.isEmpty())
            from += QStringLiteral(" [") + d.externalConnect + u']';
    }
    return from;
}

QString columnList(const QueryDefinition& d, const std::vector<QueryDefinition::Column>& columns) {
    QStringList items;
    if (d.options & 1)
        items << QStringLiteral("*");
    for (const auto& c : columns)
        items << withAlias(c.expression, c.alias);
    return items.join(QStringLiteral(", "));
}

// DISTINCT, DISTINCTROW and TOP, each followed by a blank; empty without any.
QString predicateWords(const QueryDefinition& d) {
    QString s;
    if (d.options & 8)
        s += QStringLiteral("DISTINCTROW ");
    else if (d.options & 2)
        s += QStringLiteral("DISTINCT ");
    if (d.options & 16) {
        s += QStringLiteral("TOP ") + d.top;
        if (d.options & 32)
            s += QStringLiteral(" PERCENT");
        s += u' ';
    }
    return s;
}

QString selectWords(const QueryDefinition& d) {
    return QStringLiteral("SELECT ") + predicateWords(d);
}

void addTail(const QueryDefinition& d, QStringList& lines, bool crosstab) {
    if (!d.where.isEmpty())
        lines << QStringLiteral("WHERE ") + d.where;
    QStringList groups;
    for (const auto& g : d.groupBy)
        if (!(crosstab && g.flag == 1))
            groups << g.expression;
    if (!groups.isEmpty())
        lines << QStringLiteral("GROUP BY ") + groups.join(QStringLiteral(", "));
    if (!d.having.isEmpty())
        lines << QStringLiteral("HAVING ") + d.having;
    QStringList orders;
    for (const auto& o : d.orderBy)
        orders << (o.descending ? o.expression + QStringLiteral(" DESC") : o.expression);
    if (!orders.isEmpty())
        lines << QStringLiteral("ORDER BY ") + orders.join(QStringLiteral(", "));
}

} // namespace

QString QueryDefinition::sql() const {
    const int type = daoType();
    if (type == dbQDDL || type == dbQSQLPassThrough) {
        QString s = text;
        if (!s.endsWith(u'\n'))
            s += kCrLf;
        return s;
    }

    QStringList lines;
    if (!parameters.empty()) {
        QStringList ps;
        for (const auto& p : parameters)
            ps << p.name + u' ' + parameterTypeName(p.type) +
                      (p.type == dbText && p.size > 0 ? QStringLiteral(" ( %1 )").arg(p.size)
                                                      : QString());
        lines << QStringLiteral("PARAMETERS ") + ps.join(QStringLiteral(", ")) + u';';
    }

    const bool hasFrom = !tables.empty() || !joins.empty();
    switch (type) {
    case dbQSetOperation: {
        QStringList parts;
        for (const auto& t : tables)
            if (!t.expression.isEmpty())
                parts << trimmedRight(t.expression);
        const QString glue =
            (options & 2) ? QStringLiteral("UNION ") : QStringLiteral("UNION ALL ");
        QString body = parts.value(0);
        for (qsizetype i = 1; i < parts.size(); ++i)
            body += kCrLf + glue + parts[i];
        lines << body;
        addTail(*this, lines, false);
        break;
    }
    case dbQAppend: {
        QString insert = QStringLiteral("INSERT INTO ") + sqlName(into);
        QStringList targets;
        for (const auto& c : columns)
            if (!c.target.isEmpty())
                targets << c.target;
        if (!targets.isEmpty())
            insert += QStringLiteral(" (") + targets.join(QStringLiteral(", ")) + u')';
        lines << insert;
        lines << selectWords(*this) + columnList(*this, columns);
        if (hasFrom)
            lines << QStringLiteral("FROM ") + fromList(*this);
        addTail(*this, lines, false);
        break;
    }
    case dbQUpdate: {
        lines << QStringLiteral("UPDATE ") + fromList(*this);
        QStringList sets;
        for (const auto& c : columns)
            sets << c.target + QStringLiteral(" = ") + c.expression;
        lines << QStringLiteral("SET ") + sets.join(QStringLiteral(", "));
        if (!where.isEmpty())
            lines << QStringLiteral("WHERE ") + where;
        break;
    }
    case dbQDelete: {
        lines << QStringLiteral("DELETE ") + predicateWords(*this) + columnList(*this, columns);
        if (hasFrom)
            lines << QStringLiteral("FROM ") + fromList(*this);
        addTail(*this, lines, false);
        break;
    }
    case dbQCrosstab: {
        std::vector<Column> values, rowHeads;
        QString pivot;
        for (const auto& c : columns) {
            if (c.flag == 1)
                pivot = c.expression;
            else if (c.flag == 2)
                rowHeads.push_back(c);
            else
                values.push_back(c);
        }
        QStringList valueTexts;
        for (const auto& c : values)
            valueTexts << withAlias(c.expression, c.alias);
        lines << QStringLiteral("TRANSFORM ") + valueTexts.join(QStringLiteral(", "));
        QueryDefinition noStar = *this;
        noStar.options &= ~1;
        lines << selectWords(*this) + columnList(noStar, rowHeads);
        if (hasFrom)
            lines << QStringLiteral("FROM ") + fromList(*this);
        addTail(*this, lines, true);
        if (!pivot.isEmpty())
            lines << QStringLiteral("PIVOT ") + pivot;
        break;
    }
    default: { // select and make-table
        QString select = selectWords(*this) + columnList(*this, columns);
        if (type == dbQMakeTable) {
            select += QStringLiteral(" INTO ") + sqlName(into);
        }
        lines << select;
        if (hasFrom)
            lines << QStringLiteral("FROM ") + fromList(*this);
        addTail(*this, lines, false);
        break;
    }
    }
    if (options & 4)
        lines << QStringLiteral("WITH OWNERACCESS OPTION");
    return lines.join(kCrLf) + u';' + kCrLf;
}

} // namespace zolvent::access
