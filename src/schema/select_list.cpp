#include "select_list.h"

#include "access/sql_text.h"

#include <QRegularExpression>

namespace zolvent::schema {

namespace {

// One line of lower-case text; line breaks and tabs become blanks.
QString flatten(const QString& sql) {
    QString text = sql.toLower();
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    }
    return text;
}

// Index of `word` in `text` at the top level (outside parentheses, [names] and quotes), from
// `from`.
qsizetype findTopLevel(const QString& text, QStringView word, qsizetype from = 0) {
    qsizetype found = -1;
    const QStringView rest = QStringView(text).mid(from);
    access::forEachTopLevel(rest, {}, [&](qsizetype i) {
        if (rest.mid(i).startsWith(word))
            found = from + i;
        return found < 0;
    });
    return found;
}

// The argument of the call around a column ("count(ordini.id)" gives "ordini.id"): the text
// after the first "(", without any ")"; parentheses inside [names] and quotes are kept.
QString withoutCall(const QString& piece) {
    QString out;
    qsizetype open = -1;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const qsizetype end = access::quotedPartEnd(piece, i);
        if (end < 0) {
            out += piece.mid(i);
            break;
        }
        if (end > i) {
            out += piece.mid(i, end - i + 1);
            i = end;
        } else if (piece[i] == u'(' && open < 0) {
            open = out.size();
            out += piece[i];
        } else if (piece[i] != u')') {
            out += piece[i];
        }
    }
    return open >= 0 ? out.mid(open + 1) : out;
}

QString unbracket(QString s) {
    s.remove(u'[').remove(u']');
    return s.trimmed();
}

// Drops the words that may open a select list before its first column.
QString skipSelectWords(QString list) {
    static const QRegularExpression lead(QStringLiteral(R"(^\s*(distinctrow|distinct|all)\s+)"));
    static const QRegularExpression top(QStringLiteral(R"(^\s*top\s+\d+(\s+percent)?\s+)"));
    for (bool changed = true; changed;) {
        changed = false;
        for (const QRegularExpression* re : {&lead, &top}) {
            const QRegularExpressionMatch m = re->match(list);
            if (m.hasMatch()) {
                list = list.mid(m.capturedLength());
                changed = true;
            }
        }
    }
    return list;
}

// Where the select list begins: after the first SELECT outside brackets and quotes, a
// PARAMETERS declaration being skipped; -1 without a SELECT.
qsizetype selectListStart(const QString& text) {
    qsizetype from = 0;
    static const QRegularExpression parameters(QStringLiteral(R"(^\s*parameters\s)"));
    if (parameters.match(text).hasMatch()) {
        const qsizetype semi = findTopLevel(text, u";");
        if (semi < 0)
            return -1;
        from = semi + 1;
    }
    for (qsizetype at = findTopLevel(text, u"select", from); at >= 0;
         at = findTopLevel(text, u"select", at + 1)) {
        const bool before = at == 0 || !text[at - 1].isLetterOrNumber();
        const bool after = at + 6 < text.size() && text[at + 6].isSpace();
        if (before && after)
            return at + 7;
    }
    return -1;
}

} // namespace

std::vector<ColonnaSelect> colonneSelect(const QString& sql) {
    const QString text = flatten(sql);
    const qsizetype start = selectListStart(text);
    if (start < 0)
        return {};
    QString list = text.mid(start);
    const qsizetype from = findTopLevel(list, u" from ");
    if (from >= 0)
        list = list.left(from);
    else if (list.endsWith(u';'))
        list.chop(1);
    list = skipSelectWords(list);

    std::vector<ColonnaSelect> out;
    for (QString piece : access::splitTopLevel(list, u',')) {
        piece = piece.trimmed();
        if (piece.isEmpty())
            continue;
        ColonnaSelect c;
        // The alias is what follows the last " as " outside parentheses.
        qsizetype as = -1;
        for (qsizetype at = findTopLevel(piece, u" as "); at >= 0;
             at = findTopLevel(piece, u" as ", at + 1))
            as = at;
        if (as >= 0) {
            c.alias = unbracket(piece.mid(as + 4));
            piece = piece.left(as).trimmed();
        }
        piece = withoutCall(piece);
        // The table part ends at the first dot outside brackets.
        const qsizetype dot = findTopLevel(piece, u".");
        if (dot >= 0) {
            c.prefisso = unbracket(piece.left(dot));
            piece = piece.mid(dot + 1);
        }
        c.campo = unbracket(piece);
        out.push_back(c);
    }
    return out;
}

TabelleFrom tabelleFrom(const QString& sql) {
    TabelleFrom out;
    const QString text = flatten(sql);
    const qsizetype from = findTopLevel(text, u" from ");
    if (from < 0)
        return out;
    QString clause = text.mid(from + 6);
    for (QStringView end :
         {u" where ", u" group by ", u" having ", u" order by ", u" union ", u" pivot ", u";"}) {
        const qsizetype at = findTopLevel(clause, end);
        if (at >= 0)
            clause = clause.left(at);
    }
    // Every name of the clause, with the alias AS may give it; the caller keeps the names
    // that are tables of its catalogue (join words and field names fall away there).
    static const QRegularExpression name(
        QStringLiteral(
            R"((\[[^\]]+\]|[\w\x{00C0}-\x{00FF}]+)(?:\s+as\s+(\[[^\]]+\]|[\w\x{00C0}-\x{00FF}]+))?)"),
        QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = name.globalMatch(clause); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString table = unbracket(m.captured(1));
        if (!out.tabelle.contains(table))
            out.tabelle << table;
        if (m.capturedLength(2) > 0)
            out.alias.insert(unbracket(m.captured(2)), table);
    }
    return out;
}

} // namespace zolvent::schema
