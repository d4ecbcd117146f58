#pragma once

// The type words and letters of the single-page catalogue and of the source analysis logs.

#include <QString>

namespace zolvent::single {

// The type letter of a field of the single-page catalogue, from its DAO type code:
// "B" Yes/No; "L" Byte, Integer, Long, BigInt; "D" Currency, Single, Double, Numeric,
// Decimal, Float; "DT" Date/Time; "M" Memo; "T" everything else.
QString TipoBreve(int daoType);

// The type name the analysis log gives an ADO data type number; the short names are
// padded with blanks to ten characters ("Long      "), an unknown number gives
// "Sconosciuto (n)".
QString NomeTipoAdo(int adoType);

} // namespace zolvent::single
