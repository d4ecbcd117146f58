#pragma once

// Keys of text in indexes, in the General sort order of Jet 4 (Access 2000 and later), for the
// Latin, Greek and Cyrillic letters and the punctuation of Windows-1252.

#include "access/jet4_bytes.h"

#include <QString>

namespace zolvent::access::jet4 {

// Whether the writer knows where `c` sorts; keys of text with other characters cannot be made.
bool sortable(char16_t c);

// The sortable bytes of `text` after the key's flag byte: the weights, the accents, the
// characters that sort as if absent, the end byte. A descending key has its bytes inverted and
// one more end byte. Throws std::invalid_argument for a character `sortable` refuses.
Bytes generalSortKey(const QString& text, bool ascending = true);

} // namespace zolvent::access::jet4
