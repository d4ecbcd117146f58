/*
 * Reads the lines of a structure archive into an access::Catalogue: tables, their fields and
 * primary keys, saved queries with their result columns, and the database's own properties.
 * leggiArchivio walks fixed sections in order: table names up to the first empty line, field lines
 * after "** CAMPI", key lines after "** Campi PrimaryKey", query texts and column blocks, then
 * "**fine**" and an optional property section read by leggiProprieta. A Tabelle index is filled
 * only by the first section and resolves table names without regard to case in every later one,
 * including names that hold "|". Values in the property section are escaped by codificaArchivio,
 * so that "|" and ";" there only ever separate, and are read back with decodificaArchivio.
 * Unusable lines are collected in ArchivioLetto::scartate; a missing section marker, a property
 * section cut short or an unknown type word raises ArchivioNonValido.
 */
#include "archive_reading.h"

#include "access/jet4_queries.h"
#include "access/query_columns.h"
#include "access/query_definition.h"
#include "access/sql_text.h"
#include "access/type_words.h"
#include "core/text_file.h"

#include <QHash>

#include <optional>
#include <vector>

namespace zolvent::schema {

// A word listed by access::typeWordsOf gives its DAO number; otherwise nullopt, except for the
// fallback below.
std::optional<int> tipoDaParola(const QString& parola) {
    if (const access::TypeWords* t = access::typeWordsOf(parola))
        return t->dao;
    // "Tipo <n>" carries the number itself: "Tipo 7" gives 7, while "Tipo x" fails toInt and falls
    // through to nullopt.
    if (parola.startsWith(QStringLiteral("Tipo "))) {
        bool ok = false;
        const int n = parola.mid(5).toInt(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// Escapes text so that it can sit between the archive's separators and survive a Windows-1252
// file: "A|B" becomes "A%7CB", and a tab becomes "%09".
QString codificaArchivio(const QString& text) {
    const auto hex = [](char16_t u, int digits) {
        return QString::number(u, 16).toUpper().rightJustified(digits, u'0');
    };
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // "%", "|", ";", control characters and DEL take two upper-case hex digits. A character
        // that Windows-1252 can only write as "?" (a literal "?" excepted) takes the long form
        // "%u" plus four digits, so it round-trips instead of turning into "?".
        if (u == u'%' || u == u'|' || u == u';' || u < 0x20 || u == 0x7F)
            out += u'%' + hex(u, 2);
        else if (u != u'?' && core::toWindows1252(QStringView(&c, 1)) == "?")
            out += QStringLiteral("%u") + hex(u, 4);
        else
            out += c;
    }
    return out;
}

// Undoes codificaArchivio. A "%" that is not followed by a complete, valid hex escape is kept as
// it stands, so unescaped text passes through unchanged.
QString decodificaArchivio(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == u'%') {
            // "%u" selects the four-digit form. Two-digit escapes never start with "u", because
            // "u" is not a hex digit.
            const bool lunga = i + 1 < field.size() && field[i + 1] == u'u';
            const qsizetype cifre = lunga ? 4 : 2;
            const qsizetype da = i + (lunga ? 2 : 1);
            bool ok = false;
            const uint code = field.mid(da, cifre).toUInt(&ok, 16);
            // The length check stops a short tail, such as "%7" at the end of a field, from being
            // read as a code.
            if (ok && da + cifre <= field.size()) {
                out += QChar(char16_t(code));
                i = da + cifre - 1;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

namespace {

const QString kFine = QStringLiteral("**fine**");
const QString kTestataQuery = QStringLiteral("** QUERY:");
const QString kBloccoQuery = QStringLiteral("QUERY|");

bool vuota(const QString& line) {
    return line.trimmed().isEmpty();
}

// The tables read so far, by name (any case). Names may hold "|": a line is split at the end
// of the known table name it begins with.
class Tabelle {
public:
    explicit Tabelle(access::Catalogue& cat) : cat_(cat) {}

    // Returns a pointer into cat_.tables. Because aggiungi pushes to that vector, a pointer stays
    // valid only until the next aggiungi, and leggiArchivio adds tables only in its first section.
    access::Table* tabella(const QString& nome) {
        const auto it = perNome_.constFind(nome.toLower());
        return it == perNome_.constEnd() ? nullptr : &cat_.tables[*it];
    }
    // Callers check tabella() first. A duplicate name would overwrite the hash entry and still
    // push a second table.
    void aggiungi(const QString& nome) {
        perNome_.insert(nome.toLower(), cat_.tables.size());
        access::Table t;
        t.name = nome;
        cat_.tables.push_back(std::move(t));
        if (nome.contains(u'|'))
            conBarra_ << nome;
    }
    // "<table>|<rest>"; a line of no known table is split at its first "|".
    std::pair<QString, QString> separa(const QString& line) const {
        const qsizetype bar = line.indexOf(u'|');
        if (bar < 0)
            return {line, QString()};
        const QString primo = line.left(bar);
        // The split at the first bar wins whenever its left part is a known table. Only otherwise
        // are the names containing "|" tried: with table "A|B", the line "A|B|Id|Tipo 3|4" gives
        // {"A|B", "Id|Tipo 3|4"}.
        if (!perNome_.contains(primo.toLower())) {
            for (const QString& nome : conBarra_) {
                if (line.startsWith(nome + u'|', Qt::CaseInsensitive))
                    return {line.left(nome.size()), line.mid(nome.size() + 1)};
            }
        }
        return {primo, line.mid(bar + 1)};
    }

private:
    access::Catalogue& cat_;
    QHash<QString, std::size_t> perNome_;
    QStringList conBarra_;
};

bool haCampo(const access::Table& t, const QString& nome) {
    for (const access::Field& f : t.fields)
        if (f.name.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The fields of a primary-key line ("IdFattura+Riga"): split at the "+" signs, except where a
// field of the table has a "+" in its name.
QStringList campiChiave(const QString& chiave, const access::Table* t) {
    // Without a table to check against, the key is split at every "+".
    const QStringList parti = chiave.split(u'+');
    if (!t)
        return parti;
    // A field named like the whole key, such as "A+B", is taken as it is before any split is
    // tried.
    if (haCampo(*t, chiave))
        return {chiave};
    // best[i]: a split of the first i parts into known fields.
    const qsizetype n = parti.size();
    // Only reachable prefixes are extended, and the first split found for each prefix is kept.
    // With fields "A+B" and "C", the parts [A,B,C] give best[2]=[A+B], then best[3]=[A+B,C].
    std::vector<std::optional<QStringList>> best(n + 1);
    best[0] = QStringList();
    for (qsizetype i = 0; i < n; ++i) {
        if (!best[i])
            continue;
        for (qsizetype j = i + 1; j <= n; ++j) {
            const QString nome = parti.mid(i, j - i).join(u'+');
            if (!best[j] && haCampo(*t, nome))
                best[j] = *best[i] + QStringList{nome};
        }
    }
    // When no split uses only known fields, the plain split at every "+" is returned.
    return best[n] ? *best[n] : parti;
}

// "<name>|<type word>|<size>", the name possibly holding "|" itself. A type word that names no
// type is refused, naming the field as `di` says ("della tabella Clienti"): read as Text, the
// field would be another.
std::optional<access::Field> campoDaRiga(const QString& resto, const QString& di) {
    // The size follows the last bar and the type word follows the one before it, so everything to
    // the left of them is the name. For "Id|Tipo 4|10", barSize is 9 and barTipo is 2, giving the
    // name "Id", type 4 and size 10.
    const qsizetype barSize = resto.lastIndexOf(u'|');
    const qsizetype barTipo = barSize > 0 ? resto.lastIndexOf(u'|', barSize - 1) : -1;
    bool ok = false;
    const int size = barSize >= 0 ? resto.mid(barSize + 1).trimmed().toInt(&ok) : 0;
    // A missing bar or a size that is not an integer makes the line unusable (nullopt). Only an
    // unknown type word raises an error.
    if (barTipo < 0 || !ok)
        return std::nullopt;
    const QString parola = resto.mid(barTipo + 1, barSize - barTipo - 1);
    const std::optional<int> tipo = tipoDaParola(parola);
    if (!tipo)
        throw ArchivioNonValido(QStringLiteral("campo \"%1\" %2: tipo \"%3\" sconosciuto")
                                    .arg(resto.left(barTipo), di, parola));
    access::Field f;
    f.name = resto.left(barTipo);
    f.type = *tipo;
    f.size = size;
    return f;
}

// The result columns of the queries that have no column block, derived from their text as the
// reader derives them from the stored rows: the text is turned into those rows first.
void derivaColonne(access::Catalogue& cat, const std::vector<bool>& conBlocco) {
    // The derivation runs on a copy, and only the columns of queries without a column block are
    // copied back. Columns read from blocks are therefore kept exactly as the archive gave them.
    access::Catalogue derivato = cat;
    std::vector<access::QueryDefinition> definizioni;
    definizioni.reserve(derivato.queries.size());
    for (const access::Query& q : derivato.queries) {
        try {
            definizioni.push_back(access::QueryDefinition::fromRows(access::jet4::queryRows(q)));
        } catch (const std::exception&) {
            // The empty definition keeps definizioni aligned by index with derivato.queries.
            definizioni.emplace_back(); // a text Jet would not store gives no columns
        }
    }
    access::deriveQueryColumns(derivato, definizioni);
    for (std::size_t i = 0; i < cat.queries.size(); ++i) {
        if (!conBlocco[i])
            cat.queries[i].columns = std::move(derivato.queries[i].columns);
    }
}

access::Field* campoDi(access::Table& t, const QString& nome) {
    for (access::Field& f : t.fields)
        if (f.name.compare(nome, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Sets a property of a table by its Access name; false for a name it does not know.
bool proprietaTabella(access::Table& t, const QString& nome, const QString& valore) {
    if (nome == u"Description")
        t.description = valore;
    else if (nome == u"ValidationRule")
        t.validationRule = valore;
    else if (nome == u"ValidationText")
        t.validationText = valore;
    else
        return false;
    return true;
}

// Sets a property of a field by its Access name; false for a name it does not know or a
// number that is not one.
bool proprietaCampo(access::Field& f, const QString& nome, const QString& valore) {
    // Text properties are matched by exact, case-sensitive name and stored whatever their value.
    QString* testo = nome == u"Caption"          ? &f.caption
                     : nome == u"Description"    ? &f.description
                     : nome == u"DefaultValue"   ? &f.defaultValue
                     : nome == u"ValidationRule" ? &f.validationRule
                     : nome == u"ValidationText" ? &f.validationText
                     : nome == u"Format"         ? &f.format
                     : nome == u"InputMask"      ? &f.inputMask
                     : nome == u"RowSourceType"  ? &f.lookup.rowSourceType
                     : nome == u"RowSource"      ? &f.lookup.rowSource
                     : nome == u"ColumnWidths"   ? &f.lookup.columnWidths
                                                 : nullptr;
    if (testo) {
        *testo = valore;
        return true;
    }
    // Every other property needs an integer value. Required, AllowZeroLength and LimitToList
    // become true for any nonzero value.
    bool ok = false;
    const int n = valore.toInt(&ok);
    if (!ok)
        return false;
    if (nome == u"Required")
        f.required = n != 0;
    else if (nome == u"AllowZeroLength")
        f.allowZeroLength = n != 0;
    else if (nome == u"LimitToList")
        f.lookup.limitToList = n != 0;
    else if (nome == u"DecimalPlaces")
        f.decimalPlaces = n;
    else if (nome == u"DisplayControl")
        f.lookup.displayControl = n;
    else if (nome == u"BoundColumn")
        f.lookup.boundColumn = n;
    else if (nome == u"ColumnCount")
        f.lookup.columnCount = n;
    else
        return false;
    return true;
}

// An empty list gives no names, not one empty name as split would give. Each name is decoded after
// the split, which is why codificaArchivio escapes ";".
QStringList nomiDaLista(const QString& lista) {
    QStringList out;
    if (lista.isEmpty())
        return out;
    for (const QString& nome : lista.split(u';'))
        out << decodificaArchivio(nome);
    return out;
}

// The property section from line `i` (after the structure's "**fine**"), when there is one.
void leggiProprieta(const QStringList& righe, qsizetype i, Tabelle& tabelle, ArchivioLetto& out) {
    const qsizetype n = righe.size();
    // The section must begin exactly at line `i`, the line right after the structure's "**fine**".
    if (i >= n || righe[i] != kSezioneProprieta)
        return; // an archive without the database's own properties
    ++i;
    access::Catalogue& cat = out.catalogo;
    const auto scarta = [&out](const QString& perche, const QString& line) {
        out.scartate << QStringLiteral("%1 \"%2\"").arg(perche, line);
    };
    for (; i < n; ++i) {
        const QString& line = righe[i];
        if (line == kFine)
            return;
        if (vuota(line))
            continue;
        // Values are escaped, so every raw "|" is a separator and each kind of line is recognised
        // by its exact part count. Property names (parts[2] and parts[3]) are compared without
        // being decoded.
        const QStringList parti = line.split(u'|');
        const QString& tipo = parti.front();
        if (tipo == u"TABELLA" && parti.size() == 4) {
            access::Table* t = tabelle.tabella(decodificaArchivio(parti[1]));
            if (!t)
                scarta(QStringLiteral("proprietà di una tabella che non è nell'elenco delle "
                                      "tabelle"),
                       line);
            else if (!proprietaTabella(*t, parti[2], decodificaArchivio(parti[3])))
                scarta(QStringLiteral("proprietà di tabella non valida"), line);
        } else if (tipo == u"CAMPO" && parti.size() == 5) {
            access::Table* t = tabelle.tabella(decodificaArchivio(parti[1]));
            access::Field* f = t ? campoDi(*t, decodificaArchivio(parti[2])) : nullptr;
            if (!f)
                scarta(QStringLiteral("proprietà di un campo che non è nell'elenco dei campi"),
                       line);
            else if (!proprietaCampo(*f, parti[3], decodificaArchivio(parti[4])))
                scarta(QStringLiteral("proprietà di campo non valida"), line);
        } else if (tipo == u"RELAZIONE" && parti.size() == 7) {
            // "RELAZIONE|name|attributes|table|fields|table|fields": the attributes must be an
            // unsigned integer, and the two field lists are ";"-separated.
            bool ok = false;
            const std::uint32_t attributi = parti[2].toUInt(&ok);
            if (!ok) {
                scarta(QStringLiteral("relazione non valida"), line);
                continue;
            }
            cat.relationships.push_back({decodificaArchivio(parti[1]), attributi,
                                         decodificaArchivio(parti[3]), nomiDaLista(parti[4]),
                                         decodificaArchivio(parti[5]), nomiDaLista(parti[6])});
        } else if (tipo == u"NON LETTO" && parti.size() == 2) {
            cat.unread << decodificaArchivio(parti[1]);
        } else {
            scarta(QStringLiteral("riga di proprietà non valida"), line);
        }
    }
    // Cut short: what the section lacks cannot be told.
    throw ArchivioNonValido(
        QStringLiteral("manca la riga \"**fine**\" dopo la sezione \"%1\"").arg(kSezioneProprieta));
}

} // namespace

// The optional `passo` receives progress messages as the lines are read. It is called several
// times per line, so it should be cheap.
ArchivioLetto leggiArchivio(const QStringList& righe,
                            const std::function<void(const QString&)>& passo) {
    const auto dire = [&](const QString& what) {
        if (passo)
            passo(what);
    };
    ArchivioLetto out;
    access::Catalogue& cat = out.catalogo;
    Tabelle tabelle(cat);
    const qsizetype n = righe.size();
    qsizetype i = 0;

    // Tables: the "'tabella *<name>" lines up to the first empty line.
    int contatore = 0;
    QString precedente;
    while (i < n) {
        // Each message names the line read before this one, so the first message ends with an
        // empty name.
        dire(QStringLiteral("** Inserimento ") + precedente);
        const QString line = righe[i++];
        precedente = line;
        if (vuota(line))
            break;
        // The table name is what follows the first "*" after the marker, so any text before
        // "'tabella *" is ignored. Repeated names, compared without regard to case, are added
        // once.
        const qsizetype marca = line.indexOf(QStringLiteral("'tabella *"));
        if (marca >= 0) {
            const QString nome = line.mid(line.indexOf(u'*', marca) + 1);
            if (!tabelle.tabella(nome))
                tabelle.aggiungi(nome);
        }
        dire(QStringLiteral("Genera Record n. ") + QString::number(++contatore) +
             QStringLiteral(" su tabella NomeTabella"));
    }

    // Fields: from the line after "** CAMPI" to "** Campi PrimaryKey".
    i = righe.indexOf(QStringLiteral("** CAMPI"));
    // The search starts from the first line, not from where the table section ended.
    if (i < 0)
        throw ArchivioNonValido(QStringLiteral("manca la riga \"** CAMPI\""));
    ++i;
    bool chiavi = false;
    contatore = 0;
    while (i < n) {
        const QString line = righe[i++];
        // An archive that ends after its fields returns here, with completo false and no keys,
        // queries, properties or derived columns.
        if (line == kFine) {
            // An archive without keys and queries: what was read is the catalogue.
            out.completo = false;
            return out;
        }
        if (vuota(line))
            continue;
        dire(QStringLiteral("** Inserimento CAMPI ") + line);
        const qsizetype bar = line.indexOf(u'|');
        // Only the part before the first bar is compared, so "** Campi PrimaryKey|..." also ends
        // the fields.
        if (QStringView(line).first(bar < 0 ? line.size() : bar) == u"** Campi PrimaryKey") {
            chiavi = true;
            break;
        }
        const auto [nomeTabella, resto] = tabelle.separa(line);
        access::Table* t = tabelle.tabella(nomeTabella);
        // campoDaRiga is called only for a known table, so an unknown type word raises an error
        // only on the field lines of listed tables.
        const std::optional<access::Field> campo =
            t ? campoDaRiga(resto, QStringLiteral("della tabella ") + t->name) : std::nullopt;
        if (!t)
            out.scartate << QStringLiteral(
                                "la tabella %1 del campo \"%2\" non è nell'elenco delle tabelle")
                                .arg(nomeTabella, line);
        else if (!campo)
            out.scartate << QStringLiteral("riga di campo non valida \"%1\"").arg(line);
        else
            t->fields.push_back(*campo);
        dire(QStringLiteral("Genera Record n. ") + QString::number(++contatore) +
             QStringLiteral(" su tabella campi"));
    }
    // Running out of lines without the key header leaves the keys and queries unknown, so the
    // archive is refused.
    if (!chiavi)
        throw ArchivioNonValido(QStringLiteral("manca la riga \"** Campi PrimaryKey\""));

    // Primary keys: "<table>|<field>+<field>..." up to the first query or the end.
    bool finito = false;
    while (i < n) {
        const QString line = righe[i];
        dire(QStringLiteral("** Inserimento Campo Primary Key: ") + line);
        // A query header is not consumed here, so the query loop below reads it as its first line.
        if (line.startsWith(kTestataQuery))
            break;
        ++i;
        if (line == kFine) {
            finito = true;
            break;
        }
        if (vuota(line))
            continue;
        // Key lines of tables that are not listed are skipped without being recorded in scartate.
        const auto [nomeTabella, chiave] = tabelle.separa(line);
        if (access::Table* t = tabelle.tabella(nomeTabella)) {
            // Every key line of a table adds its fields to the same first index, which is created
            // on the first such line.
            if (t->indexes.empty())
                t->indexes.push_back({QStringLiteral("PrimaryKey"), true, true, {}});
            t->indexes.front().fields << campiChiave(chiave, t);
        }
    }

    // Saved queries: "** QUERY: <name>", its text up to an empty line; then, in archives that
    // carry them, the column blocks "QUERY|<name>".
    std::vector<bool> conBlocco;
    QHash<QString, std::size_t> perQuery;
    // `i` continues from where the key loop stopped: at a query header, or past "**fine**" with
    // finito already set.
    while (!finito && i < n) {
        const QString line = righe[i++];
        if (line.startsWith(kTestataQuery)) {
            access::Query q;
            // A name is everything after "** QUERY:", trimmed. A query with no text lines keeps an
            // empty sql.
            q.name = line.mid(kTestataQuery.size()).trimmed();
            QStringList testo;
            while (i < n) {
                const QString sql = righe[i++];
                if (vuota(sql))
                    break;
                if (sql == kFine) {
                    finito = true;
                    break;
                }
                testo << sql;
            }
            // The lines are joined with CRLF and a final CRLF is added: ["SELECT *", "FROM T"]
            // becomes "SELECT *\r\nFROM T\r\n".
            if (!testo.isEmpty())
                q.sql = testo.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            q.type = access::sqlQueryType(q.sql);
            // With repeated names, both queries are kept, but column blocks reach only the first
            // one.
            if (!perQuery.contains(q.name.toLower()))
                perQuery.insert(q.name.toLower(), cat.queries.size());
            cat.queries.push_back(std::move(q));
            conBlocco.push_back(false);
        } else if (line.startsWith(kBloccoQuery)) {
            const QString nome = line.mid(kBloccoQuery.size());
            const auto it = perQuery.constFind(nome.toLower());
            access::Query* q = it == perQuery.constEnd() ? nullptr : &cat.queries[*it];
            // A block replaces any columns read for that query before. A block naming no query is
            // still consumed, and its lines are dropped.
            if (q) {
                q->columns.clear();
                conBlocco[*it] = true;
            }
            // The line that ends a block is not consumed, so an empty line, "**fine**" or the next
            // header is handled by the outer loop.
            while (i < n) {
                const QString col = righe[i];
                if (vuota(col) || col == kFine || col.startsWith(kBloccoQuery) ||
                    col.startsWith(kTestataQuery))
                    break;
                ++i;
                // Only lines starting with the query's name and a bar are columns. The comparison
                // is case-sensitive, even though the lookup above is not.
                if (!q || !col.startsWith(nome + u'|'))
                    continue; // "Errore apertura query: ..." and the like
                // "<query>|<source table>|<column>|<type word>|<size>"
                const QString resto = col.mid(nome.size() + 1);
                // The source table is split off with the same table-name rules as field lines;
                // what remains is read like a field line.
                const auto [tabella, colonna] = tabelle.separa(resto);
                if (const std::optional<access::Field> f =
                        campoDaRiga(colonna, QStringLiteral("della query ") + q->name))
                    q->columns.push_back({f->name, f->type, f->size, tabella});
            }
        } else if (line == kFine) {
            finito = true;
        }
    }
    // Every section after the keys must end with "**fine**"; without it the archive counts as cut
    // short.
    if (!finito)
        throw ArchivioNonValido(QStringLiteral("manca la riga \"**fine**\""));
    // `i` is now the line after "**fine**", where the optional property section begins.
    leggiProprieta(righe, i, tabelle, out);
    // Derivation runs last, once every query and its blocks are known; conBlocco has one entry per
    // query, in the same order.
    derivaColonne(cat, conBlocco);
    return out;
}

} // namespace zolvent::schema
