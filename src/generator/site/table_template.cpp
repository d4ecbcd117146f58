#include "table_template.h"

#include "metadata_inc.h"
#include "site_common.h"

#include "generator/common/escape.h"

namespace zolvent::site {

QStringList CreaTableTemplate(const Site& site, QStringList&) {
    const QString header = templateHeader(
        site, QStringLiteral("Table_Template.inc"),
        {QStringLiteral("Template comune per le pagine di gestione tabella (XXX.asp)."),
         QStringLiteral(
             "Richiede che la variabile nomeTabella sia impostata prima dell'include.")});
    // The date as the program shows dates (dd/MM/yyyy), its first ten characters.
    const QString date = site.today.toString(QStringLiteral("dd/MM/yyyy")).left(10);
    gen::Holes holes = {{QStringLiteral("header"), header},
                        {QStringLiteral("gridNRow"), QString::number(site.gridNRow)},
                        {QStringLiteral("dataCreazione"), gen::htmlText(date)},
                        {QStringLiteral("autore"), gen::htmlText(site.author)}};
    // Labels, help, checks and lists come from the tables' Access properties when the site
    // has them (Config.inc); without them the page is built from names and types alone.
    const bool meta = siteUsesMetadata(site);
    if (meta)
        holes.emplace(QStringLiteral("metadati"),
                      gen::Template::load(QStringLiteral("site/Table_metadati.inc")).render());
    return gen::Template::load(QStringLiteral("site/Table_template.inc"))
        .withSection(QStringLiteral("meta"), meta)
        .renderLines(holes);
}

} // namespace zolvent::site
