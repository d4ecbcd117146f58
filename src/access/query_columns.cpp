#include "access/query_columns.h"

#include "access/engine.h"
#include "access/sql_text.h"

#include <QHash>

#include <functional>
#include <map>
#include <optional>

namespace zolvent::access {

namespace {

// The DAO type and Size of a computed column: what Jet infers from the expression.
// Expressions it cannot tell are Text of 255 characters.
struct ExpressionType {
    int type = dbText;
    int size = 255;
};

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A name of a field reference: "[Order Details]" or "Orders".
std::optional<QString> namePart(const QString& s) {
    if (s.size() >= 2 && s.front() == u'[' && s.back() == u']') {
        const QString inner = s.mid(1, s.size() - 2);
        if (inner.contains(u']') || inner.contains(u'['))
            return std::nullopt;
        return inner;
    }
    if (s.isEmpty() || s.front().isDigit())
        return std::nullopt;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return std::nullopt;
    return s;
}

// Expressions as Jet stores them: #dates# are literals like strings.
constexpr SqlScanOptions kExpression{.dates = true};

// Splits "a.b" at dots outside brackets.
QStringList splitDots(const QString& s) {
    return access::splitTopLevel(s, u'.', kExpression);
}

// A field reference: table (may be empty) and field ("*" for all fields).
struct Reference {
    QString table;
    QString field;
};

std::optional<Reference> reference(const QString& expression) {
    const QStringList parts = splitDots(expression.trimmed());
    if (parts.size() == 1) {
        if (auto f = namePart(parts[0]))
            return Reference{QString(), *f};
        return std::nullopt;
    }
    if (parts.size() == 2) {
        auto t = namePart(parts[0].trimmed());
        if (!t)
            return std::nullopt;
        if (parts[1].trimmed() == u"*")
            return Reference{*t, QStringLiteral("*")};
        if (auto f = namePart(parts[1].trimmed()))
            return Reference{*t, *f};
    }
    return std::nullopt;
}

QString stripParens(QString e) {
    e = e.trimmed();
    while (e.size() >= 2 && e.front() == u'(' && e.back() == u')' &&
           balancedSql(QStringView(e).mid(1, e.size() - 2), kExpression))
        e = e.mid(1, e.size() - 2).trimmed();
    return e;
}

// The argument list of a call "Name(args)" covering the whole expression.
std::optional<std::pair<QString, QStringList>> call(const QString& e) {
    const qsizetype open = e.indexOf(u'(');
    if (open <= 0 || !e.endsWith(u')'))
        return std::nullopt;
    const QString name = e.left(open).trimmed();
    if (!namePart(name))
        return std::nullopt;
    // The parenthesis after the name must be the one closing the expression.
    const QString inner = e.mid(open + 1, e.size() - open - 2);
    if (!balancedSql(inner, kExpression))
        return std::nullopt;
    QStringList args = access::splitTopLevel(inner, u',', kExpression);
    for (QString& a : args)
        a = a.trimmed();
    return std::make_pair(name, args);
}

bool isInteger(int t) {
    return t == dbByte || t == dbInteger || t == dbLong || t == dbBigInt || t == dbBoolean;
}
bool isNumber(int t) {
    return isInteger(t) || t == dbCurrency || t == dbSingle || t == dbDouble || t == dbDecimal;
}

ExpressionType ofType(int t) {
    return {t, t == dbText ? 255 : engine::daoSize(t, 0, false)};
}

using FieldLookup = std::function<std::optional<ExpressionType>(const Reference&)>;

ExpressionType typeOf(const QString& expression, const FieldLookup& lookup) {
    const QString e = stripParens(expression);
    if (e.isEmpty())
        return ofType(dbText);
    if (auto r = reference(e))
        if (auto t = lookup(*r))
            return *t;
    if (e.size() >= 2 && (e.front() == u'"' || e.front() == u'\'') && e.back() == e.front())
        return ofType(dbText);
    if (e.size() >= 2 && e.front() == u'#' && e.back() == u'#')
        return ofType(dbDate);
    bool ok = false;
    e.toLongLong(&ok);
    if (ok)
        return ofType(dbLong);
    e.toDouble(&ok);
    if (ok)
        return ofType(dbDouble);

    // Binary operators at the top level: concatenation gives text, comparisons and logic
    // give booleans, arithmetic the widest of its operands.
    std::vector<qsizetype> cuts;
    bool concat = false, arithmetic = false, division = false, comparison = false;
    forEachTopLevel(e, kExpression, [&](qsizetype i) {
        const QChar c = e[i];
        if (c == u'&') {
            concat = true;
        } else if (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'\\' || c == u'^') {
            if (i == 0)
                return true;
            arithmetic = true;
            division = division || c == u'/' || c == u'^';
            cuts.push_back(i);
        } else if (c == u'=' || c == u'<' || c == u'>') {
            comparison = true;
        }
        return true;
    });
    if (comparison)
        return ofType(dbBoolean);
    if (concat)
        return ofType(dbText);
    if (arithmetic) {
        QStringList operands;
        qsizetype start = 0;
        for (qsizetype c : cuts) {
            operands << e.mid(start, c - start);
            start = c + 1;
        }
        operands << e.mid(start);
        int widest = dbInteger;
        for (const QString& o : operands) {
            const int t = typeOf(o, lookup).type;
            if (t == dbDate)
                return ofType(dbDate);
            if (!isNumber(t))
                return ofType(dbDouble);
            if (t == dbCurrency || widest == dbCurrency)
                widest = dbCurrency;
            else if (t == dbDecimal || widest == dbDecimal)
                widest = dbDecimal;
            else if (!isInteger(t) || !isInteger(widest))
                widest = dbDouble;
            else
                widest = dbLong;
        }
        if (division && widest != dbCurrency)
            widest = dbDouble;
        return ofType(widest);
    }

    if (auto c = call(e)) {
        const QString f = c->first.toLower();
        const QStringList& args = c->second;
        const auto arg = [&] {
            return args.isEmpty() ? ofType(dbText) : typeOf(args.front(), lookup);
        };
        if (f == u"count")
            return ofType(dbLong);
        if (f == u"sum") {
            const ExpressionType a = arg();
            if (a.type == dbCurrency || a.type == dbDecimal)
                return ofType(a.type);
            return ofType(dbDouble);
        }
        if (f == u"avg" || f == u"stdev" || f == u"stdevp" || f == u"var" || f == u"varp" ||
            f == u"cdbl" || f == u"val" || f == u"round" || f == u"sqr" || f == u"exp" ||
            f == u"log")
            return ofType(dbDouble);
        if (f == u"min" || f == u"max" || f == u"first" || f == u"last" || f == u"int" ||
            f == u"fix" || f == u"abs" || f == u"nz")
            return arg();
        if (f == u"ccur")
            return ofType(dbCurrency);
        if (f == u"csng")
            return ofType(dbSingle);
        if (f == u"clng" || f == u"len" || f == u"instr" || f == u"datediff")
            return ofType(dbLong);
        if (f == u"cint" || f == u"year" || f == u"month" || f == u"day" || f == u"hour" ||
            f == u"minute" || f == u"second" || f == u"weekday" || f == u"datepart")
            return ofType(dbInteger);
        if (f == u"cbyte")
            return ofType(dbByte);
        if (f == u"cbool")
            return ofType(dbBoolean);
        if (f == u"cdate" || f == u"datevalue" || f == u"timevalue" || f == u"dateserial" ||
            f == u"timeserial" || f == u"dateadd" || f == u"now" || f == u"date" || f == u"time")
            return ofType(dbDate);
        if (f == u"cdec")
            return ofType(dbDecimal);
    }
    return ofType(dbText);
}

// A definition read back from the text of a simple SELECT (a part of a union): its select
// list and the tables of a FROM list without joins. Nothing for anything more complex.
std::optional<QueryDefinition> parseSimpleSelect(const QString& sql) {
    const SelectText s = parseSelect(sql);
    const SqlClauses& c = s.clauses;
    if (!c.fault.isEmpty() || c.select.isEmpty() || !c.transform.isEmpty() ||
        !c.insertInto.isEmpty() || !c.into.isEmpty() || !s.head.fault.isEmpty())
        return std::nullopt;
    if (c.from.isEmpty() || findKeyword(c.from, u"JOIN", 0, kExpression) >= 0)
        return std::nullopt; // without FROM the engine would not open it either
    QueryDefinition d;
    for (const QString& t : splitTopLevel(c.from, u',', kExpression)) {
        const SqlItem table = splitAlias(t, true, kExpression);
        d.tables.push_back({unbracket(table.expression), table.alias, QString()});
    }
    for (const SqlItem& item : s.items) {
        if (item.expression == u"*")
            d.options |= 1;
        else
            d.columns.push_back({item.expression, item.alias, QString(), 0});
    }
    return d;
}

class Deriver {
public:
    Deriver(Catalogue& c, const std::vector<QueryDefinition>& defs) : c_(c), defs_(defs) {}

