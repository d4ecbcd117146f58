// js/VerificaSfondo.js: the background check as a stand-alone script; the function text
// is shared with the pages that carry it inline.

#include "verifica_sfondo.h"
#include "site_common.h"
#include "writers.h"

namespace zolvent::site {

namespace {

// Text inside a /* */ comment: it cannot end the comment or break the line.
QString jsComment(QString s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    s.replace(QStringLiteral("*/"), QStringLiteral("* /"));
    return s;
}

} // namespace

QString verificaSfondoFunction(bool pageVariant, const QString& indent) {
    const QString attachment =
        pageVariant
            ? QStringLiteral(" &&\n        (attachment === \"fixed\" || attachment === \"scroll\")")
            : QString();
    const QString text = gen::Template::load(QStringLiteral("site/verificaSfondoBody.js"))
                             .render({{QStringLiteral("attachmentCheck"), attachment}});
    if (indent.isEmpty())
        return text;
    QString out;
    for (const QString& line : gen::splitLines(text))
        out += (line.isEmpty() ? line : indent + line) + u'\n';
    return out;
}

QStringList VerificaIsNew(const Site& site, QStringList&) {
    return renderTemplate(QStringLiteral("site/VerificaSfondo.js"),
                          {{QStringLiteral("database"), jsComment(site.database)},
                           {QStringLiteral("author"), jsComment(site.author)},
                           {QStringLiteral("function"), verificaSfondoFunction(false)}});
}

} // namespace zolvent::site
