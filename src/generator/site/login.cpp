// Login.asp and Logout.asp.

#include "site_common.h"
#include "writers.h"

#include "generator/common/escape.h"

namespace zolvent::site {

void CreaLogin(SiteContext& ctx) {
    core::Procedure proc = writerProcedure(ctx, QStringLiteral("CreaLogin"));
    writeTemplate(
        ctx, proc, QStringLiteral("Login.asp"), QStringLiteral("site/Login.asp"),
        {{QStringLiteral("header"),
          headerText(
              ctx, QStringLiteral("Login.asp"),
              {QStringLiteral("Pagina di autenticazione. Utenze gestite in memoria (Application)."),
               QStringLiteral("Password cifrate. Checkbox per visualizzare la password.")})},
         {QStringLiteral("initialUser"), gen::htmlText(ctx.settings().initialUser)}});
    // This page's header line has three blanks after "Autore:".
    QStringList header =
        headerLines(ctx, QStringLiteral("Logout.asp"),
                    {QStringLiteral("Chiude la sessione e reindirizza al login.")});
    header[1].replace(QStringLiteral(" - Autore:  "), QStringLiteral(" - Autore:   "));
    writeTemplate(ctx, proc, QStringLiteral("Logout.asp"), QStringLiteral("site/Logout.asp"),
                  {{QStringLiteral("header"), joinLines(header)}});
}

} // namespace zolvent::site
