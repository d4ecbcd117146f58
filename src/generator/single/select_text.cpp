#include "select_text.h"

#include "access/sql_text.h"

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

// Text without its brackets: the page names tables and fields without them.
QString withoutBrackets(QString text) {
    text.remove(u'[');
    text.remove(u']');
    return text;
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
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    }
    // The clauses and items are found on the text as written, where a keyword, a comma or a
    // parenthesis inside a string or a bracketed name is no SQL.
    const access::SelectText parsed = access::parseSelect(text);
    SelectSalvata q;
    q.from = withoutBrackets(parsed.clauses.from);
    q.order = withoutBrackets(parsed.clauses.orderBy);
    for (const access::SqlItem& item : parsed.items) {
        const QString campo = withoutBrackets(item.expression).trimmed();
        if (campo.isEmpty())
            continue;
        q.campi << campo;
        for (const QString& prefix : tabelleEspressione(campo))
            if (!q.prefissi.contains(prefix, Qt::CaseInsensitive))
                q.prefissi << prefix;
    }

    QString filtro =
        withoutBrackets(access::splitTopLevel(parsed.clauses.orderBy, u',').value(0)).trimmed();
    if (filtro.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive))
        filtro = filtro.chopped(5).trimmed();
    if (filtro.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive))
        filtro = filtro.chopped(4).trimmed();
    q.filtro = filtro;
    return q;
}

} // namespace zolvent::single
