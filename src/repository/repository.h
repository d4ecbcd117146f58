#pragma once

#include "core/app_state.h"
#include "core/error.h"
#include "metadata.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace zolvent::repo {

class RepositoryError : public core::Error {
public:
    using core::Error::Error;
};

// The message of an SQLite result code: the common failures in words that name the file and
// what to do; others keep SQLite's text after the file's name.
QString sqliteMessage(const QString& path, int code, const QString& text);

// A row of Progetti is the project record the whole program shares (CartellaSito is derived
// from DirDestinazioneAsp when a row is read).
using Progetto = core::MyStruct;

// A row of Tabelle.
struct Tabella {
    int ID = 0;
    int IdProgetto = 0;
    QString NomeTabella;
    bool Seleziona = false;
    bool Query = false;
    QString MyQuery;
    QString NomeQuery;
};

// A row of Campi.
struct Campo {
    int ID = 0;
    int IdTabella = 0;
    int IdProgetto = 0; // 0 when not filled
    QString Campo;
    QString Tipo;
    int Size = 0;
    bool Index = false;
    bool Seleziona = false;
    QString TabQuery_As;
    QString TabellaQuery;
};

// A row of menu.
struct MenuRow {
    int IdProgetto = 0;
    QString NomeAsp;
    QString Directory;
};

// The program's own database, Database/Zolvent.MDB (SQLite). One connection, opened at
// start-up and kept. Every statement is a function here, with bound values; text
// comparisons ignore case. Failures raise RepositoryError with SQLite's description.
class Repository {
public:
    Repository();
    ~Repository();
    Repository(const Repository&) = delete;
    Repository& operator=(const Repository&) = delete;

    // Creates a new, empty repository file; refuses to replace an existing file.
    static void create(const QString& path);

    // The version of the repository's tables that this program writes. A repository of an
    // earlier version is upgraded when opened, after a copy of the file is put in the Backup
    // folder beside it; a later version is refused.
    static constexpr int kVersione = 2;

    // Opens an existing repository; raises when it is missing, not a database, lacks the
    // program's tables or is of a version later than kVersione. An earlier version is upgraded.
    void open(const QString& path);
    // The version of the open repository.
    int version();
    void close();
    bool isOpen() const;
    const QString& path() const { return path_; }
    QSqlDatabase& database() { return db_; }

    // Runs a statement with positional bound values; raises on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {});

    // --- Progetti
    std::vector<Progetto> progetti(); // ordered by ID
    std::optional<Progetto> progetto(int id);
    int addProgetto(const Progetto& p); // returns the new ID
    void updateProgetto(const Progetto& p);
    void deleteProgetto(int id); // with its tables, fields, menu rows

    // --- Tabelle
    bool hasTabelle(int idProgetto);
    std::vector<Tabella> tabelle(int idProgetto); // ordered by ID
    std::optional<Tabella> tabella(int id);
    // Names of the selected tables and queries of a project, in name order.
    QStringList tabelleSelezionate(int idProgetto);
    void setSelezionaTutte(int idProgetto, bool value);
    void setSeleziona(int idTabella, bool value);
    // Ticks the named rows of a project (case-insensitive names); returns how many matched.
    int setSelezionaPerNome(int idProgetto, const QString& nome, bool value);
    void setMyQuery(int idTabella, const QString& sql);
    void deleteTabelle(int idProgetto);
    int addTabella(const Tabella& t);                 // returns the new ID
    void setQuery(int idTabella, const QString& sql); // Query = True, MyQuery = sql

    // --- Campi
    std::vector<Campo> campi(int idTabella); // ordered by ID
    int addCampo(const Campo& c);
    void updateCampo(const Campo& c);

    // --- menu
    void addMenu(const MenuRow& m);
    std::vector<MenuRow> menu(int idProgetto);

    // --- Database rebuild
    // Selected rows of a project that are tables (query = false) or saved queries (query =
    // true), in name order.
    std::vector<Tabella> tabelleDaRicreare(int idProgetto, bool query);

private:
    void upgrade();

    QString connectionName_;
    QString path_;
    QSqlDatabase db_;
};

// Commits on commit(), rolls back when destroyed without it.
class Transaction {
public:
    explicit Transaction(Repository& repo);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Repository& repo_;
    bool done_ = false;
};

// --- Statements of the windows (project window and main window "Generatore")

// How many Tabelle rows a project has (tables and queries).
int contaTabelle(Repository& repo, int idProgetto);
// One page of a project's Tabelle rows in ID order: `limit` rows from position `offset`.
std::vector<Tabella> tabellePagina(Repository& repo, int idProgetto, int offset, int limit);

// --- Reads of the multi-page site generator (zolvent_site)

// A published query: its name and stored SQL text.
struct QueryPubblicata {
    QString NomeTabella;
    QString MyQuery;
};

// Names of the selected tables and queries of a project, in the order they were recorded.
QStringList tabelleSelezionateInOrdine(Repository& repo, int idProgetto);
// Names of every table and query of a project, in name order.
QStringList nomiTabelle(Repository& repo, int idProgetto);
// The fields of every table and query of a project with their table's name, table by table
// in the order the tables and then their fields were recorded (Seleziona and TabellaQuery
// are not read).
std::vector<std::pair<QString, Campo>> campiDelProgetto(Repository& repo, int idProgetto);
// The selected rows of a project with a non-empty stored query, in name order.
std::vector<QueryPubblicata> queryPubblicate(Repository& repo, int idProgetto);

// --- Source database analysis

// Flags a field of a project's table as a primary-key field (campi.Index = True): the rows of
// the project `idProgetto` whose table is `nomeTabella` and whose field is `campo` (names
// compared without regard to case). Returns how many rows changed; other projects are untouched.
int marcaChiavePrimaria(Repository& repo, int idProgetto, const QString& nomeTabella,
                        const QString& campo);

// --- The database's own properties of a project (metadata.h)

// The properties of the project's tables and fields (tables in the order they were written,
// fields in column order), its relationships and the parts of its database the reading left
// out; empty when none are recorded.
ProjectMeta readMetadata(Repository& repo, int idProgetto);

// --- Structure import: the statements of the structure archive and its processing.

// Writes the rows of a catalogue with statements prepared once, straight on the repository's
// SQLite connection (and inside its open transaction): the structure import adds thousands
// of rows in one run, and binding through Qt's generic layer costs more than SQLite itself.
// Values are bound as the Qt driver binds them (a null string as NULL, booleans as integers),
// so the rows are the same as those of Repository::addTabella/addCampo. Field rows are
// written in batches: flush() before reading them back or committing (marcaChiave flushes
// by itself).
class CatalogoWriter {
public:
    explicit CatalogoWriter(Repository& repo);
    ~CatalogoWriter();
    CatalogoWriter(const CatalogoWriter&) = delete;
    CatalogoWriter& operator=(const CatalogoWriter&) = delete;

    int addTabella(const Tabella& t); // returns the new ID
    void addCampo(const Campo& c);
    void flush();
    // Marks a field of a table as part of its primary key; returns how many rows matched.
    int marcaChiave(int idTabella, const QString& campo);
    // Replaces what is recorded of the project's own properties, relationships and unread
    // parts with `meta`.
    void setMetadata(int idProgetto, const ProjectMeta& meta);

private:
    struct Statement;
    void write(Statement& s);

    Repository& repo_;
    std::unique_ptr<Statement> tabella_;
    std::unique_ptr<Statement> campi_; // a whole batch
    std::unique_ptr<Statement> chiave_;
    std::vector<Campo> pending_;
};

} // namespace zolvent::repo
