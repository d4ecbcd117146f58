#include "access/sql_text.h"

#include <QStringList>

namespace zolvent::access {

qsizetype quotedPartEnd(QStringView text, qsizetype at, const SqlScanOptions& options) {
    const QChar c = text[at];
    QChar close;
    if (c == u'"' || c == u'\'')
        close = c;
    else if (c == u'[' && options.brackets)
        close = u']';
    else if (c == u'#' && options.dates)
        close = u'#';
    else
        return at;
    return text.indexOf(close, at + 1);
}

SqlFault unclosedFault(QChar c) {
    if (c == u'[')
        return SqlFault::UnclosedBracket;
    if (c == u'#')
        return SqlFault::UnclosedDate;
    return SqlFault::UnclosedString;
}

bool balancedSql(QStringView text, SqlScanOptions options) {
    options.strict = true;
    return forEachTopLevel(text, options, [](qsizetype) { return true; }).ok();
}

QStringList splitTopLevel(QStringView text, QChar separator, const SqlScanOptions& options) {
    QStringList parts;
    qsizetype start = 0;
    forEachTopLevel(text, options, [&](qsizetype i) {
        if (text[i] == separator) {
            parts << text.mid(start, i - start).toString();
            start = i + 1;
        }
        return true;
    });
    parts << text.mid(start).toString();
    return parts;
}

} // namespace zolvent::access
