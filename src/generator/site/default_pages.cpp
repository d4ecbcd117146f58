// Default.asp and Index.asp: the two home pages, one text.

#include "site_common.h"
#include "writers.h"

namespace zolvent::site {

QStringList CreaDefault(const Site&, QStringList&) {
    return renderTemplate(QStringLiteral("site/Default.asp"));
}

} // namespace zolvent::site
