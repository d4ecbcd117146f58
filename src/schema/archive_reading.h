#pragma once

// The structure archive read back: its text becomes the same catalogue the Access reader gives
// for the database it describes, so that the catalogue written into the repository does not
// depend on the way it came.

#include "access/catalogue.h"
#include "core/error.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace zolvent::schema {

class ArchivioNonValido : public core::Error {
public:
    explicit ArchivioNonValido(const QString& what)
        : core::Error(QStringLiteral("l'archivio è incompleto o non valido: %1").arg(what)) {}
};

// What an archive gives.
struct ArchivioLetto {
    access::Catalogue catalogo;
    // The lines left out (a field of a table the archive does not list, a line that is not a
    // field), each with the reason.
    QStringList scartate;
    // False when the archive ends with "**fine**" in its field section: no keys, no queries.
    bool completo = true;
};

// Reads the lines of a structure archive: the listed tables with their fields (type numbers
// from the type words, sizes), the primary keys, the saved queries with their text and kind,
// and the result columns of each query, taken from its column block when the archive has one
// and otherwise derived from its text and the tables' fields as the reader derives them from
// the stored definition. `passo` is told each line read, for a progress display. Raises
// ArchivioNonValido when a section or the final "**fine**" is missing.
ArchivioLetto leggiArchivio(const QStringList& righe,
                            const std::function<void(const QString&)>& passo = {});

// The section of the structure archive that carries the database's own properties of tables
// and fields, its relationships and the parts the reading left out. It follows the "**fine**"
// of the structure, where readers of archives without it stop, and ends with "**fine**" again:
//   ** PROPRIETA
//   TABELLA|<table>|<property>|<value>
//   CAMPO|<table>|<field>|<property>|<value>
//   RELAZIONE|<name>|<attributes>|<table>|<fields>|<referenced table>|<referenced fields>
//   NON LETTO|<description>
// Properties carry Access's names (Caption, ValidationRule, ...); only those away from their
// default are written. Names and values go through codificaArchivio.
inline const QString kSezioneProprieta = QStringLiteral("** PROPRIETA");

// A name or value as a field of a property line: "%", "|", ";" and control characters as
// "%XX", a character Windows-1252 lacks as "%uXXXX"; decodificaArchivio gives it back.
QString codificaArchivio(const QString& text);
QString decodificaArchivio(const QString& field);

// The DAO type of a catalogue type word ("Long" 4, "Tipo 20" 20); std::nullopt for a word it
// does not know (leggiArchivio refuses such a field, naming it).
std::optional<int> tipoDaParola(const QString& parola);

} // namespace zolvent::schema
