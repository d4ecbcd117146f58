// Registra.asp: change the current user's password or register a user.

#include "site_common.h"
#include "writers.h"

namespace zolvent::site {

QStringList RegistraMy(const Site& site, QStringList&) {
    return renderTemplate(
        QStringLiteral("site/Registra.asp"),
        {{QStringLiteral("header"),
          headerText(site, QStringLiteral("Registra.asp"),
                     {QStringLiteral(
                          "Registrazione nuova utenza o modifica password dell'utente corrente."),
                      QStringLiteral("Password cifrate. Pulsante di ritorno al menu.")})}});
}

} // namespace zolvent::site
