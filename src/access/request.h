#pragma once

// One request to the reader, as the helper zolvent-mdbread takes it on its command line:
//   catalogue FILE                  the catalogue in its binary form (catalogue_wire.h)
//   rows FILE TABLE FIRST COUNT     a page of rows as JSON
// A file that our own checks reject answers {"error": message}. The program runs it in a
// child process under limits: a copy of itself when it can (forked_child.h), else the helper.

#include "access/catalogue_wire.h"

#include <QStringList>

namespace zolvent::access::engine {

// Sets up the process that answers (the helper, or the program's own copy): the library's
// warnings captured, memory kept for reuse.
void prepareReaderProcess();
// Whether `args` has one of the shapes above.
bool validRequest(const QStringList& args);
// Reads the file and hands the answer to `sink`. Call validRequest first.
void answerRequest(const QStringList& args, const ByteSink& sink);

} // namespace zolvent::access::engine
