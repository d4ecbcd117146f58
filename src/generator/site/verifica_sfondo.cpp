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

void VerificaIsNew(SiteContext& ctx) {
    core::Procedure proc = writerProcedure(ctx, QStringLiteral("VerificaIsNew"));
    QString function;
    if (!proc.step([&] { function = verificaSfondoFunction(false); }))
        return;
    writeTemplate(ctx, proc, QStringLiteral("js/VerificaSfondo.js"),
                  QStringLiteral("site/VerificaSfondo.js"),
                  {{QStringLiteral("database"), jsComment(ctx.state().DatabaseCorrente)},
                   {QStringLiteral("author"), jsComment(ctx.state().AutoreCorrente)},
                   {QStringLiteral("function"), function}});
}

} // namespace zolvent::site
