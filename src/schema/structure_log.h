#pragma once

#include "access/catalogue.h"
#include "access/reader.h"
#include "core/application.h"
#include "core/text_file.h"
#include "core/ui.h"
#include "repository/repository.h"

#include <QString>

#include <optional>

#include <functional>

namespace zolvent::schema {

// The catalogue type word of a DAO field type ("Long", "Testo", "Tipo 20").
QString ParolaTipo(int daoType);

// Tables and queries that the structure archive lists: user tables (names that begin
// neither with "MSys" nor with "~", system objects excluded) and saved queries (names
// that do not begin with "~").
bool tabellaUtente(const access::Table& t);
bool querySalvata(const access::Query& q);

// LOG/ArchivioTabelleCampi(<ID>).txt and LOG/LogMdbi(<ID>).txt of a project.
QString percorsoArchivio(const core::ProgramFolder& folder, int idProgetto);
QString percorsoLogMdbi(const core::ProgramFolder& folder, int idProgetto);

// The text of the structure archive of a catalogue. With `conColonneQuery` each saved query
// gets its block of result columns after the query section (or the line "Errore apertura
// query: " for a query that does not give rows). `tick` runs before each table, field,
// index and query, so a window can repaint.
core::TextFile archivioStruttura(const access::Catalogue& cat, bool conColonneQuery,
                                 const std::function<void()>& tick = {});

// How a database file is read; the default reads it with the Access reader.
using LettoreCatalogo = std::function<access::Catalogue(const QString& path)>;
access::Catalogue leggiCatalogo(const QString& path);
// The reader's limits of the program's settings.
access::ReadLimits limitiLettura(const core::Settings& settings);

// The writers of the structure archive, for the current project (Application's MyStruct).
class StructureLog {
public:
    StructureLog(core::Application& app, repo::Repository& repo, core::Ui& ui,
                 LettoreCatalogo lettore = {});

    // Asks for the database file (proposing `percorsoIniziale` when it exists) and writes
    // the archive; cancelling ends silently. With `apriNotepad` the archive is opened.
    void CreaLogStruttura(const QString& percorsoIniziale, bool apriNotepad);

    // Writes the archive of the database at `percorso` without asking: the part of
    // CreaLogStruttura after the dialog. False when the database could not be read (the
    // error is shown and any older archive stays as it was).
    bool scriviArchivio(const QString& percorso, bool apriNotepad);

    // Writes the archive with the per-query column blocks and rebuilds the project's
    // Tabelle and Campi rows from the database, in one transaction (scriviCatalogo, the rows
    // `import` and `process` write). Opens the archive at the end unless `apriNotepad` is false.
    bool ScriviTabelleCampiQuery(const QString& percorso, bool apriNotepad = true);

    // The file dialog of CreaLogStruttura: the chosen file; nothing when cancelled, or when
    // nothing was chosen (said).
    std::optional<QString> sceltaDatabase(const QString& percorsoIniziale);

    // Reads `percorso` (an absolute path) and accepts what was read: a file with damaged system
    // parts is said, and a catalogue smaller than the project's asks before it is taken, when
    // the file is damaged or `chiediSeMinore`. Nothing when the read failed or the user kept
    // the project's catalogue (both already said).
    std::optional<access::Catalogue> leggi(const QString& percorso, bool chiediSeMinore);

    // Writes the archive of `cat` and the note LOG/LogMdbi(<ID>).txt; false after a message
    // when it cannot be written (an older archive is then left whole).
    bool scriviArchivioDi(const access::Catalogue& cat, const QString& percorso,
                          bool conColonneQuery);

    // "Analisi completata!" with the archive's path.
    void messaggioCompletato();

private:
    void erroreLettura(const std::exception& e);
    bool accettaCatalogo(const access::Catalogue& cat, const QString& percorso,
                         bool chiediSeMinore);

    core::Application& app_;
    repo::Repository& repo_;
    core::Ui& ui_;
    LettoreCatalogo lettore_;
};

} // namespace zolvent::schema
