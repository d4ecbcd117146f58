// <Table>.asp and <Table>Cnf.asp: thin pages that name the table and include the templates.

#include "site_common.h"
#include "writers.h"

#include "generator/common/escape.h"

namespace zolvent::site {

namespace {

QStringList tablePage(const Site& site, const QString& nomeTabella, const QString& fileName,
                      const QString& description, const QString& templateFile) {
    // One page text for every table of a run: loaded once.
    static const gen::Template page = gen::Template::load(QStringLiteral("site/Tabella.asp"));
    return page.renderLines({{QStringLiteral("header"), headerText(site, fileName, {description})},
                             {QStringLiteral("nome"), gen::vbString(nomeTabella.trimmed())},
                             {QStringLiteral("template"), templateFile}});
}

} // namespace

QStringList CreaTabella(const Site& site, const QString& nomeTabella) {
    return tablePage(
        site, nomeTabella, nomeTabella + QStringLiteral(".asp"),
        QStringLiteral(
            "Gestione completa (CRUD + navigazione + ricerca + griglia) tabella CLIENTI."),
        QStringLiteral("Table_Template.inc"));
}

QStringList CreaTabellaCnf(const Site& site, const QString& nomeTabella) {
    return tablePage(site, nomeTabella, nomeTabella + QStringLiteral("CNF.asp"),
                     QStringLiteral("Configurazione campi visualizzabili per la tabella CLIENTI."),
                     QStringLiteral("CNF_Template.inc"));
}

} // namespace zolvent::site