    void run() {
        for (std::size_t i = 0; i < c_.queries.size(); ++i)
            columnsOf(i);
    }

private:
    struct Source {
        QString key; // alias or name, as the columns name it
        std::vector<QueryColumn> fields;
    };

    const std::vector<QueryColumn>& columnsOf(std::size_t i) {
        if (done_.count(i))
            return c_.queries[i].columns;
        done_[i] = true; // a query that reads itself through others stops here
        if (i < defs_.size() && c_.queries[i].type == dbQSelect) {
            c_.queries[i].columns = derive(defs_[i]);
        } else if (i < defs_.size() && c_.queries[i].type == dbQSetOperation) {
            // A union has the columns of its first SELECT.
            for (const auto& part : defs_[i].tables) {
                if (part.expression.isEmpty())
                    continue;
                if (auto first = parseSimpleSelect(part.expression))
                    c_.queries[i].columns = derive(*first);
                break;
            }
        } else if (i < defs_.size() && c_.queries[i].type == dbQCrosstab) {
            c_.queries[i].columns = crosstab(defs_[i]);
        }
        return c_.queries[i].columns;
    }

    // A crosstab whose headings are fixed by an "In (...)" list: its row headings, then one
    // column per heading, of the value's type. Without the list the columns depend on the data.
    std::vector<QueryColumn> crosstab(const QueryDefinition& d) {
        QueryDefinition rows = d, value = d;
        rows.columns.clear();
        value.columns.clear();
        QString pivot;
        for (const auto& c : d.columns) {
            if (c.flag == 2)
                rows.columns.push_back(c);
            else if (c.flag == 1)
                pivot = c.expression;
            else if (value.columns.empty())
                value.columns.push_back(c);
        }
        const qsizetype in = findKeyword(pivot, u"IN", 0, kExpression);
        if (in < 0 || value.columns.size() != 1)
            return {};
        const QString list = stripParens(pivot.mid(in + 2));
        rows.options &= ~1;
        value.options &= ~1;
        std::vector<QueryColumn> out = derive(rows);
        const std::vector<QueryColumn> typed = derive(value);
        if (typed.size() != 1)
            return {};
        for (QString heading : splitTopLevel(list, u',', kExpression)) {
            heading = heading.trimmed();
            if (heading.size() >= 2 && (heading.front() == u'"' || heading.front() == u'\'') &&
                heading.back() == heading.front())
                heading = heading.mid(1, heading.size() - 2);
            if (heading.isEmpty())
                return {};
            out.push_back({heading, typed.front().type, typed.front().size, QString()});
        }
        return out;
    }

