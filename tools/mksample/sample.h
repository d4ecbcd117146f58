#pragma once

// The bundled sample database, kept as a readable description (schema.json and one CSV file of
// rows per table) and turned into a catalogue with rows for the Jet 4 writer.

#include "access/catalogue.h"
#include "access/writer.h"
#include "core/error.h"

#include <QString>

#include <vector>

namespace zolvent::sample {

class SampleError : public core::Error {
public:
    using Error::Error;
};

struct Sample {
    QString database; // file name of the database, e.g. "Esempio.mdb"
    access::Catalogue catalogue;
    std::vector<access::TableData> rows;
};

// Reads `folder`/schema.json and the CSV files it names; throws SampleError naming the file,
// line and field that cannot be read.
Sample loadSample(const QString& folder);

// One CSV record per element; fields unquoted. Throws SampleError on an unclosed quote.
std::vector<QStringList> parseCsv(const QString& text, const QString& fileName);

} // namespace zolvent::sample
