#pragma once

// The one table of field types: the DAO number and every word the program writes for it.

#include "catalogue.h"

#include <QString>

#include <array>

namespace zolvent::access {

struct TypeWords {
    int dao;
    // The catalogue's word (the repository, the structure archive, Config.inc); null where the
    // catalogue writes "Tipo <n>".
    const char16_t* catalogue;
    // The word the site's run-time knows the type by, where it differs from the catalogue's.
    const char16_t* site;
    // The English name `inspect` shows.
    const char16_t* english;
    // The type name of a query parameter in Jet SQL ("PARAMETERS x Short").
    const char16_t* sql;
    // The other words Jet SQL takes for it in a declaration, blank-separated.
    const char16_t* sqlSynonyms;
    // ADO: the type number of such a field in the provider's recordsets, its defined size
    // (0: the field's own size), and its name in the field-definitions report (null: the
    // report calls it unknown).
    int ado;
    qint64 adoSize;
    const char16_t* adoWord;
    // The letter of the single-page catalogue: L whole numbers, D other numbers, DT dates,
    // M memo, B yes/no, T text and everything else.
    const char16_t* letter;
};

inline constexpr std::array<TypeWords, 15> kTypeWords = {{
    {dbBoolean, u"Boolean", nullptr, u"Boolean", u"Bit", u"YesNo Boolean Logical", adBoolean, 2,
     u"Boolean   ", u"B"},
    {dbByte, u"Byte", nullptr, u"Byte", u"Byte", u"", adUnsignedTinyInt, 1, u"Byte      ", u"L"},
    {dbInteger, u"Integer", nullptr, u"Integer", u"Short", u"SmallInt", adSmallInt, 2,
     u"Integer   ", u"L"},
    {dbLong, u"Long", nullptr, u"Long", u"Long", u"Integer Int", adInteger, 4, u"Long      ", u"L"},
    {dbCurrency, u"Currency", nullptr, u"Currency", u"Currency", u"Money", adCurrency, 8,
     u"Currency  ", u"D"},
    {dbSingle, u"Single", nullptr, u"Single", u"IEEESingle", u"Single Real", adSingle, 4,
     u"Single    ", u"D"},
    {dbDouble, u"Double", nullptr, u"Double", u"IEEEDouble", u"Double Float", adDouble, 8,
     u"Double    ", u"D"},
    {dbDate, u"Date/Time", u"Date", u"Date/Time", u"DateTime", u"Date Time", adDate, 8,
     u"Date/Time ", u"DT"},
    {dbBinary, nullptr, nullptr, u"Binary", u"Binary", u"", adVarBinary, 0, u"Binary    ", u"T"},
    {dbText, u"Testo", nullptr, u"Text", u"Text", u"Char VarChar String", adVarWChar, 0,
     u"Testo     ", u"T"},
    {dbLongBinary, u"LongBinary", nullptr, u"LongBinary", u"LongBinary", u"OLEObject",
     adLongVarBinary, 1073741823, u"OLE Object", u"T"},
    {dbMemo, u"Memo", nullptr, u"Memo", u"LongText", u"Memo", adLongVarWChar, 536870910,
     u"MEMO      ", u"M"},
    {dbGUID, u"GUID", nullptr, u"GUID", u"Guid", u"", adGUID, 16, u"Replication ID (GUID)", u"T"},
    {dbBigInt, nullptr, nullptr, u"BigInt", u"BigInt", u"", adBigInt, 8, nullptr, u"L"},
    {dbDecimal, nullptr, nullptr, u"Decimal", u"Decimal", u"", adNumeric, 19, u"Decimal/Numeric",
     u"D"},
}};

// The row of a DAO number; null for a number the table does not know.
inline const TypeWords* typeWords(int dao) {
    for (const TypeWords& t : kTypeWords)
        if (t.dao == dao)
            return &t;
    return nullptr;
}

// The row whose catalogue word is `word` (exactly, or without regard to case); null if none.
inline const TypeWords* typeWordsOf(QStringView word, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    for (const TypeWords& t : kTypeWords)
        if (t.catalogue && QStringView(t.catalogue).compare(word, cs) == 0)
            return &t;
    return nullptr;
}

// The DAO number of a parameter's type word in Jet SQL (its own word or another Jet takes,
// without regard to case); 0 for "Value", a parameter of any type; -1 for an unknown word.
inline int daoOfSqlWord(QStringView word) {
    if (word.compare(u"Value", Qt::CaseInsensitive) == 0)
        return 0;
    for (const TypeWords& t : kTypeWords) {
        if (word.compare(QStringView(t.sql), Qt::CaseInsensitive) == 0)
            return t.dao;
        for (const QStringView synonym : QStringView(t.sqlSynonyms).split(u' ', Qt::SkipEmptyParts))
            if (word.compare(synonym, Qt::CaseInsensitive) == 0)
                return t.dao;
    }
    return -1;
}

// "Tipo <n>": the catalogue's word of a type without a word of its own.
inline QString numberedTypeWord(int dao) {
    return QStringLiteral("Tipo ") + QString::number(dao);
}

} // namespace zolvent::access
