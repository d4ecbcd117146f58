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
};

inline constexpr std::array<TypeWords, 15> kTypeWords = {{
    {dbBoolean, u"Boolean", nullptr, u"Boolean", u"Bit"},
    {dbByte, u"Byte", nullptr, u"Byte", u"Byte"},
    {dbInteger, u"Integer", nullptr, u"Integer", u"Short"},
    {dbLong, u"Long", nullptr, u"Long", u"Long"},
    {dbCurrency, u"Currency", nullptr, u"Currency", u"Currency"},
    {dbSingle, u"Single", nullptr, u"Single", u"IEEESingle"},
    {dbDouble, u"Double", nullptr, u"Double", u"IEEEDouble"},
    {dbDate, u"Date/Time", u"Date", u"Date/Time", u"DateTime"},
    {dbBinary, nullptr, nullptr, u"Binary", u"Binary"},
    {dbText, u"Testo", nullptr, u"Text", u"Text"},
    {dbLongBinary, u"LongBinary", nullptr, u"LongBinary", u"LongBinary"},
    {dbMemo, u"Memo", nullptr, u"Memo", u"LongText"},
    {dbGUID, u"GUID", nullptr, u"GUID", u"Guid"},
    {dbBigInt, nullptr, nullptr, u"BigInt", u"BigInt"},
    {dbDecimal, nullptr, nullptr, u"Decimal", u"Decimal"},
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

// "Tipo <n>": the catalogue's word of a type without a word of its own.
inline QString numberedTypeWord(int dao) {
    return QStringLiteral("Tipo ") + QString::number(dao);
}

} // namespace zolvent::access
