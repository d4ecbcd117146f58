#pragma once

// The source database analysis: three logs documenting every field of an Access file (its
// ADO type name and size, a grid letter, an edit letter and length), the list of its primary
// key fields, and the key flags of the current project's fields.

#include "access/catalogue.h"
#include "access/reader.h"
#include "core/application.h"
#include "core/ui.h"
#include "repository/repository.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zolvent::single {

// The field lines of one table in LOG/<file>.txt: the upper-case table name padded to 20,
// then "|", the field name padded to 30, "|", the type name, "|", the defined size. Names
// longer than their column are written whole.
QStringList ElencoCampi(const QString& tabellaSorgente,
                        const std::vector<access::AdoField>& fields);
// The lines of one table in LOG/<file>SenzaLen.txt: "name|letter;" with N for Long and Double,
// B for Boolean, T for the rest.
QStringList ElencoCampiSenzaLen(const QString& tabellaSorgente,
                                const std::vector<access::AdoField>& fields);
// The lines of one table in LOG/<file>ConLen.txt: "name|letter|length;" with L for Long,
// D for Double, B (length 1) for Boolean, T for the rest.
QStringList ElencoCampiConLen(const QString& tabellaSorgente,
                              const std::vector<access::AdoField>& fields);

// The three logs of a database, by file name suffix ("", "SenzaLen", "ConLen").
struct LogAnalisi {
    QStringList campi;    // LOG/<file>.txt
    QStringList senzaLen; // LOG/<file>SenzaLen.txt
    QStringList conLen;   // LOG/<file>ConLen.txt
};
// `path` is the file's full path, as the trailer lines name it.
LogAnalisi logAnalisi(const access::Catalogue& catalogue, const QString& path);

// The primary key fields of every table that is not "MSys..." or "~...": table and field, in
// key order, from the first primary index of each table.
std::vector<std::pair<QString, QString>> chiaviPrimarie(const access::Catalogue& catalogue);

struct AnalisiResult {
    bool started = false; // false when no existing file was chosen
    QStringList written;  // files written, under the program folder
    int flagged = 0;      // key flags set in the repository
    int failures = 0;
};

// The command, on the file the user chose (empty or missing: nothing happens). Writes
// FileDefault.ini, LOG/LogMdbi(<ID>).txt, the three logs and LOG/PrimaryKey.txt, flags the
// key fields of the project `idProgetto` in the repository (none when it is 0), opens the
// ConLen log. Reports every failure through `ui`; never throws.
AnalisiResult mnuSeleziona_Click(core::Application& app, repo::Repository& repo, core::Ui& ui,
                                 const QString& path, int idProgetto);

} // namespace zolvent::single
