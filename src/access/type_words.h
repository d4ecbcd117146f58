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
    // The letter of the single-page catalogue: L whole numbers, D other numbers, DT dates,
    // M memo, B yes/no, T text and everything else.
    const char16_t* letter;
};

inline constexpr std::array<TypeWords, 15> kTypeWords = {{
    {dbBoolean, u"Boolean", nullptr, u"Boolean", u"Bit", u"YesNo Boolean Logical", u"B"},
    {dbByte, u"Byte", nullptr, u"Byte", u"Byte", u"", u"L"},
    {dbInteger, u"Integer", nullptr, u"Integer", u"Short", u"SmallInt", u"L"},
    {dbLong, u"Long", nullptr, u"Long", u"Long", u"Integer Int", u"L"},
    {dbCurrency, u"Currency", nullptr, u"Currency", u"Currency", u"Money", u"D"},
    {dbSingle, u"Single", nullptr, u"Single", u"IEEESingle", u"Single Real", u"D"},
    {dbDouble, u"Double", nullptr, u"Double", u"IEEEDouble", u"Double Float", u"D"},
    {dbDate, u"Date/Time", u"Date", u"Date/Time", u"DateTime", u"Date Time", u"DT"},
    {dbBinary, nullptr, nullptr, u"Binary", u"Binary", u"", u"T"},
    {dbText, u"Testo", nullptr, u"Text", u"Text", u"Char VarChar String", u"T"},
    {dbLongBinary, u"LongBinary", nullptr, u"LongBinary", u"LongBinary", u"OLEObject", u"T"},
    {dbMemo, u"Memo", nullptr, u"Memo", u"LongText", u"Memo", u"M"},
    {dbGUID, u"GUID", nullptr, u"GUID", u"Guid", u"", u"T"},
    {dbBigInt, nullptr, nullptr, u"BigInt", u"BigInt", u"", u"L"},
    {dbDecimal, nullptr, nullptr, u"Decimal", u"Decimal", u"", u"D"},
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