    std::vector<QueryColumn> sourceFields(const QString& name) {
        for (const Table& t : c_.tables) {
            if (sameName(t.name, name)) {
                std::vector<QueryColumn> out;
                for (const Field& f : t.fields)
                    out.push_back({f.name, f.type, f.size, t.name});
                return out;
            }
        }
        for (std::size_t i = 0; i < c_.queries.size(); ++i)
            if (sameName(c_.queries[i].name, name))
                return columnsOf(i);
        return {};
    }

    std::vector<QueryColumn> derive(const QueryDefinition& d) {
        std::vector<Source> sources;
        for (const auto& t : d.tables)
            sources.push_back({t.alias.isEmpty() ? t.name : t.alias, sourceFields(t.name)});

        const auto find =
            [&](const Reference& r) -> std::optional<std::pair<const Source*, const QueryColumn*>> {
            for (const Source& s : sources) {
                if (!r.table.isEmpty() && !sameName(s.key, r.table))
                    continue;
                for (const QueryColumn& f : s.fields)
                    if (sameName(f.name, r.field))
                        return std::make_pair(&s, &f);
            }
            return std::nullopt;
        };
        const FieldLookup lookup = [&](const Reference& r) -> std::optional<ExpressionType> {
            if (auto hit = find(r))
                return ExpressionType{hit->second->type, hit->second->size};
            if (r.table.isEmpty())
                for (const auto& p : d.parameters)
                    if (sameName(p.name, r.field))
                        return ofType(p.type);
            return std::nullopt;
        };

        struct Out {
            QueryColumn column;
            QString qualifier;  // the source's key when the column is a plain field
            bool named = false; // given by an alias
        };
        std::vector<Out> out;
        const auto addAll = [&](const Source& s) {
            for (const QueryColumn& f : s.fields)
                out.push_back({{f.name, f.type, f.size, f.sourceTable}, s.key, false});
        };
        if (d.options & 1)
            for (const Source& s : sources)
                addAll(s);
        int unnamed = 0;
        for (const auto& col : d.columns) {
            const auto ref = reference(col.expression);
            if (ref && ref->field == u"*") {
                for (const Source& s : sources)
                    if (sameName(s.key, ref->table))
                        addAll(s);
                continue;
            }
            if (ref) {
                if (auto hit = find(*ref)) {
                    const QueryColumn& f = *hit->second;
                    out.push_back(
                        {{col.alias.isEmpty() ? f.name : col.alias, f.type, f.size, f.sourceTable},
                         hit->first->key,
                         !col.alias.isEmpty()});
                    continue;
                }
            }
            const ExpressionType t = typeOf(col.expression, lookup);
            QString name = col.alias;
            if (name.isEmpty())
                name = QStringLiteral("Expr%1").arg(1000 + unnamed++);
            out.push_back({{name, t.type, t.size, QString()}, QString(), true});
        }

        // Two plain fields of the same name are told apart by their table.
        QHash<QString, int> counts;
        for (const Out& o : out)
            ++counts[o.column.name.toLower()];
        std::vector<QueryColumn> result;
        for (Out& o : out) {
            if (!o.named && counts.value(o.column.name.toLower()) > 1 && !o.qualifier.isEmpty())
                o.column.name = o.qualifier + u'.' + o.column.name;
            result.push_back(o.column);
        }
        return result;
    }

    Catalogue& c_;
    const std::vector<QueryDefinition>& defs_;
    std::map<std::size_t, bool> done_;
};

} // namespace

void deriveQueryColumns(Catalogue& catalogue, const std::vector<QueryDefinition>& definitions) {
    Deriver(catalogue, definitions).run();
}

} // namespace zolvent::access
