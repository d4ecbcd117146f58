// <Table>.asp and <Table>Cnf.asp: thin pages that name the table and include the templates.

#include "site_common.h"
#include "writers.h"

#include "generator/common/escape.h"

namespace zolvent::site {

namespace {

QStringList tablePage(const Site& site, const QString& nomeTabella, const QString& pagina,
                      const QString& fileName, const QString& description,
                      const QString& templateFile) {
    // One page text for every table of a run: loaded once.
    static const gen::Template page = gen::Template::load(QStringLiteral("site/Tabella.asp"));
    // The templates link to the pages by the table's name unless the page names itself.
    const QString nomePagina =
        pagina == nomeTabella.trimmed()
            ? QString()
            : QStringLiteral("nomePagina = ") + gen::vbString(pagina) + QStringLiteral(" \n");
    return page.renderLines({{QStringLiteral("header"), headerText(site, fileName, {description})},
                             {QStringLiteral("nome"), gen::vbString(nomeTabella.trimmed())},
                             {QStringLiteral("pagina"), nomePagina},
                             {QStringLiteral("template"), templateFile}});
}

} // namespace

QStringList CreaTabella(const Site& site, const QString& nomeTabella, const QString& pagina) {
    const QString page = pagina.isEmpty() ? nomeTabella : pagina;
    return tablePage(
        site, nomeTabella, page, page + QStringLiteral(".asp"),
        QStringLiteral(
            "Gestione completa (CRUD + navigazione + ricerca + griglia) tabella CLIENTI."),
        QStringLiteral("Table_Template.inc"));
}

QStringList CreaTabellaCnf(const Site& site, const QString& nomeTabella, const QString& pagina) {
    const QString page = pagina.isEmpty() ? nomeTabella : pagina;
    return tablePage(site, nomeTabella, page, page + QStringLiteral("CNF.asp"),
                     QStringLiteral("Configurazione campi visualizzabili per la tabella CLIENTI."),
                     QStringLiteral("CNF_Template.inc"));
}

} // namespace zolvent::site
