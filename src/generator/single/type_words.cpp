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
    // The narrow and the fixed-point numbers some providers give are named as their kin.
    const int kin = adoType == 200                 ? access::adVarWChar
                    : adoType == 201               ? access::adLongVarWChar
                    : adoType == access::adDecimal ? access::adNumeric
                                                   : adoType;
    for (const access::TypeWords& t : access::kTypeWords)
        if (t.ado == kin && t.adoWord)
            return QString::fromUtf16(t.adoWord);
    return QStringLiteral("Sconosciuto (%1)").arg(adoType);
}

} // namespace zolvent::single
