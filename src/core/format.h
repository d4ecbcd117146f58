#pragma once

#include <QString>

namespace zolvent::core {

// A number as the program's line printing writes it: one blank before and one after
// (" 20 "); a negative number carries its sign in place of the first blank ("-3 ").
inline QString printNumber(long long n) {
    return (n < 0 ? QString::number(n) : u' ' + QString::number(n)) + u' ';
}

// A boolean as the program writes it.
inline QString printBool(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Reads a number back the way it was printed: leading blanks skipped, then the longest
// number that follows ("-" allowed); 0 when there is none.
long long readNumber(QStringView text);

} // namespace zolvent::core
