#include "type_words.h"

#include "access/catalogue.h"
#include "access/reader.h"

namespace zolvent::single {

QString TipoBreve(int daoType) {
    switch (daoType) {
    case access::dbBoolean:
        return QStringLiteral("B");
    case access::dbByte:
    case access::dbInteger:
    case access::dbLong:
    case access::dbBigInt:
        return QStringLiteral("L");
    case access::dbCurrency:
    case access::dbSingle:
    case access::dbDouble:
    case 19: // Numeric
    case access::dbDecimal:
    case 21: // Float
        return QStringLiteral("D");
    case access::dbDate:
        return QStringLiteral("DT");
    case access::dbMemo:
        return QStringLiteral("M");
    default:
        return QStringLiteral("T");
    }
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
