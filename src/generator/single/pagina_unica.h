#pragma once

// The query page of a single-page run: fixed text that takes every table, field and query
// from its include, with five values filled in (the include's stamp, the creation time,
// the author, the page's name and the rows per page). With the fields' captions (usaDidascalie)
// the page heads a column of a field with its caption, unless the query names the column.

#include "snapshot.h"

namespace zolvent::single {

// The address written into the page's header beside its creation time.
inline constexpr char16_t kIndirizzoCreatore[] = u"https://www.zolvent.it/";

Testo CreaPaginaUnica(const SingleSnapshot& s);

} // namespace zolvent::single
