#pragma once

// Values shared by the two template writers.

#include "core/app_state.h"
#include "generator/common/header.h"

#include <QString>
#include <QStringList>

namespace zolvent::site::detail {

// A text placed in a server-side comment: "%>" would end the script block early.
inline QString scriptSafe(QString s) {
    s.replace(QStringLiteral("%>"), QStringLiteral("% >"));
    return s;
}

// The standard header block of a template (fixed creation date) as one text, lines joined.
inline QString templateHeader(const core::AppState& state, const QString& fileName,
                              const QStringList& description) {
    gen::HeaderBlock h;
    h.database = scriptSafe(state.DatabaseCorrente);
    h.author = scriptSafe(state.AutoreCorrente);
    h.fileName = fileName;
    h.description = description;
    h.fixedDate = true;
    return h.lines().join(u'\n');
}

} // namespace zolvent::site::detail
