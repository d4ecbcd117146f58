// Default.asp and Index.asp: the two home pages, one text.

#include "site_common.h"
#include "writers.h"

namespace zolvent::site {

void CreaDefault(SiteContext& ctx) {
    core::Procedure proc = writerProcedure(ctx, QStringLiteral("CreaDefault"));
    QStringList lines;
    if (!proc.step(
            [&] { lines = gen::Template::load(QStringLiteral("site/Default.asp")).renderLines(); }))
        return;
    writeLines(ctx, proc, QStringLiteral("Default.asp"), lines);
    writeLines(ctx, proc, QStringLiteral("Index.asp"), lines);
}

} // namespace zolvent::site
