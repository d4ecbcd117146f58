#include "select_text.h"

#include "access/sql_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace zolvent::single {

QString SeparaCampiSelect(const QString& selectList) {
    QString out = selectList;
    access::forEachTopLevel(selectList, {}, [&](qsizetype i) {
        if (out[i] == u',')
            out[i] = QChar(1);
        return true;
    });
    return out;
}

void OrdinaNomi(QStringList& names) {
    const qsizetype count = names.size();
    for (qsizetype i = 0; i + 1 < count; ++i)
        for (qsizetype j = i + 1; j < count; ++j)
            if (names[i].compare(names[j], Qt::CaseInsensitive) > 0)
                names.swapItemsAt(i, j);
}

namespace {

// The position of `word` in `text` without regard to case, -1 when absent.
qsizetype find(const QString& text, QStringView word) {
    return text.indexOf(word, 0, Qt::CaseInsensitive);
}

// Removes the predicates that may open a select list: they qualify the rows, not an item.
QString withoutPredicates(QString list) {
    static const QRegularExpression predicate(
        QStringLiteral("^(DISTINCTROW|DISTINCT|ALL|TOP\\s+\\d+(\\s+PERCENT)?)\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    for (;;) {
        const QRegularExpressionMatch m = predicate.match(list);
        if (!m.hasMatch())
            return list;
        list = list.mid(m.capturedLength());
    }
}

// The tables an item's qualified names refer to: "Clienti.Nome" gives Clienti,
// "Sum(Righe.Quantita*Righe.Prezzo)" gives Righe: the text before each "." back to the operator
// or parenthesis that opens it, when a letter starts it and follows the ".". Quoted texts and
// numbers (1.5) name no table.
QStringList tabelleEspressione(const QString& item) {
    QString text = item;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = access::quotedPartEnd(text, i, {.brackets = false});
        if (end < 0)
            break;
        if (end > i)
            text.replace(i, end - i + 1, u' ');
    }
    QStringList out;
    for (qsizetype dot = text.indexOf(u'.'); dot >= 0; dot = text.indexOf(u'.', dot + 1)) {
        qsizetype start = dot;
        while (start > 0 && !QStringView(u"(),*+-/\\&=<>^").contains(text[start - 1]))
            --start;
        const QString name = text.mid(start, dot - start).trimmed();
        if (!name.isEmpty() && name.front().isLetter() && dot + 1 < text.size() &&
            (text[dot + 1].isLetter() || text[dot + 1] == u'*'))
            out << name;
    }
    return out;
}

} // namespace

SelectSalvata analizzaSelect(const QString& sql) {
    QString text = sql;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(u'\t', u' ');
    text.remove(u'[');
    text.remove(u']');
    text = text.trimmed();
    if (text.endsWith(u';'))
        text = text.chopped(1).trimmed();

    SelectSalvata q;
    const qsizetype select = find(text, u"SELECT ");
    const qsizetype from = find(text, u" FROM ");
    const qsizetype order = find(text, u" ORDER BY ");
    const qsizetype listStart = select < 0 ? 0 : select + 7;
    const qsizetype listEnd = from < 0 ? text.size() : from;
    if (from >= 0) {
        qsizetype fromEnd = text.size();
        for (QStringView clause : {u" WHERE ", u" GROUP BY ", u" ORDER BY "}) {
            const qsizetype at = text.indexOf(clause, from + 6, Qt::CaseInsensitive);
            if (at >= 0 && at < fromEnd)
                fromEnd = at;
        }
        q.from = text.mid(from + 6, fromEnd - from - 6).trimmed();
    }
    if (order >= 0)
        q.order = text.mid(order + 10).trimmed();

    const QString list = withoutPredicates(
        text.mid(listStart, std::max<qsizetype>(0, listEnd - listStart)).trimmed());
    for (QString item : SeparaCampiSelect(list).split(QChar(1))) {
        item = item.trimmed();
        const qsizetype as = find(item, u" AS ");
        if (as >= 0)
            item = item.left(as).trimmed();
        if (item.isEmpty())
            continue;
        q.campi << item;
        for (const QString& prefix : tabelleEspressione(item))
            if (!q.prefissi.contains(prefix, Qt::CaseInsensitive))
                q.prefissi << prefix;
    }

    QString filtro = q.order;
    const qsizetype comma = filtro.indexOf(u',');
    if (comma >= 0)
        filtro = filtro.left(comma);
    filtro = filtro.trimmed();
    if (filtro.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive))
        filtro = filtro.chopped(5).trimmed();
    if (filtro.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive))
        filtro = filtro.chopped(4).trimmed();
    q.filtro = filtro;
    return q;
}

} // namespace zolvent::single
