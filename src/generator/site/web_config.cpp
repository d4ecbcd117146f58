// web.config: what IIS must never serve from the site folder.

#include "site_common.h"
#include "writers.h"

namespace zolvent::site {

void CreaWebConfig(SiteContext& ctx) {
    core::Procedure proc = writerProcedure(ctx, QStringLiteral("CreaWebConfig"));
    writeTemplate(ctx, proc, QStringLiteral("web.config"), QStringLiteral("site/web.config"), {});
}

} // namespace zolvent::site
