#pragma once

#include <QString>

namespace zolvent::site {

// The client function verificaSfondoBody, each line ended by "\n" and prefixed by `indent`.
// The page variant also requires a fixed or scrolling background attachment.
QString verificaSfondoFunction(bool pageVariant, const QString& indent = {});

} // namespace zolvent::site
