/*
 * Builds Include/CNF_Template.inc from the fixed site template, filling only its header slot with
 * a header naming the file and its two description lines; the problems list is never touched.
 */
#include "cnf_template.h"

#include "site_common.h"

namespace zolvent::site {

QStringList CreaCNFTemplate(const Site& site, QStringList&) {
    const QString header = templateHeader(
        site, QStringLiteral("CNF_Template.inc"),
        {QStringLiteral("Template comune per le pagine di configurazione campi (XXXCNF.asp)."),
         QStringLiteral(
             "Richiede che la variabile nomeTabella sia impostata prima dell'include.")});
    return renderTemplate(QStringLiteral("site/CNF_Template.inc"),
                          {{QStringLiteral("header"), header}});
}

} // namespace zolvent::site
