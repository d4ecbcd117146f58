/*
 * Keeps a SQLite repository of projects: it creates the file with the full schema, opens and
 * checks it, upgrades an older version behind a backup copy, and reads and writes projects, their
 * tables, fields, menu rows and imported table, field and relationship properties. Most reads and
 * writes go through Repository::exec, which prepares the SQL, binds values by position and turns
 * any failure into a RepositoryError whose text sqliteMessage builds from the SQLite result code.
 * Transaction makes a run of calls all-or-nothing; upgrade relies on it. CatalogoWriter borrows
 * the connection's raw sqlite3 handle for bulk import, reuses prepared statements and buffers
 * fields into multi-row inserts, so its flush must run before buffered fields are read or marked.
 * The free functions at the end are narrower queries over the same open connection.
 */
#include "repository.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

namespace zolvent::repo {

// Turns a SQLite result code into a message for the user. Both primary codes and extended ones are
// accepted. An empty path is shown as the default repository name.
QString sqliteMessage(const QString& path, int code, const QString& text) {
    // Every message names the repository file, so open() can tell whether a message already names
    // the path and leave it as it is.
    const QString file = path.isEmpty() ? QStringLiteral("Database/Zolvent.MDB") : path;
    // The file replaced under the connection (another program compacted it meanwhile).
    if (code == SQLITE_READONLY_DBMOVED)
        return QStringLiteral("il database dei progetti %1 è stato sostituito da un altro "
                              "programma (una compattazione): chiudere e riavviare")
            .arg(file);
    // The low byte of an extended code is its primary code. For example SQLITE_IOERR_READ is 10 |
    // (1 << 8) = 266, and 266 & 0xFF = 10, which is SQLITE_IOERR.
    switch (code & 0xFF) { // the primary result code of an extended one
    case SQLITE_READONLY:
    case SQLITE_PERM: {
        // "Read-only" also comes of a journal or lock another program holds at that moment:
        // only a file or folder that cannot be written is called read-only.
        const QByteArray name = QFile::encodeName(file);
        const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
        // access() returns 0 when writing is allowed. A non-zero result for the file or for its
        // folder counts as truly read-only. The folder matters too, because SQLite creates its
        // journal beside the file.
        if (::access(name.constData(), W_OK) != 0 || ::access(dir.constData(), W_OK) != 0)
            return QStringLiteral("il database dei progetti %1 è in sola lettura: renderlo "
                                  "scrivibile e riprovare")
                .arg(file);
        // File and folder are both writable, so the refusal comes from a lock or journal and is
        // reported as the file being in use.
        return QStringLiteral("il database dei progetti %1 è in uso da un altro programma: "
                              "chiuderlo e riprovare")
            .arg(file);
    }
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral(
                   "il database dei progetti %1 è danneggiato: ripristinarlo da Database/Backup")
            .arg(file);
    case SQLITE_FULL:
        return QStringLiteral(
                   "il disco del database dei progetti %1 è pieno: liberare spazio e riprovare")
            .arg(file);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("il database dei progetti %1 è in uso da un altro programma: "
                              "chiuderlo e riprovare")
            .arg(file);
    case SQLITE_IOERR:
        return QStringLiteral("errore di lettura o scrittura sul database dei progetti %1: "
                              "controllare il disco e "
                              "riprovare")
            .arg(file);
    case SQLITE_CANTOPEN:
        return QStringLiteral("il database dei progetti %1 non si può aprire: controllare la "
                              "cartella Database e i "
                              "suoi permessi")
            .arg(file);
    // Codes not listed keep the driver's own text after the file name.
    default:
        return QStringLiteral("database dei progetti %1: %2").arg(file, text);
    }
}

namespace {

// The message of a failed statement or connection.
QString sqlMessage(const QString& path, const QSqlError& e) {
    // The Qt SQLite driver reports the native code as a number in a string. When that string does
    // not parse, for example when it is empty, there is no code to map. The raw text is then used
    // with the path as given.
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? sqliteMessage(path, code, e.text())
              : QStringLiteral("database dei progetti %1: %2").arg(path, e.text());
}

// The tables of version 2: the properties Access keeps for a project's tables and fields, its
// relationships and the parts of its database the reading left out, and the project's choice
// to build its pages from them. Names are those the catalogue gives (Tabelle.NomeTabella,
// Campi.Campo); the rows go with the project.
constexpr const char* kUseMetadata =
    "ALTER TABLE Progetti ADD COLUMN UseMetadata BOOLEAN NOT NULL DEFAULT 1";
// These statements appear twice: in kSchema for a new file and in the version 2 upgrade step.
// Keeping them as named constants keeps the two in step. Each child row also carries IdProgetto,
// so a project's rows can be deleted in one statement per table.
constexpr const char* kTableProperties = R"(CREATE TABLE TableProperties (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdProgetto INTEGER NOT NULL REFERENCES Progetti(ID) ON DELETE CASCADE,
        TableName TEXT COLLATE NOCASE,
        Description TEXT,
        ValidationRule TEXT,
        ValidationText TEXT))";
constexpr const char* kFieldProperties = R"(CREATE TABLE FieldProperties (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdTable INTEGER NOT NULL REFERENCES TableProperties(ID) ON DELETE CASCADE,
        IdProgetto INTEGER NOT NULL REFERENCES Progetti(ID) ON DELETE CASCADE,
        FieldName TEXT COLLATE NOCASE,
        Caption TEXT,
        Description TEXT,
        Required BOOLEAN NOT NULL DEFAULT 0,
        AllowZeroLength BOOLEAN NOT NULL DEFAULT 0,
        DefaultValue TEXT,
        ValidationRule TEXT,
        ValidationText TEXT,
        Format TEXT,
        InputMask TEXT,
        DecimalPlaces INTEGER NOT NULL DEFAULT 255,
        DisplayControl INTEGER NOT NULL DEFAULT 0,
        RowSourceType TEXT,
        RowSource TEXT,
        BoundColumn INTEGER NOT NULL DEFAULT 0,
        ColumnCount INTEGER NOT NULL DEFAULT 0,
        ColumnWidths TEXT,
        LimitToList BOOLEAN NOT NULL DEFAULT 0))";
constexpr const char* kRelationships = R"(CREATE TABLE Relationships (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdProgetto INTEGER NOT NULL REFERENCES Progetti(ID) ON DELETE CASCADE,
        Name TEXT COLLATE NOCASE,
        Attributes INTEGER NOT NULL DEFAULT 0,
        TableName TEXT COLLATE NOCASE,
        ReferencedTable TEXT COLLATE NOCASE))";
