#pragma once

// The one writer of a project's catalogue: the Tabelle and Campi rows of a catalogue, whether it
// was read from the database or from its structure archive.

#include "access/catalogue.h"
#include "repository/repository.h"

#include <functional>

namespace zolvent::schema {

// The rules of the catalogue's rows that are not the database's own facts.
struct RegoleCatalogo {
    // The names and aliases of query columns in lower case.
    bool colonneMinuscole = true;
    // A query's text in one line: each of its lines after a blank (so it begins with one).
    // Otherwise the text as the database gives it, without the blanks around it.
    bool testoSuUnaRiga = true;
    // A table named CONFIGCAMPI gets no rows.
    bool senzaConfigCampi = true;
};

// The rules of `import`, `process`, `archive --with-queries` and the windows' commands.
inline constexpr RegoleCatalogo kRegoleCatalogo{};

// Blanks removed at both ends (blanks only, as names keep any other character): how table and
// field names go into the catalogue and the structure archive.
QString senzaSpazi(const QString& s);

// The rows being written when the tick of scriviCatalogo runs.
enum class FaseCatalogo { Tabelle, Campi, Query };

// Replaces the project's catalogue with `cat`, in one transaction: a Tabelle row per user table
// and per saved query (Query true, MyQuery its text, NomeQuery its name), a Campi row per table
// field (type word, size, Index on the primary-key fields) and per result column of each query
// (type word and size, source table in TabellaQuery; the alias in TabQuery_As and the field it
// names in Campo), with the properties, relationships and unread parts of metadatiCatalogo.
// `tick` runs once per row, with its phase, so a window can repaint. On failure
// nothing changes.
void scriviCatalogo(repo::Repository& repo, int idProgetto, const access::Catalogue& cat,
                    const RegoleCatalogo& regole = kRegoleCatalogo,
                    const std::function<void(FaseCatalogo)>& tick = {});

// What the project keeps of the database's own properties: those of the tables and fields that
// get rows (names as their rows give them), the relationships between those tables, and the
// parts of the database the reading left out. scriviCatalogo writes it with the rows.
repo::ProjectMeta metadatiCatalogo(const access::Catalogue& cat,
                                   const RegoleCatalogo& regole = kRegoleCatalogo);

// What the catalogue's rows count, to tell a smaller catalogue from a larger one.
struct Dimensioni {
    qsizetype tabelle = 0;
    qsizetype campi = 0;
    qsizetype query = 0;
    bool minoreDi(const Dimensioni& o) const {
        return tabelle < o.tabelle || campi < o.campi || query < o.query;
    }
};
Dimensioni dimensioni(const access::Catalogue& cat, const RegoleCatalogo& regole = kRegoleCatalogo);
Dimensioni dimensioni(repo::Repository& repo, int idProgetto);

} // namespace zolvent::schema
