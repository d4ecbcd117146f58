// Registra.asp: change the current user's password or register a user.

#include "site_common.h"
#include "writers.h"

namespace zolvent::site {

void RegistraMy(SiteContext& ctx) {
    core::Procedure proc = writerProcedure(ctx, QStringLiteral("RegistraMy"));
    writeTemplate(
        ctx, proc, QStringLiteral("Registra.asp"), QStringLiteral("site/Registra.asp"),
        {{QStringLiteral("header"),
          headerText(ctx, QStringLiteral("Registra.asp"),
                     {QStringLiteral(
                          "Registrazione nuova utenza o modifica password dell'utente corrente."),
                      QStringLiteral("Password cifrate. Pulsante di ritorno al menu.")})}});
}

} // namespace zolvent::site
