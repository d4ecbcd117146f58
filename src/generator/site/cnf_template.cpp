#include "cnf_template.h"

#include "core/procedure.h"
#include "generator/common/template.h"
#include "template_values.h"

namespace zolvent::site {

QStringList cnfTemplateLines(const core::AppState& state) {
    const QString header = detail::templateHeader(
        state, QStringLiteral("CNF_Template.inc"),
        {QStringLiteral("Template comune per le pagine di configurazione campi (XXXCNF.asp)."),
         QStringLiteral(
             "Richiede che la variabile nomeTabella sia impostata prima dell'include.")});
    return gen::Template::load(QStringLiteral("site/CNF_Template.inc"))
        .renderLines({{QStringLiteral("header"), header}});
}

void CreaCNFTemplate(SiteContext& ctx) {
    core::Procedure proc(ctx.ui, QStringLiteral("Procedura MAIN - "));
    proc.step([&] {
        ctx.sink.write(QStringLiteral("Include/CNF_Template.inc"), cnfTemplateLines(ctx.state()));
    });
}

} // namespace zolvent::site
