#include "processing.h"

#include "select_list.h"
#include "structure_log.h"

#include "core/error.h"
#include "core/procedure.h"
#include "core/text_file.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QFileInfo>
#include <QHash>

#include <optional>
#include <vector>

namespace zolvent::schema {

using core::Icon;

namespace {

const QString kEtichetta = QStringLiteral("Procedura MnuElabora - ");
const QString kFine = QStringLiteral("**fine**");
const QString kTestataQuery = QStringLiteral("** QUERY:");
const QString kBloccoQuery = QStringLiteral("QUERY|");

bool vuota(const QString& line) {
    return line.trimmed().isEmpty();
}

struct CampoLetto {
    QString campo;
    QString tipo;
    int size = 0;
};

struct TabellaLetta {
    int id = 0;
    QString nome;
    std::vector<CampoLetto> campi;
    QHash<QString, qsizetype> perCampo; // lower-case name -> index in campi

    const CampoLetto* campo(const QString& nome) const {
        const auto it = perCampo.constFind(nome.toLower());
        return it == perCampo.constEnd() ? nullptr : &campi[*it];
    }
};

// A column line of a per-query block: source table, column name, type word and size.
struct ColonnaBlocco {
    QString tabella;
    QString colonna;
    QString tipo;
    int size = 0;
};

struct QueryLetta {
    int id = 0;
    QString nome;
    QString testo;
};

// The catalogue being rebuilt, with the lookups the archive's lines need.
class Catalogo {
public:
    TabellaLetta* tabella(const QString& nome) {
        const qsizetype i = indice(nome);
        return i < 0 ? nullptr : &tabelle_[static_cast<std::size_t>(i)];
    }
    void aggiungi(int id, const QString& nome) {
        perNome_.insert(nome.toLower(), tabelle_.size());
        ultimoNome_ = QString();
        tabelle_.push_back({id, nome, {}, {}});
        if (nome.contains(u'|'))
            conBarra_ << nome;
    }
    // Splits "<table>|<rest>" at the end of a known table name (names may hold "|");
    // a line of no known table is split at its first "|".
    std::pair<QString, QString> separa(const QString& line) const {
        const qsizetype bar = line.indexOf(u'|');
        if (bar < 0)
            return {line, QString()};
        const QString primo = line.left(bar);
        if (indice(primo) < 0) {
            for (const QString& nome : conBarra_) {
                if (line.startsWith(nome + u'|', Qt::CaseInsensitive))
                    return {line.left(nome.size()), line.mid(nome.size() + 1)};
            }
        }
        return {primo, line.mid(bar + 1)};
    }

private:
    // The position of a table by name, any case; -1 when unknown. The lines of one table
    // follow each other: the last name found is answered without a lookup.
    qsizetype indice(const QString& nome) const {
        if (!ultimoNome_.isNull() && nome == ultimoNome_)
            return ultimo_;
        const auto it = perNome_.constFind(nome.toLower());
        if (it == perNome_.constEnd())
            return -1;
        ultimoNome_ = nome;
        ultimo_ = *it;
        return ultimo_;
    }

    std::vector<TabellaLetta> tabelle_;
    QHash<QString, qsizetype> perNome_;
    QStringList conBarra_;
    mutable QString ultimoNome_;
    mutable qsizetype ultimo_ = -1;
};

// The fields of a primary-key line ("IdFattura+Riga"): split at the "+" signs, except
// where a field of the table has a "+" in its name.
QStringList campiChiave(const QString& chiave, const TabellaLetta* t) {
    const QStringList parti = chiave.split(u'+');
    if (!t)
        return parti;
    if (t->campo(chiave))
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
            if (!best[j] && t->campo(nome))
                best[j] = *best[i] + QStringList{nome};
        }
    }
    return best[n] ? *best[n] : parti;
}

class ArchivioIncompleto : public core::Error {
public:
    explicit ArchivioIncompleto(const QString& what)
        : core::Error(QStringLiteral("l'archivio è incompleto o non valido: %1").arg(what)) {}
};

// Ticks again, after the catalogue was rebuilt, the tables and queries of `spuntate` that are
// still there; returns the names no longer in the catalogue.
QStringList riseleziona(repo::Repository& repo, int id, const QStringList& spuntate) {
    QStringList perse;
    repo::Transaction tx(repo);
    for (const QString& nome : spuntate) {
        if (repo.setSelezionaPerNome(id, nome, true) == 0)
            perse << nome;
    }
    tx.commit();
    return perse;
}

} // namespace

