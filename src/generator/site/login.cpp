// Login.asp and Logout.asp.

#include "site_common.h"
#include "writers.h"

#include "generator/common/escape.h"

namespace zolvent::site {

// Fills the Login.asp template with a header and the initial user's name escaped as HTML text.
QStringList CreaLogin(const Site& site, QStringList&) {
    return renderTemplate(
        QStringLiteral("site/Login.asp"),
        {{QStringLiteral("header"),
          headerText(
              site, QStringLiteral("Login.asp"),
              {QStringLiteral("Pagina di autenticazione. Utenze gestite in memoria (Application)."),
               QStringLiteral("Password cifrate. Checkbox per visualizzare la password.")})},
         {QStringLiteral("initialUser"), gen::htmlText(site.settings.initialUser)}});
}

// Builds the header as separate lines so one line can be edited before they are joined.
QStringList CreaLogout(const Site& site, QStringList&) {
    // This page's header line has three blanks after "Autore:".
    QStringList header =
        headerLines(site, QStringLiteral("Logout.asp"),
                    {QStringLiteral("Chiude la sessione e reindirizza al login.")});
    // Line index 1 holds the author text; replace widens its two blanks to three and changes
    // nothing if that text is absent.
    header[1].replace(QStringLiteral(" - Autore:  "), QStringLiteral(" - Autore:   "));
    return renderTemplate(QStringLiteral("site/Logout.asp"),
                          {{QStringLiteral("header"), joinLines(header)}});
}

} // namespace zolvent::site
