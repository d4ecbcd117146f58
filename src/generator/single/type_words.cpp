#include "type_words.h"

#include "access/catalogue.h"
#include "access/reader.h"
#include "access/type_words.h"

namespace zolvent::single {

QString TipoBreve(int daoType) {
    if (const access::TypeWords* w = access::typeWords(daoType))
        return QString::fromUtf16(w->letter);
    // Numeric (19) and Float (21), which some readers report, are numbers too.
    return daoType == 19 || daoType == 21 ? QStringLiteral("D") : QStringLiteral("T");
}

QString NomeTipoAdo(int adoType) {
    switch (adoType) {
    case access::adSmallInt:
        return QStringLiteral("Integer   ");
    case access::adInteger:
        return QStringLiteral("Long      ");
    case access::adSingle:
        return QStringLiteral("Single    ");
    case access::adDouble:
        return QStringLiteral("Double    ");
    case access::adCurrency:
        return QStringLiteral("Currency  ");
    case access::adDate:
        return QStringLiteral("Date/Time ");
    case access::adBoolean:
        return QStringLiteral("Boolean   ");
    case access::adUnsignedTinyInt:
        return QStringLiteral("Byte      ");
    case access::adGUID:
        return QStringLiteral("Replication ID (GUID)");
    case 200: // adVarChar
    case access::adVarWChar:
        return QStringLiteral("Testo     ");
    case 201: // adLongVarChar
    case access::adLongVarWChar:
        return QStringLiteral("MEMO      ");
    case access::adVarBinary:
        return QStringLiteral("Binary    ");
    case access::adLongVarBinary:
        return QStringLiteral("OLE Object");
    case access::adDecimal:
    case access::adNumeric:
        return QStringLiteral("Decimal/Numeric");
    default:
        return QStringLiteral("Sconosciuto (%1)").arg(adoType);
    }
}

} // namespace zolvent::single