ElaboraLog::ElaboraLog(core::Application& app, repo::Repository& repo, core::Ui& ui,
                       ElaboraHooks hooks)
    : app_(app), repo_(repo), ui_(ui), hooks_(std::move(hooks)) {}

void ElaboraLog::AvanzaBarra() {
    barra_ = barra_ + 1 <= kMassimoBarra ? barra_ + 1 : 0;
    ui_.progress(barra_, kMassimoBarra);
}

void ElaboraLog::titolo(const QString& text) {
    if (hooks_.titolo)
        hooks_.titolo(text);
}

bool ElaboraLog::MnuElabora_Click() {
    const int id = app_.state.myStruct.ID;
    const QString archivio = percorsoArchivio(app_.folder, id);
    if (!QFileInfo(archivio).isFile()) {
        if (!ui_.ask(QStringLiteral("Attenzione il file ") + archivio +
                         QStringLiteral(" non esiste, lo vuoi ricreare?"),
                     Icon::None, QStringLiteral("Tabella Database"), true))
            return false;
        if (hooks_.creaLog)
            hooks_.creaLog();
        // A cancelled or failed writing has been reported already: nothing to process.
        if (!QFileInfo(percorsoArchivio(app_.folder, id)).isFile())
            return false;
    }
    if (!ui_.ask(
            QStringLiteral(
                "La funzione riscrive il database con la nuova struttura - Sei sicuro di voler "
                "effettuare questa modifica?"),
            Icon::Information, QStringLiteral("Cancellazione dati da tabelle Campi e Tabella"),
            false))
        return false;

    core::Procedure proc(ui_, kEtichetta);
    QStringList righe;
    if (!proc.step([&] { righe = core::readTextLines(percorsoArchivio(app_.folder, id)); }))
        return false;

    // The ticks ("Stampa") of the tables and queries still there outlive the rebuild.
    QStringList spuntate;
    QStringList perse;
    if (!proc.step([&] { spuntate = repo_.tabelleSelezionate(id); }))
        return false;

    barra_ = 0;
    ui_.progress(barra_, kMassimoBarra);
    titolo(QStringLiteral("**'cancellazione Tabelle **"));
    bool fatto = false;
    {
        core::BusyGuard busy(ui_);
        titolo(QStringLiteral("Delete * from Tabelle"));
        fatto = proc.step([&] { ricostruisci(righe); });
        if (fatto)
            proc.step([&] { perse = riseleziona(repo_, id, spuntate); });
        if (fatto) {
            // The rows just deleted leave room in the file: compact it, unless another
            // running program uses the repository.
            titolo(QStringLiteral("Compattazione Database"));
            if (!util::RepositoryLock::heldByOtherProcess(util::lockFilePath(app_.folder)))
                util::ResetContatore(app_, repo_, ui_, false);
        }
    }
    ui_.progress(0, 0);
    if (!fatto)
        return false;
    if (fine_) {
        ui_.message(QStringLiteral("Lavoro Terminato - \r\nTabelle ricostruite con successo"),
                    Icon::Information, QStringLiteral("OK"));
        if (hooks_.ricarica)
            hooks_.ricarica();
    }
    if (!perse.isEmpty())
        ui_.message(QStringLiteral("Selezione mantenuta per %1 tabelle e query; tolte dalla "
                                   "selezione perché non più nel database: %2")
                        .arg(spuntate.size() - perse.size())
                        .arg(perse.join(QStringLiteral(", "))),
                    Icon::Exclamation, QStringLiteral("Selezione"));
    return true;
}