constexpr const char* kRelationshipFields = R"(CREATE TABLE RelationshipFields (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdRelationship INTEGER NOT NULL REFERENCES Relationships(ID) ON DELETE CASCADE,
        IdProgetto INTEGER NOT NULL REFERENCES Progetti(ID) ON DELETE CASCADE,
        FieldName TEXT COLLATE NOCASE,
        ReferencedField TEXT COLLATE NOCASE))";
constexpr const char* kUnreadParts = R"(CREATE TABLE UnreadParts (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdProgetto INTEGER NOT NULL REFERENCES Progetti(ID) ON DELETE CASCADE,
        Description TEXT))";
// One index per foreign key column. The per-project deletes in setMetadata and the lookups in
// readMetadata filter on exactly these columns.
constexpr const char* kPropertyIndexes[] = {
    "CREATE INDEX TableProperties_IdProgetto ON TableProperties(IdProgetto)",
    "CREATE INDEX FieldProperties_IdTable ON FieldProperties(IdTable)",
    "CREATE INDEX FieldProperties_IdProgetto ON FieldProperties(IdProgetto)",
    "CREATE INDEX Relationships_IdProgetto ON Relationships(IdProgetto)",
    "CREATE INDEX RelationshipFields_IdRelationship ON RelationshipFields(IdRelationship)",
    "CREATE INDEX RelationshipFields_IdProgetto ON RelationshipFields(IdProgetto)",
    "CREATE INDEX UnreadParts_IdProgetto ON UnreadParts(IdProgetto)",
};

// The schema. Identifiers are never reused (AUTOINCREMENT); text compares without regard
// to case; a project's rows go with it, and a table's fields with the table.
const char* const kSchema[] = {
    R"(CREATE TABLE Progetti (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        Nomeprogetto TEXT COLLATE NOCASE,
        Database TEXT COLLATE NOCASE,
        DirDBLocale TEXT COLLATE NOCASE,
        ServerMaphPath TEXT COLLATE NOCASE,
        DirDestinazioneAsp TEXT COLLATE NOCASE,
        Autore TEXT COLLATE NOCASE,
        GridNRow INTEGER,
        GridLarg INTEGER,
        UseMetadata BOOLEAN NOT NULL DEFAULT 1))",
    R"(CREATE TABLE Tabelle (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdProgetto INTEGER REFERENCES Progetti(ID) ON DELETE CASCADE,
        NomeTabella TEXT COLLATE NOCASE,
        Seleziona BOOLEAN NOT NULL DEFAULT 0,
        Query BOOLEAN NOT NULL DEFAULT 0,
        MyQuery TEXT,
        NomeQuery TEXT COLLATE NOCASE))",
    R"(CREATE TABLE Campi (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdTabella INTEGER REFERENCES Tabelle(ID) ON DELETE CASCADE,
        IdProgetto INTEGER REFERENCES Progetti(ID) ON DELETE CASCADE,
        Campo TEXT COLLATE NOCASE,
        Tipo TEXT COLLATE NOCASE,
        Size INTEGER,
        "Index" BOOLEAN NOT NULL DEFAULT 0,
        Seleziona BOOLEAN NOT NULL DEFAULT 0,
        TabQuery_As TEXT COLLATE NOCASE,
        TabellaQuery TEXT COLLATE NOCASE))",
    R"(CREATE TABLE menu (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdProgetto INTEGER REFERENCES Progetti(ID) ON DELETE CASCADE,
        NomeAsp TEXT COLLATE NOCASE,
        Directory TEXT COLLATE NOCASE))",
    "CREATE INDEX Tabelle_IdProgetto ON Tabelle(IdProgetto)",
    "CREATE INDEX Campi_IdTabella ON Campi(IdTabella)",
    "CREATE INDEX Campi_IdProgetto ON Campi(IdProgetto)",
    "CREATE INDEX menu_IdProgetto ON menu(IdProgetto)",
    kTableProperties,
    kFieldProperties,
    kRelationships,
    kRelationshipFields,
    kUnreadParts,
    kPropertyIndexes[0],
    kPropertyIndexes[1],
    kPropertyIndexes[2],
    kPropertyIndexes[3],
    kPropertyIndexes[4],
    kPropertyIndexes[5],
    kPropertyIndexes[6],
};

// The tables open() insists on. It checks them case-insensitively against sqlite_master. The
// property tables are not checked, because upgrade() creates them on an older file.
const char* const kTables[] = {"Progetti", "Tabelle", "Campi", "menu"};

// The steps that bring a repository of an earlier version to the next one, in order: the
// statements of step n turn version n - 1 into version n. A new column or table is added here,
// as a new step, and in kSchema for new repositories; kSchema always makes the last version.
struct Upgrade {
    // The user_version this step leaves behind. upgrade() runs a step only when this is greater
    // than the file's current version.
    int version;
    std::vector<const char*> statements;
};
// For example, a file at user_version 0 runs step 1 (no statements) and then every statement of
// step 2. A file at 1 runs only step 2. upgrade() then records kVersione in one go, not per step.
const Upgrade kUpgrades[] = {
    // Repositories made before the version was recorded (user_version 0) already have the
    // tables of version 1: the step only records it.
    {1, {}},
    // The database's own properties of tables and fields, relationships, unread parts; the
    // project's choice to use them (on for every project that was there).
    {2,
     {kUseMetadata, kTableProperties, kFieldProperties, kRelationships, kRelationshipFields,
      kUnreadParts, kPropertyIndexes[0], kPropertyIndexes[1], kPropertyIndexes[2],
      kPropertyIndexes[3], kPropertyIndexes[4], kPropertyIndexes[5], kPropertyIndexes[6]}},
};

