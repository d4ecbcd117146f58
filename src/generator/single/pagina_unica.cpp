/*
 * Fills the single page's template. The rows per page come from the project's GridNRow, or 20 when
 * it is zero or negative, and the creation line joins the creator's address with the snapshot's
 * time. The author and the page name go through vbComment. The captions section is kept only when
 * usaDidascalie holds, so it matches the include.
 */
#include "pagina_unica.h"

#include "auto_include.h"

#include "generator/common/escape.h"
#include "generator/common/template.h"

namespace zolvent::single {

Testo CreaPaginaUnica(const SingleSnapshot& s) {
    Testo t;
    const int righe = s.project.GridNRow > 0 ? s.project.GridNRow : 20;
    const QString creato = QString::fromUtf16(kIndirizzoCreatore) + QStringLiteral("    ") +
                           s.creato.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The captions' parts of the page go with the include's: both follow usaDidascalie.
    const QString text = gen::Template::load(QStringLiteral("single/PaginaUnica.asp"))
                             .withSection(QStringLiteral("didascalie"), usaDidascalie(s))
                             .render({{QStringLiteral("suffisso"), s.suffisso},
                                      {QStringLiteral("creato"), creato},
                                      {QStringLiteral("autore"), gen::vbComment(s.project.Autore)},
                                      {QStringLiteral("pagina"), gen::vbComment(s.pageName)},
                                      {QStringLiteral("righe"), QString::number(righe)}});
    t.lines = gen::splitLines(text);
    return t;
}

} // namespace zolvent::single