void ElaboraLog::ricostruisci(const QStringList& righe) {
    const int id = app_.state.myStruct.ID;
    core::Procedure proc(ui_, kEtichetta);
    repo::Transaction tx(repo_);
    repo_.deleteTabelle(id);
    repo::CatalogoWriter writer(repo_);
    Catalogo cat;
    const qsizetype n = righe.size();
    qsizetype i = 0;
    fine_ = true;

    // Tables: the "'tabella *<name>" lines up to the first empty line.
    QString precedente;
    int contatore = 0;
    while (i < n) {
        ui_.processEvents();
        if (hooks_.titolo)
            titolo(QStringLiteral("** Inserimento ") + precedente);
        const QString line = righe[i++];
        precedente = line;
        AvanzaBarra();
        if (vuota(line))
            break;
        const qsizetype marca = line.indexOf(QStringLiteral("'tabella *"));
        if (marca >= 0) {
            const QString nome = line.mid(line.indexOf(u'*', marca) + 1);
            if (nome != u"CONFIGCAMPI" && !cat.tabella(nome)) {
                repo::Tabella row;
                row.IdProgetto = id;
                row.NomeTabella = nome;
                cat.aggiungi(writer.addTabella(row), nome);
            }
        }
        ui_.processEvents();
        ++contatore;
        if (hooks_.titolo)
            titolo(QStringLiteral("Genera Record n. ") + QString::number(contatore) +
                   QStringLiteral(" su tabella NomeTabella"));
    }

    // Fields: from the line after "** CAMPI" to "** Campi PrimaryKey".
    i = righe.indexOf(QStringLiteral("** CAMPI"));
    if (i < 0)
        throw ArchivioIncompleto(QStringLiteral("manca la riga \"** CAMPI\""));
    ++i;
    bool chiavi = false;
    contatore = 0;
    while (i < n) {
        ui_.processEvents();
        AvanzaBarra();
        const QString line = righe[i++];
        if (line == kFine) {
            // An archive without keys and queries: what was read is the catalogue.
            writer.flush();
            tx.commit();
            fine_ = false;
            return;
        }
        if (vuota(line))
            continue;
        if (hooks_.titolo)
            titolo(QStringLiteral("** Inserimento CAMPI ") + line);
        ui_.processEvents();
        AvanzaBarra();
        const qsizetype bar = line.indexOf(u'|');
        if (QStringView(line).first(bar < 0 ? line.size() : bar) == u"** Campi PrimaryKey") {
            chiavi = true;
            break;
        }
        const auto [nomeTabella, resto] = cat.separa(line);
        if (nomeTabella == u"CONFIGCAMPI")
            continue;
        // A line that names no table of the archive, or is not a field line, is reported
        // and skipped; a failure of the repository ends the run.
        TabellaLetta* t = cat.tabella(nomeTabella);
        std::optional<CampoLetto> c;
        proc.step([&] {
            if (!t)
                throw core::Error(
                    QStringLiteral("la tabella %1 del campo \"%2\" non è nell'elenco delle tabelle")
                        .arg(nomeTabella, line));
            // "<field>|<type>|<size>": the field name may itself hold "|".
            const qsizetype barSize = resto.lastIndexOf(u'|');
            const qsizetype barTipo = barSize > 0 ? resto.lastIndexOf(u'|', barSize - 1) : -1;
            bool ok = false;
            const int size = barSize >= 0 ? resto.mid(barSize + 1).trimmed().toInt(&ok) : 0;
            if (barTipo < 0 || !ok)
                throw core::Error(QStringLiteral("riga di campo non valida \"%1\"").arg(line));
            c = CampoLetto{resto.left(barTipo), resto.mid(barTipo + 1, barSize - barTipo - 1),
                           size};
        });
        if (c) {
            repo::Campo row;
            row.IdTabella = t->id;
            row.IdProgetto = id;
            row.Campo = c->campo;
            row.Tipo = c->tipo;
            row.Size = c->size;
            writer.addCampo(row);
            t->perCampo.insert(c->campo.toLower(), t->campi.size());
            t->campi.push_back(*c);
        }
        ui_.processEvents();
        AvanzaBarra();
        ++contatore;
        if (hooks_.titolo)
            titolo(QStringLiteral("Genera Record n. ") + QString::number(contatore) +
                   QStringLiteral(" su tabella campi"));
    }
    if (!chiavi)
        throw ArchivioIncompleto(QStringLiteral("manca la riga \"** Campi PrimaryKey\""));

    // Primary keys: "<table>|<field>+<field>..." up to the first query or the end.
    QString inMano;
    bool finito = false;
    while (i < n) {
        const QString line = righe[i++];
        if (hooks_.titolo)
            titolo(QStringLiteral("** Inserimento Campo Primary Key: ") + line);
        ui_.processEvents();
        AvanzaBarra();
        if (line.startsWith(kTestataQuery)) {
            inMano = line;
            break;
        }
        if (line == kFine) {
            finito = true;
            break;
        }
        if (vuota(line))
            continue;
        const auto [nomeTabella, chiave] = cat.separa(line);
        if (const TabellaLetta* t = cat.tabella(nomeTabella)) {
            for (const QString& campo : campiChiave(chiave, t))
                writer.marcaChiave(t->id, campo);
        }
    }

    // Saved queries: "** QUERY: <name>", its text up to an empty line; then, in archives
    // that carry them, the per-query column blocks "QUERY|<name>".
    std::vector<QueryLetta> queries;
    QHash<QString, std::vector<ColonnaBlocco>> blocchi;
    if (!inMano.isEmpty()) {
        bool primo = true;
        while (!finito && (primo || i < n)) {
            ui_.processEvents();
            AvanzaBarra();
            const QString line = primo ? inMano : righe[i++];
            primo = false;
            if (line.startsWith(kTestataQuery)) {
                QueryLetta q;
                q.nome = line.mid(9).trimmed();
                repo::Tabella row;
                row.IdProgetto = id;
                row.NomeTabella = q.nome;
                q.id = writer.addTabella(row);
                while (i < n) {
                    const QString sql = righe[i++];
                    if (vuota(sql))
                        break;
                    if (sql == kFine) {
                        finito = true;
                        break;
                    }
                    q.testo += u' ' + sql;
                }
                repo_.setQuery(q.id, q.testo);
                queries.push_back(q);
                AvanzaBarra();
            } else if (line.startsWith(kBloccoQuery)) {
                const QString nome = line.mid(kBloccoQuery.size());
                std::vector<ColonnaBlocco>& blocco = blocchi[nome.toLower()];
                while (i < n) {
                    const QString col = righe[i];
                    if (vuota(col) || col == kFine || col.startsWith(kBloccoQuery) ||
                        col.startsWith(kTestataQuery))
                        break;
                    ++i;
                    if (!col.startsWith(nome + u'|'))
                        continue; // "Errore apertura query: ..." and the like
                    const QString resto = col.mid(nome.size() + 1);
                    const qsizetype barSize = resto.lastIndexOf(u'|');
                    const qsizetype barTipo =
                        barSize > 0 ? resto.lastIndexOf(u'|', barSize - 1) : -1;
                    if (barTipo < 0)
                        continue;
                    const auto [tabella, colonna] = cat.separa(resto.left(barTipo));
                    blocco.push_back({tabella, colonna,
                                      resto.mid(barTipo + 1, barSize - barTipo - 1),
                                      resto.mid(barSize + 1).trimmed().toInt()});
                }
            } else if (line == kFine) {
                finito = true;
            }
        }
    }
    if (!finito)
        throw ArchivioIncompleto(QStringLiteral("manca la riga \"**fine**\""));

    // Query columns: one row per column of each query's select list, with the type word and
    // size of the field it comes from, found through the table (or alias) that qualifies
    // it, else among the tables of the query's FROM clause, else in the query's column
    // block. A column whose field is not found keeps an empty type and size 1.
    for (const QueryLetta& q : queries) {
        if (q.testo.isEmpty())
            continue;
        const TabelleFrom from = tabelleFrom(q.testo);
        const auto blocco = blocchi.constFind(q.nome.toLower());
        for (const ColonnaSelect& c : colonneSelect(q.testo)) {
            ui_.processEvents();
            repo::Campo row;
            row.IdTabella = q.id;
            row.IdProgetto = id;
            row.Campo = c.campo;
            row.TabQuery_As = c.alias;
            row.Tipo = QStringLiteral("");
            row.Size = 1;
            const TabellaLetta* origine = nullptr;
            const CampoLetto* campo = nullptr;
            if (!c.prefisso.isEmpty()) {
                origine = cat.tabella(from.alias.value(c.prefisso, c.prefisso));
                campo = origine ? origine->campo(c.campo) : nullptr;
            } else {
                for (const QString& nome : from.tabelle) {
                    origine = cat.tabella(nome);
                    campo = origine ? origine->campo(c.campo) : nullptr;
                    if (campo)
                        break;
                }
            }
            if (campo) {
                row.Tipo = campo->tipo;
                row.Size = campo->size;
                row.TabellaQuery = origine->nome;
            } else if (blocco != blocchi.constEnd()) {
                const QString nome = c.alias.isEmpty() ? c.campo : c.alias;
                for (const ColonnaBlocco& b : *blocco) {
                    if (!b.tabella.isEmpty() && b.colonna.compare(nome, Qt::CaseInsensitive) == 0) {
                        row.Tipo = b.tipo;
                        row.Size = b.size;
                        row.TabellaQuery = b.tabella;
                        break;
                    }
                }
            }
            writer.addCampo(row);
            AvanzaBarra();
        }
    }
    writer.flush();
    tx.commit();
}

bool GeneraNuovoProgetto(core::Application& app, repo::Repository& repo, core::Ui& ui,
                         ElaboraHooks hooks) {
    StructureLog log(app, repo, ui);
    const QString database = app.state.myStruct.DirDBLocale;
    if (!hooks.creaLog)
        hooks.creaLog = [&log, database] { log.CreaLogStruttura(database, false); };
    log.CreaLogStruttura(database, false);
    return ElaboraLog(app, repo, ui, std::move(hooks)).MnuElabora_Click();
}

} // namespace zolvent::schema