int userVersion(Repository& repo) {
    QSqlQuery q = repo.exec(QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

// A NULL column becomes a null QString rather than an empty one, so callers can tell a missing
// value from an empty text.
QString text(const QSqlQuery& q, const char* column) {
    const QVariant v = q.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

// The reverse of text(): a null QString is bound as a typed NULL, while an empty but non-null
// string is stored as ''. A value therefore survives a write and a read unchanged.
QVariant nullable(const QString& s) {
    return s.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// The values of a project's columns after ID, in the order the statements below name them.
QVariantList progettoValues(const Progetto& p) {
    // The order must match the column lists in addProgetto and updateProgetto. updateProgetto
    // appends ID as the tenth value, for its WHERE clause.
    return {nullable(p.Nomeprogetto),
            nullable(p.Database),
            nullable(p.DirDBLocale),
            nullable(p.ServerMaphPath),
            nullable(p.DirDestinazioneAsp),
            nullable(p.Autore),
            p.GridNRow,
            p.GridLarg,
            p.useMetadata};
}

// The values of a field's columns after ID and IdTabella, in the order the statements below
// name them.
QVariantList campoValues(const Campo& c) {
    // An IdProgetto of 0 or less is stored as NULL instead of 0, so it never points at a project
    // ID that cannot exist. CatalogoWriter::write applies the same rule.
    return {c.IdProgetto > 0 ? QVariant(c.IdProgetto) : QVariant(QMetaType(QMetaType::Int)),
            nullable(c.Campo),
            nullable(c.Tipo),
            c.Size,
            c.Index,
            c.Seleziona,
            nullable(c.TabQuery_As),
            nullable(c.TabellaQuery)};
}

Progetto readProgetto(const QSqlQuery& q) {
    Progetto p;
    p.ID = q.value(QStringLiteral("ID")).toInt();
    p.Nomeprogetto = text(q, "Nomeprogetto");
    p.Database = text(q, "Database");
    p.DirDBLocale = text(q, "DirDBLocale");
    p.ServerMaphPath = text(q, "ServerMaphPath");
    p.DirDestinazioneAsp = text(q, "DirDestinazioneAsp");
    // Derived from the destination folder each time a project is read; it is not a stored column.
    p.CartellaSito = core::CartellaSito(p.DirDestinazioneAsp);
    p.Autore = text(q, "Autore");
    // NULL integer columns read as 0, and NULL booleans as false.
    p.GridNRow = q.value(QStringLiteral("GridNRow")).toInt();
    p.GridLarg = q.value(QStringLiteral("GridLarg")).toInt();
    p.useMetadata = q.value(QStringLiteral("UseMetadata")).toBool();
    return p;
}

Tabella readTabella(const QSqlQuery& q) {
    Tabella t;
    t.ID = q.value(QStringLiteral("ID")).toInt();
    t.IdProgetto = q.value(QStringLiteral("IdProgetto")).toInt();
    t.NomeTabella = text(q, "NomeTabella");
    t.Seleziona = q.value(QStringLiteral("Seleziona")).toBool();
    t.Query = q.value(QStringLiteral("Query")).toBool();
    t.MyQuery = text(q, "MyQuery");
    t.NomeQuery = text(q, "NomeQuery");
    return t;
}

Campo readCampo(const QSqlQuery& q) {
    Campo c;
    c.ID = q.value(QStringLiteral("ID")).toInt();
    c.IdTabella = q.value(QStringLiteral("IdTabella")).toInt();
    c.IdProgetto = q.value(QStringLiteral("IdProgetto")).toInt();
    c.Campo = text(q, "Campo");
    c.Tipo = text(q, "Tipo");
    c.Size = q.value(QStringLiteral("Size")).toInt();
    // The column name is a keyword, so the SQL elsewhere quotes it. Reading it by name needs no
    // quoting.
    c.Index = q.value(QStringLiteral("Index")).toBool();
    c.Seleziona = q.value(QStringLiteral("Seleziona")).toBool();
    c.TabQuery_As = text(q, "TabQuery_As");
    c.TabellaQuery = text(q, "TabellaQuery");
    return c;
}

} // namespace

// Each instance gets its own connection name, so several repositories can be open at once without
// sharing Qt's named connection.
Repository::Repository()
    : connectionName_(QStringLiteral("zolvent-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

// The connection name is removed again here in case close() had nothing to remove, leaving no
// registration behind.
Repository::~Repository() {
    close();
    QSqlDatabase::removeDatabase(connectionName_);
}

// Builds a new repository file at the latest version. It refuses to touch an existing file, and
// deletes its own partial file on any failure.
void Repository::create(const QString& path) {
    if (QFileInfo::exists(path))
        throw RepositoryError(
            QStringLiteral("Il database %1 esiste già: non viene sostituito").arg(path));
    // A throwaway connection name keeps this object's own connection untouched, so create() can
    // run whether or not the object has a database open.
    const QString name =
        QStringLiteral("zolvent-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    QString why;
    {
        // The inner block ends the lives of db and q before removeDatabase below. Qt expects no
        // QSqlDatabase or QSqlQuery to still use a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            ok = false;
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = db.transaction();
            for (const char* stmt : kSchema) {
                // After the first failure, ok stays false and the remaining statements are
                // skipped. why therefore keeps the first error, not a later one.
                if (ok && !q.exec(QString::fromLatin1(stmt))) {
                    ok = false;
                    why = q.lastError().text();
                }
            }
            // Stamps the file with kVersione so that a later open() finds nothing to upgrade.
            if (ok && !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersione))) {
                ok = false;
                why = q.lastError().text();
            }
            if (ok)
                ok = db.commit();
            // Covers a failed transaction() or commit(), which leave no query error of their own.
            if (!ok && why.isEmpty())
                why = db.lastError().text();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        // The file did not exist when create() started, so what is removed is the partial file
        // this call made.
        QFile::remove(path);
        throw RepositoryError(
            QStringLiteral("Impossibile creare il database %1: %2").arg(path, why));
    }
}

// Connects to an existing repository and makes it ready: foreign keys on, required tables present,
// schema brought up to kVersione. On any failure the connection is closed again before the error
// is thrown.
void Repository::open(const QString& path) {
    close();
    // Set before the checks so that exec(), upgrade() and their messages name the right file even
    // if the open fails.
    path_ = path;
    // Checked first because SQLite would otherwise create an empty database at a missing path.
    if (!QFileInfo(path).isFile())
        throw RepositoryError(QStringLiteral("Il database %1 non esiste").arg(path));
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(path);
    // Waits up to 5000 ms for another program's lock before reporting SQLITE_BUSY.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db_.open())
        throw RepositoryError(sqlMessage(path, db_.lastError()));
    try {
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        QSqlQuery q = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        QStringList present;
        while (q.next())
            present << q.value(0).toString();
        for (const char* table : kTables) {
            if (!present.contains(QString::fromLatin1(table), Qt::CaseInsensitive))
                throw RepositoryError(QStringLiteral("Il database %1 non contiene la tabella %2")
                                          .arg(path, QString::fromLatin1(table)));
        }
        upgrade();
    } catch (const RepositoryError& e) {
        close();
        // Errors that already name the path pass through unchanged: those built by sqlMessage, the
        // missing-table error and the upgrade errors. Only a message without it, such as a failure
        // of exec() before the connection opened, gets the database prefix.
        throw RepositoryError(
            e.message().contains(path)
                ? e.message()
                : QStringLiteral("Database %1 non valido: %2").arg(path, e.message()));
    }
}

// Read fresh from the file each time; no copy is kept.
int Repository::version() {
    return userVersion(*this);
}

// Brings an older file up to kVersione. It refuses a newer one and writes a backup copy before
// changing anything.
void Repository::upgrade() {
    const int from = userVersion(*this);
    // A newer file may hold tables or columns this code would not keep, so it is not opened at
    // all.
    if (from > kVersione)
        throw RepositoryError(
            QStringLiteral("Il database %1 è della versione %2, più recente di quelle che questo "
                           "programma conosce (fino alla %3): usare la versione di Zolvent che "
                           "lo ha aggiornato")
                .arg(path_)
                .arg(from)
                .arg(kVersione));
    if (from == kVersione)
        return;
    // A copy of the file as it was comes first: an upgrade that goes wrong loses nothing.
    const QFileInfo file(path_);
    // The backup goes into a Backup folder beside the file. For example, Zolvent.MDB at version 1
    // is copied to Backup/Zolvent-versione1-<yyyyMMddhhmmss>.MDB.
    const QString backupDir = file.dir().filePath(QStringLiteral("Backup"));
    const QString backup = QDir(backupDir).filePath(
        QStringLiteral("%1-versione%2-%3.%4")
            .arg(file.completeBaseName())
            .arg(from)
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")))
            .arg(file.suffix()));
    // An existing backup with the same name is never overwritten. That case, like a folder that
    // cannot be made or a failed copy, stops the upgrade before any change.
    if (!QDir().mkpath(backupDir) || QFileInfo::exists(backup) || !QFile::copy(path_, backup))
        throw RepositoryError(
            QStringLiteral("Il database %1 va aggiornato dalla versione %2 alla %3, ma la copia "
                           "di sicurezza %4 non si può scrivere: controllare la cartella e "
                           "riprovare")
                .arg(path_)
                .arg(from)
                .arg(kVersione)
                .arg(backup));
    // Any statement that throws unwinds through tx, whose destructor rolls back. The file is then
    // left at its old version as well as backed up.
    Transaction tx(*this);
    for (const Upgrade& step : kUpgrades) {
        if (step.version <= from)
            continue;
        for (const char* statement : step.statements)
            exec(QString::fromLatin1(statement));
    }
    // Written inside the same transaction, so the recorded version commits together with the steps
    // that justify it.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersione));
    tx.commit();
}

// Safe to call repeatedly, and on an object that never opened anything.
void Repository::close() {
    if (db_.isValid()) {
        if (db_.isOpen())
            db_.close();
        // The handle is dropped before removeDatabase, so Qt does not see the connection as still
        // in use.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_); // a later open() adds it again
    }
}

bool Repository::isOpen() const {
    return db_.isValid() && db_.isOpen();
}

// Runs one statement with values bound by position, in the order of the ? marks. It throws
// RepositoryError if the connection is closed, or if the SQL fails to prepare or run. The returned
// query sits before its first row.
QSqlQuery Repository::exec(const QString& sql, const QVariantList& values) {
    if (!isOpen())
        throw RepositoryError(QStringLiteral("Database non aperto"));
    QSqlQuery q(db_);
    // Results are only walked once, front to back, so Qt need not cache rows already passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw RepositoryError(sqlMessage(path_, q.lastError()));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw RepositoryError(sqlMessage(path_, q.lastError()));
    return q;
}

// --- Progetti

std::vector<Progetto> Repository::progetti() {
    // Every read of a project ends in readProgetto, so CartellaSito is always filled in.
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM Progetti ORDER BY ID"));
    std::vector<Progetto> out;
    while (q.next())
        out.push_back(readProgetto(q));
    return out;
}

// An unknown ID yields nullopt, not an error.
std::optional<Progetto> Repository::progetto(int id) {
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM Progetti WHERE ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readProgetto(q);
}

int Repository::addProgetto(const Progetto& p) {
    QSqlQuery q =
        exec(QStringLiteral("INSERT INTO Progetti (Nomeprogetto, Database, DirDBLocale, "
                            "ServerMaphPath, DirDestinazioneAsp, Autore, GridNRow, GridLarg, "
                            "UseMetadata) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             progettoValues(p));
    // The new ID comes from AUTOINCREMENT, so it is never one a deleted project had.
    return q.lastInsertId().toInt();
}

void Repository::updateProgetto(const Progetto& p) {
    QSqlQuery q =
        exec(QStringLiteral("UPDATE Progetti SET Nomeprogetto = ?, Database = ?, DirDBLocale = ?, "
                            "ServerMaphPath = ?, DirDestinazioneAsp = ?, Autore = ?, "
                            "GridNRow = ?, GridLarg = ?, UseMetadata = ? WHERE ID = ?"),
             progettoValues(p) << p.ID);
    // No affected row means no project with this ID. A write that leaves the values as they were
    // still counts as affected.
    if (q.numRowsAffected() == 0)
        throw RepositoryError(QStringLiteral("Progetto %1 non trovato").arg(p.ID));
}

void Repository::deleteProgetto(int id) {
    // With foreign keys on, the cascade also removes the project's tables, fields, menu rows and
    // property rows.
    QSqlQuery q = exec(QStringLiteral("DELETE FROM Progetti WHERE ID = ?"), {id});
    if (q.numRowsAffected() == 0)
        throw RepositoryError(QStringLiteral("Progetto %1 non trovato").arg(id));
}

// --- Tabelle

bool Repository::hasTabelle(int idProgetto) {
    // LIMIT 1 stops at the first match instead of counting every table.
    QSqlQuery q =
        exec(QStringLiteral("SELECT 1 FROM Tabelle WHERE IdProgetto = ? LIMIT 1"), {idProgetto});
    return q.next();
}

std::vector<Tabella> Repository::tabelle(int idProgetto) {
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM Tabelle WHERE IdProgetto = ? ORDER BY ID"),
                       {idProgetto});
    std::vector<Tabella> out;
    while (q.next())
        out.push_back(readTabella(q));
    return out;
}

std::optional<Tabella> Repository::tabella(int id) {
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM Tabelle WHERE ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readTabella(q);
}

QStringList Repository::tabelleSelezionate(int idProgetto) {
    // NomeTabella is declared COLLATE NOCASE, so names sort without regard to case.
    QSqlQuery q = exec(
        QStringLiteral("SELECT NomeTabella FROM Tabelle WHERE Seleziona <> 0 AND IdProgetto = ? "
                       "ORDER BY NomeTabella"),
        {idProgetto});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void Repository::setSelezionaTutte(int idProgetto, bool value) {
    exec(QStringLiteral("UPDATE Tabelle SET Seleziona = ? WHERE IdProgetto = ?"),
         {value, idProgetto});
}

void Repository::setSeleziona(int idTabella, bool value) {
    exec(QStringLiteral("UPDATE Tabelle SET Seleziona = ? WHERE ID = ?"), {value, idTabella});
}

// The name matches without regard to case, through the column's collation. The count tells the
// caller whether any table had that name; it is 0 when none did, and more when names repeat.
int Repository::setSelezionaPerNome(int idProgetto, const QString& nome, bool value) {
    QSqlQuery q = exec(
        QStringLiteral("UPDATE Tabelle SET Seleziona = ? WHERE IdProgetto = ? AND NomeTabella = ?"),
        {value, idProgetto, nome});
    return q.numRowsAffected();
}

void Repository::setMyQuery(int idTabella, const QString& sql) {
    // A null string clears the stored query to NULL, whereas an empty one stores ''.
    exec(QStringLiteral("UPDATE Tabelle SET MyQuery = ? WHERE ID = ?"), {nullable(sql), idTabella});
}

void Repository::deleteTabelle(int idProgetto) {
    // The fields go first in one statement: left to the cascade, each table's delete would
    // look its fields up and delete them one table at a time. A savepoint keeps the two
    // statements all-or-nothing, inside a caller's transaction or not.
    exec(QStringLiteral("SAVEPOINT deleteTabelle"));
    try {
        exec(QStringLiteral("DELETE FROM Campi WHERE IdTabella IN (SELECT ID FROM Tabelle WHERE "
                            "IdProgetto = ?)"),
             {idProgetto});
        exec(QStringLiteral("DELETE FROM Tabelle WHERE IdProgetto = ?"), {idProgetto});
    } catch (...) {
        // Plain QSqlQuery here, not exec(), so a failure of the cleanup cannot throw over the
        // original error. RELEASE is still needed after ROLLBACK TO, because ROLLBACK TO keeps the
        // savepoint open.
        QSqlQuery(db_).exec(QStringLiteral("ROLLBACK TO deleteTabelle"));
        QSqlQuery(db_).exec(QStringLiteral("RELEASE deleteTabelle"));
        throw;
    }
    // Outside a caller's transaction the savepoint began one of its own, and RELEASE commits it.
    // Inside one, it merges the deletes into the caller's transaction.
    exec(QStringLiteral("RELEASE deleteTabelle"));
}

int Repository::addTabella(const Tabella& t) {
    QSqlQuery q = exec(
        QStringLiteral("INSERT INTO Tabelle (IdProgetto, NomeTabella, Seleziona, Query, MyQuery, "
                       "NomeQuery) VALUES (?, ?, ?, ?, ?, ?)"),
        {t.IdProgetto, nullable(t.NomeTabella), t.Seleziona, t.Query, nullable(t.MyQuery),
         nullable(t.NomeQuery)});
    return q.lastInsertId().toInt();
}

void Repository::setQuery(int idTabella, const QString& sql) {
    // Marks the table as a query and stores its SQL in one statement, so the flag and the text
    // never disagree.
    exec(QStringLiteral("UPDATE Tabelle SET Query = 1, MyQuery = ? WHERE ID = ?"),
         {nullable(sql), idTabella});
}

// --- Campi

std::vector<Campo> Repository::campi(int idTabella) {
    QSqlQuery q =
        exec(QStringLiteral("SELECT * FROM Campi WHERE IdTabella = ? ORDER BY ID"), {idTabella});
    std::vector<Campo> out;
    while (q.next())
        out.push_back(readCampo(q));
    return out;
}

int Repository::addCampo(const Campo& c) {
    // IdTabella goes first, ahead of the shared values of campoValues, matching the column list.
    QSqlQuery q = exec(
        QStringLiteral("INSERT INTO Campi (IdTabella, IdProgetto, Campo, Tipo, Size, \"Index\", "
                       "Seleziona, TabQuery_As, TabellaQuery) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        QVariantList{c.IdTabella} + campoValues(c));
    return q.lastInsertId().toInt();
}

void Repository::updateCampo(const Campo& c) {
    // IdTabella is not in the SET list: a field never moves to another table through this call.
    // The ID is appended as the ninth value, for the WHERE clause.
    exec(QStringLiteral(
             "UPDATE Campi SET IdProgetto = ?, Campo = ?, Tipo = ?, Size = ?, \"Index\" = ?, "
             "Seleziona = ?, TabQuery_As = ?, TabellaQuery = ? WHERE ID = ?"),
         campoValues(c) << c.ID);
}

// --- menu

void Repository::addMenu(const MenuRow& m) {
    exec(QStringLiteral("INSERT INTO menu (IdProgetto, NomeAsp, Directory) VALUES (?, ?, ?)"),
         {m.IdProgetto, nullable(m.NomeAsp), nullable(m.Directory)});
}

std::vector<MenuRow> Repository::menu(int idProgetto) {
    QSqlQuery q =
        exec(QStringLiteral("SELECT * FROM menu WHERE IdProgetto = ? ORDER BY ID"), {idProgetto});
    std::vector<MenuRow> out;
    while (q.next())
        out.push_back({q.value(QStringLiteral("IdProgetto")).toInt(), text(q, "NomeAsp"),
                       text(q, "Directory")});
    return out;
}

// --- Transaction

Transaction::Transaction(Repository& repo) : repo_(repo) {
    // Begins at construction, so code running after a Transaction is built is already inside it.
    // If the begin fails, no object exists and no rollback follows.
    if (!repo_.database().transaction())
        throw RepositoryError(sqlMessage(repo_.path(), repo_.database().lastError()));
}

Transaction::~Transaction() {
    // Any exit without a successful commit(), including an exception, rolls back.
    if (!done_)
        repo_.database().rollback();
}

void Transaction::commit() {
    // done_ is set only after a commit succeeds. A failed commit still leaves the destructor to
    // roll back.
    if (!repo_.database().commit())
        throw RepositoryError(sqlMessage(repo_.path(), repo_.database().lastError()));
    done_ = true;
}

// --- Database rebuild

std::vector<Tabella> Repository::tabelleDaRicreare(int idProgetto, bool query) {
    // (Query <> 0) is 1 or 0, so it is compared with the 0 or 1 bound from query. For example,
    // query = true keeps only the selected tables marked as queries. Ties in the case-insensitive
    // name order fall back to ID.
    QSqlQuery q =
        exec(QStringLiteral("SELECT * FROM Tabelle WHERE IdProgetto = ? AND Seleziona <> 0 AND "
                            "(Query <> 0) = ? ORDER BY NomeTabella COLLATE NOCASE, ID"),
             {idProgetto, query ? 1 : 0});
    std::vector<Tabella> out;
    while (q.next())
        out.push_back(readTabella(q));
    return out;
}

// --- Statements of the windows (project window and main window "Generatore")

int contaTabelle(Repository& repo, int idProgetto) {
    QSqlQuery q = repo.exec(QStringLiteral("SELECT COUNT(*) FROM Tabelle WHERE IdProgetto = ?"),
                            {idProgetto});
    // COUNT(*) always returns one row, so the 0 fallback is only defensive.
    return q.next() ? q.value(0).toInt() : 0;
}

std::vector<Tabella> tabellePagina(Repository& repo, int idProgetto, int offset, int limit) {
    // The values bind as limit and then offset, in the order of the ? marks. For example, offset
    // 50 with limit 25 gives the 51st to 75th tables by ID. A negative limit means no bound in
    // SQLite.
    QSqlQuery q = repo.exec(
        QStringLiteral("SELECT * FROM Tabelle WHERE IdProgetto = ? ORDER BY ID LIMIT ? OFFSET ?"),
        {idProgetto, limit, offset});
    std::vector<Tabella> out;
    while (q.next())
        out.push_back(readTabella(q));
    return out;
}

// --- Reads of the multi-page site generator (zolvent_site)

QStringList tabelleSelezionateInOrdine(Repository& repo, int idProgetto) {
    // Same filter as tabelleSelezionate, but kept in insertion order (by ID) instead of by name.
    QSqlQuery q = repo.exec(
        QStringLiteral("SELECT NomeTabella FROM Tabelle WHERE Seleziona <> 0 AND IdProgetto = ? "
                       "ORDER BY ID"),
        {idProgetto});
    QStringList out;
    while (q.next())
        out << text(q, "NomeTabella");
    return out;
}

QStringList nomiTabelle(Repository& repo, int idProgetto) {
    QSqlQuery q = repo.exec(QStringLiteral("SELECT NomeTabella FROM Tabelle WHERE IdProgetto = ? "
                                           "ORDER BY NomeTabella, ID"),
                            {idProgetto});
    QStringList out;
    while (q.next())
        out << text(q, "NomeTabella");
    return out;
}

// Returns each field of the project paired with its table's name, grouped by table in ID order.
std::vector<std::pair<QString, Campo>> campiDelProgetto(Repository& repo, int idProgetto) {
    // Read by position, without a join: a project can hold tens of thousands of fields.
    QHash<int, QString> names;
    {
        QSqlQuery q =
            repo.exec(QStringLiteral("SELECT ID, NomeTabella FROM Tabelle WHERE IdProgetto = ?"),
                      {idProgetto});
        // Maps table ID to table name, so each field row below finds its name without a join.
        while (q.next())
            names.insert(q.value(0).toInt(), q.value(1).toString());
    }
    QSqlQuery q = repo.exec(
        QStringLiteral("SELECT ID, IdTabella, Campo, Tipo, Size, \"Index\", TabQuery_As FROM Campi "
                       "WHERE IdTabella IN (SELECT ID FROM Tabelle WHERE IdProgetto = ?) "
                       "ORDER BY IdTabella, ID"),
        {idProgetto});
    std::vector<std::pair<QString, Campo>> out;
    while (q.next()) {
        // Only the columns the site generator uses are read. Seleziona and TabellaQuery keep the
        // defaults of Campo, and IdProgetto is set from the argument rather than from the row.
        Campo c;
        c.ID = q.value(0).toInt();
        c.IdTabella = q.value(1).toInt();
        c.IdProgetto = idProgetto;
        c.Campo = q.value(2).toString();
        c.Tipo = q.value(3).toString();
        c.Size = q.value(4).toInt();
        c.Index = q.value(5).toBool();
        c.TabQuery_As = q.value(6).toString();
        out.emplace_back(names.value(c.IdTabella), std::move(c));
    }
    return out;
}

std::vector<QueryPubblicata> queryPubblicate(Repository& repo, int idProgetto) {
    // Only selected tables whose stored query is neither NULL nor empty.
    QSqlQuery q =
        repo.exec(QStringLiteral("SELECT NomeTabella, MyQuery FROM Tabelle WHERE IdProgetto = ? "
                                 "AND MyQuery IS NOT NULL AND MyQuery <> '' AND Seleziona <> 0 "
                                 "ORDER BY NomeTabella, ID"),
                  {idProgetto});
    std::vector<QueryPubblicata> out;
    while (q.next())
        out.push_back({text(q, "NomeTabella"), text(q, "MyQuery")});
    return out;
}

int marcaChiavePrimaria(Repository& repo, int idProgetto, const QString& nomeTabella,
                        const QString& campo) {
    // Both the field name and the table name match without regard to case. If the project has
    // several tables with that name, the field is marked in each, and the returned count says how
    // many rows changed.
    QSqlQuery q = repo.exec(
        QStringLiteral("UPDATE Campi SET \"Index\" = 1 WHERE Campo = ? AND IdTabella IN "
                       "(SELECT ID FROM Tabelle WHERE IdProgetto = ? AND NomeTabella = ?)"),
        {campo, idProgetto, nomeTabella});
    return q.numRowsAffected();
}

// --- Structure import: the statements of the structure archive and its processing.

namespace {

// 32 rows of 9 values each gives 288 parameters per batched insert.
constexpr std::size_t kCampiBatch = 32;

// Builds a multi-row insert with one group of nine ? marks per row. For example, rows = 2 gives
// "... VALUES (?, ...), (?, ...)" with 18 marks. flush() never asks for 0 rows.
QByteArray insertCampi(std::size_t rows) {
    QByteArray sql(
        "INSERT INTO Campi (IdTabella, IdProgetto, Campo, Tipo, Size, \"Index\", Seleziona, "
        "TabQuery_As, TabellaQuery) VALUES ");
    for (std::size_t r = 0; r < rows; ++r)
        sql += r == 0 ? "(?, ?, ?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    return sql;
}

} // namespace

// A prepared statement on the repository's own SQLite connection. Values are bound in order with
// <<, and run() executes the statement and readies it for the next set of values.
struct CatalogoWriter::Statement {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int next = 0; // the next parameter to bind
    QString path; // the repository, as messages name it

    Statement(Repository& repo, const char* sql) : path(repo.path()) {
        if (!repo.isOpen())
            throw RepositoryError(QStringLiteral("Database non aperto"));
        // Qt's SQLite driver hands out its connection as a QVariant holding a sqlite3*. The type
        // name is checked before the cast, so another driver is refused, not misread.
        const QVariant handle = repo.database().driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !handle.isValid())
            throw RepositoryError(QStringLiteral("Il repository non è un database SQLite"));
        db = *static_cast<sqlite3* const*>(handle.constData());
        if (!db)
            throw RepositoryError(QStringLiteral("Database non aperto"));
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Reports the connection's last error; the statement is left ready for its next run.
    [[noreturn]] void fail() {
        const QString why = sqliteMessage(path, sqlite3_extended_errcode(db),
                                          QString::fromUtf8(sqlite3_errmsg(db)));
        if (stmt) {
            next = 0;
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        throw RepositoryError(why);
    }
    void check(int rc) {
        if (rc != SQLITE_OK)
            fail();
    }
    // SQLite numbers parameters from 1, hence the pre-increment from next = 0.
    Statement& operator<<(int value) {
        check(sqlite3_bind_int(stmt, ++next, value));
        return *this;
    }
    Statement& operator<<(bool value) { return *this << (value ? 1 : 0); }
    Statement& operator<<(qint64 value) {
        check(sqlite3_bind_int64(stmt, ++next, value));
        return *this;
    }
    // A null string is bound as NULL, any other (the empty one too) as text.
    Statement& operator<<(const QString& value) {
        // The length is in bytes, two per UTF-16 unit. SQLITE_STATIC tells SQLite not to copy the
        // text, so the string bound here must still exist when run() steps.
        check(value.isNull() ? sqlite3_bind_null(stmt, ++next)
                             : sqlite3_bind_text16(stmt, ++next, value.unicode(),
                                                   static_cast<int>(value.size() * sizeof(QChar)),
                                                   SQLITE_STATIC));
        return *this;
    }
    Statement& null() {
        check(sqlite3_bind_null(stmt, ++next));
        return *this;
    }
    // Runs the statement with the values bound since the last run.
    void run() {
        // Anything but SQLITE_DONE fails, including a statement that returns rows; only writes are
        // run this way.
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail();
        // Resetting and clearing after each run lets the same prepared statement take the next
        // row's values from parameter 1 again.
        next = 0;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// The three statements used per row are prepared once, here. Constructing the writer on a closed
// repository throws.
CatalogoWriter::CatalogoWriter(Repository& repo)
    : repo_(repo), tabella_(std::make_unique<Statement>(
                       repo, "INSERT INTO Tabelle (IdProgetto, NomeTabella, Seleziona, Query, "
                             "MyQuery, NomeQuery) VALUES (?, ?, ?, ?, ?, ?)")),
      campi_(std::make_unique<Statement>(repo, insertCampi(kCampiBatch).constData())),
      chiave_(std::make_unique<Statement>(
          repo, "UPDATE Campi SET \"Index\" = 1 WHERE IdTabella = ? AND Campo = ?")) {}

CatalogoWriter::~CatalogoWriter() = default;

// A table is inserted at once, not buffered, because its new ID is needed as IdTabella for the
// fields added after it.
int CatalogoWriter::addTabella(const Tabella& t) {
    Statement& s = *tabella_;
    s << t.IdProgetto << t.NomeTabella << t.Seleziona << t.Query << t.MyQuery << t.NomeQuery;
    s.run();
    return static_cast<int>(sqlite3_last_insert_rowid(s.db));
}

// Fields wait in pending_ and are written 32 at a time with the prepared batch statement. Until
// that happens, or until flush(), they are not in the database.
void CatalogoWriter::addCampo(const Campo& c) {
    pending_.push_back(c);
    if (pending_.size() == kCampiBatch)
        write(*campi_);
}

// Writes the rest with a statement sized to exactly that many rows. For example, 70 fields are
// written as 32 at the 32nd add, 32 at the 64th, and 6 here.
void CatalogoWriter::flush() {
    if (pending_.empty())
        return;
    // A one-off statement, because the prepared batch has room for exactly kCampiBatch rows and
    // every parameter must be bound.
    Statement rest(repo_, insertCampi(pending_.size()).constData());
    write(rest);
}

void CatalogoWriter::write(Statement& s) {
    // The local copy keeps every bound string alive until run(), as SQLITE_STATIC requires.
    // pending_ is emptied before binding, so the next addCampo starts a fresh batch.
    const std::vector<Campo> rows = std::move(pending_);
    pending_.clear();
    for (const Campo& c : rows) {
        s << c.IdTabella;
        // Same rule as campoValues: an IdProgetto of 0 or less is stored as NULL.
        if (c.IdProgetto > 0)
            s << c.IdProgetto;
        else
            s.null();
        s << c.Campo << c.Tipo << c.Size << c.Index << c.Seleziona << c.TabQuery_As
          << c.TabellaQuery;
    }
    s.run();
}

int CatalogoWriter::marcaChiave(int idTabella, const QString& campo) {
    // The field to be marked may still be waiting in pending_; flushing first puts it in Campi so
    // the update can find it.
    flush();
    Statement& s = *chiave_;
    s << idTabella << campo;
    s.run();
    // Counts the rows changed by this update alone. The field name matches without regard to case.
    return sqlite3_changes(s.db);
}

// Replaces the imported properties of a project: its existing rows are deleted, then the tables
// with their fields, the relationships with their field pairs, and the unread parts are inserted.
void CatalogoWriter::setMetadata(int idProgetto, const ProjectMeta& meta) {
    flush();
    // The children first, each in one statement, rather than row by row through the cascade.
    for (const char* sql : {"DELETE FROM FieldProperties WHERE IdProgetto = ?",
                            "DELETE FROM RelationshipFields WHERE IdProgetto = ?",
                            "DELETE FROM TableProperties WHERE IdProgetto = ?",
                            "DELETE FROM Relationships WHERE IdProgetto = ?",
                            "DELETE FROM UnreadParts WHERE IdProgetto = ?"}) {
        // Child tables are listed before their parents, so no cascade is left with rows to find
        // once a parent is deleted.
        Statement s(repo_, sql);
        s << idProgetto;
        s.run();
    }
    Statement table(repo_, "INSERT INTO TableProperties (IdProgetto, TableName, Description, "
                           "ValidationRule, ValidationText) VALUES (?, ?, ?, ?, ?)");
    Statement field(repo_,
                    "INSERT INTO FieldProperties (IdTable, IdProgetto, FieldName, Caption, "
                    "Description, Required, AllowZeroLength, DefaultValue, ValidationRule, "
                    "ValidationText, Format, InputMask, DecimalPlaces, DisplayControl, "
                    "RowSourceType, RowSource, BoundColumn, ColumnCount, ColumnWidths, "
                    "LimitToList) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?)");
    for (const TableMeta& t : meta.tables) {
        table << idProgetto << t.table << t.description << t.validationRule << t.validationText;
        table.run();
        // The ID of the TableProperties row just inserted; its fields below take it as IdTable.
        const int idTable = static_cast<int>(sqlite3_last_insert_rowid(table.db));
        for (const FieldMeta& f : t.fields) {
            field << idTable << idProgetto << f.field << f.caption << f.description << f.required
                  << f.allowZeroLength << f.defaultValue << f.validationRule << f.validationText
                  << f.format << f.inputMask << f.decimalPlaces << f.displayControl
                  << f.rowSourceType << f.rowSource << f.boundColumn << f.columnCount
                  << f.columnWidths << f.limitToList;
            field.run();
        }
    }
    Statement relation(repo_, "INSERT INTO Relationships (IdProgetto, Name, Attributes, TableName, "
                              "ReferencedTable) VALUES (?, ?, ?, ?, ?)");
    Statement pair(repo_, "INSERT INTO RelationshipFields (IdRelationship, IdProgetto, FieldName, "
                          "ReferencedField) VALUES (?, ?, ?, ?)");
    for (const Relation& r : meta.relations) {
        // Widened to 64 bits so an attributes value above 2147483647 is stored as a positive
        // number. readMetadata reads it back with toLongLong and narrows it to 32 bits again.
        relation << idProgetto << r.name << qint64(r.attributes) << r.table << r.referencedTable;
        relation.run();
        const int idRelation = static_cast<int>(sqlite3_last_insert_rowid(relation.db));
        // The longer list sets the count. value(i) past the end of the shorter list gives a null
        // QString, which is bound as NULL. For example, two fields with one referenced field store
        // a second pair whose ReferencedField is NULL.
        const qsizetype n = std::max(r.fields.size(), r.referencedFields.size());
        for (qsizetype i = 0; i < n; ++i) {
            // Bound texts are not copied: they must outlive the run.
            const QString field = r.fields.value(i);
            const QString referenced = r.referencedFields.value(i);
            pair << idRelation << idProgetto << field << referenced;
            pair.run();
        }
    }
    Statement unread(repo_, "INSERT INTO UnreadParts (IdProgetto, Description) VALUES (?, ?)");
    for (const QString& part : meta.unread) {
        unread << idProgetto << part;
        unread.run();
    }
}

// Rebuilds a project's properties from the rows setMetadata wrote. Ordering by ID gives back the
// order of insertion.
ProjectMeta readMetadata(Repository& repo, int idProgetto) {
    ProjectMeta meta;
    // Lets each field row be appended to its table in memory without a join.
    QHash<int, std::size_t> tableAt; // TableProperties.ID -> position in meta.tables
    {
        QSqlQuery q = repo.exec(QStringLiteral("SELECT ID, TableName, Description, ValidationRule, "
                                               "ValidationText FROM TableProperties WHERE "
                                               "IdProgetto = ? ORDER BY ID"),
                                {idProgetto});
        while (q.next()) {
            tableAt.insert(q.value(0).toInt(), meta.tables.size());
            TableMeta t;
            t.table = text(q, "TableName");
            t.description = text(q, "Description");
            t.validationRule = text(q, "ValidationRule");
            t.validationText = text(q, "ValidationText");
            meta.tables.push_back(std::move(t));
        }
    }
    {
        QSqlQuery q = repo.exec(
            QStringLiteral("SELECT * FROM FieldProperties WHERE IdProgetto = ? ORDER BY ID"),
            {idProgetto});
        while (q.next()) {
            // A field whose table row is missing is skipped rather than given a table of its own.
            const auto it = tableAt.constFind(q.value(QStringLiteral("IdTable")).toInt());
            if (it == tableAt.constEnd())
                continue;
            FieldMeta f;
            f.field = text(q, "FieldName");
            f.caption = text(q, "Caption");
            f.description = text(q, "Description");
            f.required = q.value(QStringLiteral("Required")).toBool();
            f.allowZeroLength = q.value(QStringLiteral("AllowZeroLength")).toBool();
            f.defaultValue = text(q, "DefaultValue");
            f.validationRule = text(q, "ValidationRule");
            f.validationText = text(q, "ValidationText");
            f.format = text(q, "Format");
            f.inputMask = text(q, "InputMask");
            f.decimalPlaces = q.value(QStringLiteral("DecimalPlaces")).toInt();
            f.displayControl = q.value(QStringLiteral("DisplayControl")).toInt();
            f.rowSourceType = text(q, "RowSourceType");
            f.rowSource = text(q, "RowSource");
            f.boundColumn = q.value(QStringLiteral("BoundColumn")).toInt();
            f.columnCount = q.value(QStringLiteral("ColumnCount")).toInt();
            f.columnWidths = text(q, "ColumnWidths");
            f.limitToList = q.value(QStringLiteral("LimitToList")).toBool();
            meta.tables[*it].fields.push_back(std::move(f));
        }
    }
    QHash<int, std::size_t> relationAt;
    {
        QSqlQuery q = repo.exec(QStringLiteral("SELECT ID, Name, Attributes, TableName, "
                                               "ReferencedTable FROM Relationships WHERE "
                                               "IdProgetto = ? ORDER BY ID"),
                                {idProgetto});
        while (q.next()) {
            relationAt.insert(q.value(0).toInt(), meta.relations.size());
            Relation r;
            r.name = text(q, "Name");
            // Read as 64 bits and narrowed, undoing the widening done in setMetadata.
            r.attributes = static_cast<std::uint32_t>(q.value(2).toLongLong());
            r.table = text(q, "TableName");
            r.referencedTable = text(q, "ReferencedTable");
            meta.relations.push_back(std::move(r));
        }
    }
    {
        QSqlQuery q = repo.exec(QStringLiteral("SELECT IdRelationship, FieldName, ReferencedField "
                                               "FROM RelationshipFields WHERE IdProgetto = ? "
                                               "ORDER BY ID"),
                                {idProgetto});
        while (q.next()) {
            const auto it = relationAt.constFind(q.value(0).toInt());
            if (it == relationAt.constEnd())
                continue;
            // Both lists grow together, one entry per row, so after a round trip they always have
            // the same length. A NULL stored for padding comes back as a null QString.
            meta.relations[*it].fields << text(q, "FieldName");
            meta.relations[*it].referencedFields << text(q, "ReferencedField");
        }
    }
    {
        QSqlQuery q = repo.exec(
            QStringLiteral("SELECT Description FROM UnreadParts WHERE IdProgetto = ? ORDER BY ID"),
            {idProgetto});
        // Each unread part comes back as one description, in the order it was stored.
        while (q.next())
            meta.unread << text(q, "Description");
    }
    return meta;
}

} // namespace zolvent::repo
