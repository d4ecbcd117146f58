// <Table>.asp and <Table>Cnf.asp: thin pages that name the table and include the templates.

#include "site_common.h"
#include "writers.h"

#include "generator/common/escape.h"

namespace zolvent::site {

void CreaTabella(SiteContext& ctx, const QString& nomeTabella) {
    core::Procedure proc = writerProcedure(ctx, QStringLiteral("CreaTabella"));
    // The name is the file name as it stands; one that a file name cannot hold is refused.
    const QString problem = fileNameProblem(nomeTabella);
    if (!problem.isEmpty()) {
        proc.report(problem);
        return;
    }
    // One page text for every table of a run: loaded once.
    static const gen::Template page = gen::Template::load(QStringLiteral("site/Tabella.asp"));
    const QString nome = gen::vbString(nomeTabella.trimmed());
    QStringList lines;
    if (proc.step([&] {
            lines = page.renderLines(
                {{QStringLiteral("header"),
                  headerText(
                      ctx, nomeTabella + QStringLiteral(".asp"),
                      {QStringLiteral(
                          "Gestione completa (CRUD + navigazione + ricerca + griglia) tabella "
                          "CLIENTI.")})},
                 {QStringLiteral("nome"), nome},
                 {QStringLiteral("template"), QStringLiteral("Table_Template.inc")}});
        }))
        writeLines(ctx, proc, nomeTabella + QStringLiteral(".asp"), lines);
    if (proc.step([&] {
            lines = page.renderLines(
                {{QStringLiteral("header"),
                  headerText(ctx, nomeTabella + QStringLiteral("CNF.asp"),
                             {QStringLiteral(
                                 "Configurazione campi visualizzabili per la tabella CLIENTI.")})},
                 {QStringLiteral("nome"), nome},
                 {QStringLiteral("template"), QStringLiteral("CNF_Template.inc")}});
        }))
        writeLines(ctx, proc, nomeTabella + QStringLiteral("Cnf.asp"), lines);
}

} // namespace zolvent::site
