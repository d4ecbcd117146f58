#pragma once

// Encoding of field values for rows and index keys of a Jet 4 file.

#include "access/jet4_bytes.h"

#include <QString>
#include <QVariant>

namespace zolvent::access::jet4 {

// Text as the engine stores it: UCS-2, or the compressed form (0xFF 0xFE, then one byte per
// character) when every character fits one byte and the result is shorter.
Bytes encodeText(const QString& s, bool allowCompression);

// Days since 1899-12-30 with the time as fraction, as Date/Time fields hold it.
double dateToDouble(const QVariant& v);

// A fixed-size or variable value for a column of `type` (a file column type code); throws
// std::invalid_argument when `v` cannot be converted. `scale` is used by Decimal columns.
Bytes encodeFixed(std::uint8_t type, const QVariant& v, int scale);

// The bytes of an index key part for one column: flag byte, then the sortable value.
Bytes encodeKeyPart(std::uint8_t type, const QVariant& v, bool ascending);

} // namespace zolvent::access::jet4
