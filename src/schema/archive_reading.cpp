#include "archive_reading.h"

#include "access/jet4_queries.h"
#include "access/query_columns.h"
#include "access/query_definition.h"
#include "access/sql_text.h"
#include "access/type_words.h"

#include <QHash>

#include <optional>
#include <vector>

namespace zolvent::schema {

std::optional<int> tipoDaParola(const QString& parola) {
    if (const access::TypeWords* t = access::typeWordsOf(parola))
        return t->dao;
    if (parola.startsWith(QStringLiteral("Tipo "))) {
        bool ok = false;
        const int n = parola.mid(5).toInt(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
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

    access::Table* tabella(const QString& nome) {
        const auto it = perNome_.constFind(nome.toLower());
        return it == perNome_.constEnd() ? nullptr : &cat_.tables[*it];
    }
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
    const QStringList parti = chiave.split(u'+');
    if (!t)
        return parti;
    if (haCampo(*t, chiave))
        return {chiave};
    // best[i]: a split of the first i parts into known fields.
    const qsizetype n = parti.size();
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
    return best[n] ? *best[n] : parti;
}

// "<name>|<type word>|<size>", the name possibly holding "|" itself. A type word that names no
// type is refused, naming the field as `di` says ("della tabella Clienti"): read as Text, the
// field would be another.
std::optional<access::Field> campoDaRiga(const QString& resto, const QString& di) {
    const qsizetype barSize = resto.lastIndexOf(u'|');
    const qsizetype barTipo = barSize > 0 ? resto.lastIndexOf(u'|', barSize - 1) : -1;
    bool ok = false;
    const int size = barSize >= 0 ? resto.mid(barSize + 1).trimmed().toInt(&ok) : 0;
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
    access::Catalogue derivato = cat;
    std::vector<access::QueryDefinition> definizioni;
    definizioni.reserve(derivato.queries.size());
    for (const access::Query& q : derivato.queries) {
        try {
            definizioni.push_back(access::QueryDefinition::fromRows(access::jet4::queryRows(q)));
        } catch (const std::exception&) {
            definizioni.emplace_back(); // a text Jet would not store gives no columns
        }
    }
    access::deriveQueryColumns(derivato, definizioni);
    for (std::size_t i = 0; i < cat.queries.size(); ++i) {
        if (!conBlocco[i])
            cat.queries[i].columns = std::move(derivato.queries[i].columns);
    }
}

} // namespace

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
        dire(QStringLiteral("** Inserimento ") + precedente);
        const QString line = righe[i++];
        precedente = line;
        if (vuota(line))
            break;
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
    if (i < 0)
        throw ArchivioNonValido(QStringLiteral("manca la riga \"** CAMPI\""));
    ++i;
    bool chiavi = false;
    contatore = 0;
    while (i < n) {
        const QString line = righe[i++];
        if (line == kFine) {
            // An archive without keys and queries: what was read is the catalogue.
            out.completo = false;
            return out;
        }
        if (vuota(line))
            continue;
        dire(QStringLiteral("** Inserimento CAMPI ") + line);
        const qsizetype bar = line.indexOf(u'|');
        if (QStringView(line).first(bar < 0 ? line.size() : bar) == u"** Campi PrimaryKey") {
            chiavi = true;
            break;
        }
        const auto [nomeTabella, resto] = tabelle.separa(line);
        access::Table* t = tabelle.tabella(nomeTabella);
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
    if (!chiavi)
        throw ArchivioNonValido(QStringLiteral("manca la riga \"** Campi PrimaryKey\""));

    // Primary keys: "<table>|<field>+<field>..." up to the first query or the end.
    bool finito = false;
    while (i < n) {
        const QString line = righe[i];
        dire(QStringLiteral("** Inserimento Campo Primary Key: ") + line);
        if (line.startsWith(kTestataQuery))
            break;
        ++i;
        if (line == kFine) {
            finito = true;
            break;
        }
        if (vuota(line))
            continue;
        const auto [nomeTabella, chiave] = tabelle.separa(line);
        if (access::Table* t = tabelle.tabella(nomeTabella)) {
            if (t->indexes.empty())
                t->indexes.push_back({QStringLiteral("PrimaryKey"), true, true, {}});
            t->indexes.front().fields << campiChiave(chiave, t);
        }
    }

    // Saved queries: "** QUERY: <name>", its text up to an empty line; then, in archives that
    // carry them, the column blocks "QUERY|<name>".
    std::vector<bool> conBlocco;
    QHash<QString, std::size_t> perQuery;
    while (!finito && i < n) {
        const QString line = righe[i++];
        if (line.startsWith(kTestataQuery)) {
            access::Query q;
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
            if (!testo.isEmpty())
                q.sql = testo.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            q.type = access::sqlQueryType(q.sql);
            if (!perQuery.contains(q.name.toLower()))
                perQuery.insert(q.name.toLower(), cat.queries.size());
            cat.queries.push_back(std::move(q));
            conBlocco.push_back(false);
        } else if (line.startsWith(kBloccoQuery)) {
            const QString nome = line.mid(kBloccoQuery.size());
            const auto it = perQuery.constFind(nome.toLower());
            access::Query* q = it == perQuery.constEnd() ? nullptr : &cat.queries[*it];
            if (q) {
                q->columns.clear();
                conBlocco[*it] = true;
            }
            while (i < n) {
                const QString col = righe[i];
                if (vuota(col) || col == kFine || col.startsWith(kBloccoQuery) ||
                    col.startsWith(kTestataQuery))
                    break;
                ++i;
                if (!q || !col.startsWith(nome + u'|'))
                    continue; // "Errore apertura query: ..." and the like
                // "<query>|<source table>|<column>|<type word>|<size>"
                const QString resto = col.mid(nome.size() + 1);
                const auto [tabella, colonna] = tabelle.separa(resto);
                if (const std::optional<access::Field> f =
                        campoDaRiga(colonna, QStringLiteral("della query ") + q->name))
                    q->columns.push_back({f->name, f->type, f->size, tabella});
            }
        } else if (line == kFine) {
            finito = true;
        }
    }
    if (!finito)
        throw ArchivioNonValido(QStringLiteral("manca la riga \"**fine**\""));
    derivaColonne(cat, conBlocco);
    return out;
}

} // namespace zolvent::schema
