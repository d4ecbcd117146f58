#include "table_template.h"

#include "core/procedure.h"
#include "generator/common/escape.h"
#include "generator/common/template.h"
#include "template_values.h"

namespace zolvent::site {

QStringList tableTemplateLines(const core::AppState& state, const QDate& today) {
    const QString header = detail::templateHeader(
        state, QStringLiteral("Table_Template.inc"),
        {QStringLiteral("Template comune per le pagine di gestione tabella (XXX.asp)."),
         QStringLiteral(
             "Richiede che la variabile nomeTabella sia impostata prima dell'include.")});
    // The date as the program shows dates (dd/MM/yyyy), its first ten characters.
    const QString date = today.toString(QStringLiteral("dd/MM/yyyy")).left(10);
    return gen::Template::load(QStringLiteral("site/Table_template.inc"))
        .renderLines({{QStringLiteral("header"), header},
                      {QStringLiteral("gridNRow"), QString::number(state.myStruct.GridNRow)},
                      {QStringLiteral("dataCreazione"), gen::htmlText(date)},
                      {QStringLiteral("autore"), gen::htmlText(state.myStruct.Autore)}});
}

void CreaTableTemplate(SiteContext& ctx) {
    core::Procedure proc(ctx.ui, QStringLiteral("Procedura CreaTableTemplate - "));
    proc.step([&] {
        ctx.sink.write(QStringLiteral("Include/Table_template.inc"),
                       tableTemplateLines(ctx.state(), ctx.today));
    });
}

} // namespace zolvent::site
