/*
 * Runs ASP pages for tests and compile-checks ASP sites. A page request copies nothing new: the
 * site folder was copied once into a temporary work area, and its tables live in an SQLite file
 * inside the state folder. For each request, one VBScript is built from the emulation scripts,
 * setup lines and the page, and a Windows host program runs it under Wine. The host reports back
 * through files: a body file, a tab-separated error file and a meta file holding status, headers,
 * cookies and code page. Session, application and cookie state stay as escaped tab-separated text
 * files that both sides read and write. setWinePrefix must come before the first use of the Wine
 * singleton, which reads the chosen prefix only once.
 */
#include "asp_runner.h"

#include "access/reader.h"
#include "access_sql.h"
#include "asp_page.h"
#include "core/text_file.h"

#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <mutex>

#ifndef ZOLVENT_ASPENGINE_DIR
#error "ZOLVENT_ASPENGINE_DIR (where the build puts vbshost.exe) must be defined by the build"
#endif

namespace zolvent::aspengine {

namespace {

// The folder of vbshost.exe and the emulation scripts: aspengine beside the running program,
// else where the build put them.
QString engineDir() {
    // Computed once per process by the static initializer, so the first call decides the folder
    // for the whole run. Later changes on disk are not seen.
    static const QString dir = [] {
        // /proc/self/exe resolved with canonicalFilePath gives the real executable path behind any
        // symlink, so the folder is looked up next to the actual binary.
        const QString beside =
            QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path() +
            QStringLiteral("/aspengine");
        // Only vbshost.exe is tested. The emulation scripts are expected to sit in the same
        // folder.
        if (QFileInfo::exists(beside + QStringLiteral("/vbshost.exe")))
            return beside;
        return QStringLiteral(ZOLVENT_ASPENGINE_DIR);
    }();
    return dir;
}

// The emulation scripts and the host share one folder, so this returns the same value as
// engineDir.
QString emulationDir() {
    return engineDir();
}

QString hostPath() {
    return engineDir() + QStringLiteral("/vbshost.exe");
}

// Guards chosenPrefix, which setWinePrefix writes and the Wine constructor reads once.
std::mutex prefixMutex;
QString chosenPrefix;

// Reads the whole file as UTF-8. A file that cannot be opened throws AspRunnerError instead of
// returning empty text.
QString readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AspRunnerError(QStringLiteral("cannot read %1").arg(path).toStdString());
    return QString::fromUtf8(f.readAll());
}

void writeUtf8(const QString& path, const QString& text) {
    core::writeFileAtomic(path, text.toUtf8());
}

// Linux path as Wine's Z: drive shows it.
QString winPath(const QString& path) {
    // The path is made absolute first, so relative paths resolve against the current directory.
    // For example, /tmp/w/state becomes Z:\tmp\w\state.
    QString p = QFileInfo(path).absoluteFilePath();
    p.replace(u'/', u'\\');
    return QStringLiteral("Z:") + p;
}

// Tries candidates in order and returns the first usable one, or an empty string if none works.
// Empty entries, such as an unset environment variable, are skipped. An entry with a slash must
// itself be executable. A bare name is searched in PATH.
QString findFirst(const QStringList& candidates) {
    for (const QString& c : candidates) {
        if (c.isEmpty())
            continue;
        if (c.contains(u'/')) {
            if (QFileInfo(c).isExecutable())
                return c;
        } else if (const QString found = QStandardPaths::findExecutable(c); !found.isEmpty()) {
            return found;
        }
    }
    return {};
}

// Wine: one prefix for the whole test run, a persistent wineserver, our host program.
class Wine {
public:
    // Constructed on first call with the language's thread-safe static initialization, and lives
    // until the process exits. All requests and compile checks share it.
    static Wine& instance() {
        static Wine w;
        return w;
    }

    // Exit code of vbshost with the given arguments; throws when Wine cannot run it.
    int runHost(const QStringList& args, QString* diagnostics) {
        // ready() rethrows the stored setup failure on every call, so a broken installation fails
        // each request with the same message.
        ready();
        QProcess p;
        p.setProcessEnvironment(env_);
        // Wine gets the host executable as its first argument, and the host's own arguments follow
        // it.
        p.start(wine_, QStringList{hostPath()} + args);
        // The process has 30 s to start and 120 s to finish. After a kill, the unbounded wait
        // reaps the process before the error is thrown.
        if (!p.waitForStarted(30000))
            throw AspRunnerError(
                QStringLiteral("cannot start %1: %2").arg(wine_, p.errorString()).toStdString());
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            throw AspRunnerError(
                "the VBScript host did not finish within 120 s (an endless loop in the page?)");
        }
        // Only standard error is kept, trimmed, as diagnostics. Standard output is never read.
        if (diagnostics)
            *diagnostics = QString::fromUtf8(p.readAllStandardError()).trimmed();
        // A crashed process yields -1, which callers cannot confuse with the host's own exit
        // codes.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private:
    // Only looks up programs and builds the environment. No process starts until the first
    // ready().
    Wine() {
        const QString fromEnv = qEnvironmentVariable("ZOLVENT_WINE");
        // Lookup order: the ZOLVENT_WINE variable, a fixed system path, then wine64 and wine in
        // PATH. The wineserver lookup follows the same pattern.
        wine_ = findFirst({fromEnv, QStringLiteral("/usr/lib/wine/wine64"),
                           QStringLiteral("wine64"), QStringLiteral("wine")});
        server_ =
            findFirst({qEnvironmentVariable("ZOLVENT_WINESERVER"),
                       QStringLiteral("/usr/lib/wine/wineserver64"),
                       QStringLiteral("/usr/lib/wine/wineserver"), QStringLiteral("wineserver")});
        {
            std::lock_guard<std::mutex> lock(prefixMutex);
            // chosenPrefix is read once under the mutex, so setWinePrefix calls after this point
            // do not change the prefix in use.
            prefix_ =
                chosenPrefix.isEmpty() ? QStringLiteral(ZOLVENT_TEST_WINEPREFIX) : chosenPrefix;
        }
        // The ZOLVENT_WINEPREFIX environment variable overrides both the chosen and the built-in
        // prefix.
        prefix_ = qEnvironmentVariable("ZOLVENT_WINEPREFIX", prefix_);
        env_ = QProcessEnvironment::systemEnvironment();
        // Every Wine process started by this class gets this environment, so the host, wineboot
        // and wineserver all see the same prefix.
        env_.insert(QStringLiteral("WINEPREFIX"), prefix_);
        // Silencing Wine's debug channels keeps standard error, and so the diagnostics text,
        // limited to what the host writes.
        env_.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // An empty override disables the listed DLLs, and "d" disables the menu builder during
        // prefix creation and runs.
        env_.insert(QStringLiteral("WINEDLLOVERRIDES"),
                    QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
        // A fixed LANG with LC_ALL removed makes locale-dependent formatting the same on every
        // machine. Removing both display variables makes the host run without a display.
        env_.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env_.remove(QStringLiteral("LC_ALL"));
        env_.remove(QStringLiteral("DISPLAY"));
        env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    void ready() {
        // std::call_once runs prepare exactly once, even when several threads call first. Its
        // outcome, failure_ or success, is then fixed for the process.
        std::call_once(once_, [this] { prepare(); });
        if (!failure_.isEmpty())
            throw AspRunnerError(failure_.toStdString());
    }

    // Records problems in failure_ instead of throwing, so that ready() can report the same
    // message on every later call.
    void prepare() {
        if (wine_.isEmpty()) {
            failure_ = QStringLiteral(
                "wine64 not found: install the Debian package 'wine64' ('make test' installs it)");
            return;
        }
        if (!QFileInfo::exists(hostPath())) {
            failure_ =
                QStringLiteral("the VBScript host %1 is missing: build the target zolvent_vbshost")
                    .arg(hostPath());
            return;
        }
        // The lock file sits beside the prefix, so the prefix's parent folder must exist before
        // locking.
        QDir().mkpath(QFileInfo(prefix_).path());
        // Several test processes start together: the first creates the prefix, the others wait.
        QLockFile lock(prefix_ + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        // Waits up to 300000 ms while another process creates the prefix. The lock is released
        // when the QLockFile leaves scope at the end of prepare.
        if (!lock.tryLock(300000)) {
            failure_ = QStringLiteral("cannot lock the Wine prefix %1").arg(prefix_);
            return;
        }
        // system.reg is taken as the sign of a finished prefix. If it exists, boot is skipped
        // entirely.
        if (!QFileInfo::exists(prefix_ + QStringLiteral("/system.reg"))) {
            QProcess boot;
            boot.setProcessEnvironment(env_);
            // wineboot -i initializes a new prefix and is given up to 300000 ms.
            boot.start(wine_, {QStringLiteral("wineboot"), QStringLiteral("-i")});
            const bool booted = boot.waitForFinished(300000);
            if (booted && !server_.isEmpty()) {
                // The registry files appear when the server writes them on leaving.
                QProcess wait;
                wait.setProcessEnvironment(env_);
                // wineserver -w blocks until the server exits. It only runs when wineboot finished
                // in time.
                wait.start(server_, {QStringLiteral("-w")});
                wait.waitForFinished(120000);
            }
            // Checked again after the server has left: a boot that timed out, or one without the
            // registry file, fails setup with the tail of wineboot's standard error.
            if (!booted || !QFileInfo::exists(prefix_ + QStringLiteral("/system.reg"))) {
                failure_ =
                    QStringLiteral("cannot create the Wine prefix %1: %2")
                        .arg(prefix_, QString::fromUtf8(boot.readAllStandardError()).right(2000));
                return;
            }
        }
        // With no wineserver program found, this step is skipped, and each host run then pays the
        // server start-up.
        if (!server_.isEmpty()) {
            // Persistent for a minute after the last request: the next ones skip its start-up.
            QProcess server;
            server.setProcessEnvironment(env_);
            // -p60 keeps the server alive for sixty seconds after its last client. The 30 s wait
            // only bounds how long this call may block.
            server.start(server_, {QStringLiteral("-p60")});
            server.waitForFinished(30000);
        }
    }

public:
    // Only reports whether a Wine program was found. It says nothing about the host file or the
    // prefix.
    bool found() const { return !wine_.isEmpty(); }

    // One host process that waits on its input until stopIdle(): while it lives the wineserver
    // and the loaded Windows libraries stay, so that each request only starts the host.
    void startIdle() {
        // Setup runs and throws first, so no idle process is spawned on a broken installation.
        ready();
        // A second call while the idle process runs is a no-op. A process that has exited is
        // replaced.
        if (idle_ && idle_->state() != QProcess::NotRunning)
            return;
        idle_ = std::make_unique<QProcess>();
        idle_->setProcessEnvironment(env_);
        // Both outputs go to the null device, so full pipes can never block the long-lived
        // process.
        idle_->setStandardOutputFile(QProcess::nullDevice());
        idle_->setStandardErrorFile(QProcess::nullDevice());
        // In "idle" mode the host waits on its standard input. closeWriteChannel in stopIdle is
        // what ends it.
        idle_->start(wine_, {hostPath(), QStringLiteral("idle")});
        if (!idle_->waitForStarted(30000))
            throw AspRunnerError(QStringLiteral("cannot start %1: %2")
                                     .arg(wine_, idle_->errorString())
                                     .toStdString());
        // The first run loads the engine's libraries into the server's view of the prefix.
        QString ignored;
        // A "check" run with NUL as the error file and no scripts warms the engine. Its exit code
        // and diagnostics are discarded.
        runHost({QStringLiteral("check"), QStringLiteral("NUL")}, &ignored);
    }

    // No-op without an idle process. Otherwise standard input is closed, the process gets 10 s to
    // leave, then it is killed with a further 5 s wait, and the pointer is reset either way.
    void stopIdle() {
        if (!idle_)
            return;
        idle_->closeWriteChannel();
        if (!idle_->waitForFinished(10000)) {
            idle_->kill();
            idle_->waitForFinished(5000);
        }
        idle_.reset();
    }

private:
    // Full path of the Wine program, or empty when findFirst found none. prepare then fails with
    // an install hint.
    QString wine_;
    // May be empty. Then prepare neither waits for the server after boot nor starts a persistent
    // one.
    QString server_;
    QString prefix_;
    QProcessEnvironment env_;
    std::once_flag once_;
    // Empty on success. Set once by prepare and rethrown by ready() on every call.
    QString failure_;
    // Null unless startIdle has run and stopIdle has not reset it since.
    std::unique_ptr<QProcess> idle_;
};

// Messages of the VBScript run-time and compiler, by error number (Wine leaves them empty).
QString vbMessage(quint32 code) {
    static const std::map<quint32, const char*> messages = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {10, "This array is fixed or temporarily locked"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {14, "Out of string space"},
        {28, "Out of stack space"},
        {35, "Sub or Function not defined"},
        {51, "Internal error"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {70, "Permission denied"},
        {76, "Path not found"},
        {91, "Object variable not set"},
        {92, "For loop not initialized"},
        {94, "Invalid use of Null"},
        {424, "Object required"},
        {429, "ActiveX component can't create object"},
        {438, "Object doesn't support this property or method"},
        {450, "Wrong number of arguments or invalid property assignment"},
        {451, "Object not a collection"},
        {500, "Variable is undefined"},
        {501, "Illegal assignment"},
        {1001, "Out of memory"},
        {1002, "Syntax error"},
        {1003, "Expected ':'"},
        {1005, "Expected '('"},
        {1006, "Expected ')'"},
        {1010, "Expected identifier"},
        {1011, "Expected '='"},
        {1012, "Expected 'If'"},
        {1013, "Expected 'To'"},
        {1014, "Expected 'End'"},
        {1015, "Expected 'Function'"},
        {1016, "Expected 'Sub'"},
        {1017, "Expected 'Then'"},
        {1018, "Expected 'Wend'"},
        {1019, "Expected 'Loop'"},
        {1020, "Expected 'Next'"},
        {1021, "Expected 'Case'"},
        {1022, "Expected 'Select'"},
        {1023, "Expected expression"},
        {1024, "Expected statement"},
        {1025, "Expected end of statement"},
        {1026, "Expected integer constant"},
        {1027, "Expected 'While' or 'Until'"},
        {1028, "Expected 'While', 'Until' or end of statement"},
        {1030, "Identifier too long"},
        {1031, "Invalid number"},
        {1032, "Invalid character"},
        {1033, "Unterminated string constant"},
        {1037, "Invalid use of 'Me' keyword"},
        {1038, "'loop' without 'do'"},
        {1039, "Invalid 'exit' statement"},
        {1040, "Invalid 'for' loop control variable"},
        {1041, "Name redefined"},
        {1042, "Must be first statement on the line"},
        {1044, "Cannot use parentheses when calling a Sub"},
        {1045, "Expected literal constant"},
        {1046, "Expected 'In'"},
        {1047, "Expected 'Class'"},
        {1048, "Must be defined inside a Class"},
        {1049, "Expected Let or Set or Get in property declaration"},
        {1050, "Expected 'Property'"},
        {1051, "Number of arguments must be consistent across properties"},
        {1052, "Cannot have multiple default property/method in a Class"},
        {1053, "Class initialize or terminate do not have arguments"},
        {1057, "'Default' must go with 'Public'"},
        {1058, "'Default' can only be on Property Get"},
        {5017, "Syntax error in regular expression"},
        {5018, "Unexpected quantifier"},
        {5019, "Expected ']' in regular expression"},
        {5020, "Expected ')' in regular expression"},
    };
    // Three whole codes are matched first. Then any code whose top 16 bits equal 0x800A0000 is
    // looked up by its low 16 bits. For example, 0x800A000D gives key 13, which yields "Type
    // mismatch". Anything else returns an empty string, and the caller then falls back to "error".
    if (code == 0x80020012u)
        return QStringLiteral("Division by zero");
    if (code == 0x80004005u)
        return QStringLiteral("Syntax error");
    if (code == 0x80020101u)
        return QStringLiteral("a call made here failed (the error above)");
    if ((code & 0xFFFF0000u) == 0x800A0000u) {
        const auto it = messages.find(code & 0xFFFFu);
        if (it != messages.end())
            return QString::fromLatin1(it->second);
    }
    return {};
}

// One record of the host's error file. script indexes the scripts passed in one check run. line
// counts lines of the generated script, and ScriptBuilder::origin maps it back to the page.
struct HostError {
    int script = 0;
    int line = 0;
    int column = 0;
    quint32 code = 0;
    QString text;
};

// Each line holds script, line, column, hex code and text, separated by tabs. Lines with fewer
// than five fields are skipped, and a missing file means no errors. Tabs inside the text are
// joined back with spaces. For example, "0\t12\t4\t800A000D\t" has empty text, so the message
// becomes "Type mismatch (0x800A000D)".
std::vector<HostError> readHostErrors(const QString& path) {
    std::vector<HostError> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList p = l.split(u'\t');
        if (p.size() < 5)
            continue;
        HostError e;
        e.script = p[0].toInt();
        e.line = p[1].toInt();
        e.column = p[2].toInt();
        // The code is parsed as hexadecimal without a prefix. Text that does not parse gives 0,
        // which has no message.
        e.code = p[3].toUInt(nullptr, 16);
        e.text = p.mid(4).join(u' ').trimmed();
        if (e.text.isEmpty())
            e.text = vbMessage(e.code);
        if (e.text.isEmpty())
            e.text = QStringLiteral("error");
        // Only the appended part is upper-cased, so the hex digits come out in capitals. The
        // prefix is turned back to a lower-case "0x", while the message text keeps its own case.
        e.text += QStringLiteral(" (0x%1)")
                      .arg(e.code, 8, 16, QLatin1Char('0'))
                      .toUpper()
                      .replace(QStringLiteral("0X"), QStringLiteral("0x"));
        out.push_back(e);
    }
    return out;
}

// ---- values and table files shared with the emulation (see asp_objects.vbs, ado.vbs) ----

QString esc(const QString& s) {
    // '%' is escaped first, so the '%' characters inserted for tab, CR and LF are not escaped
    // again. For example, "a\tb%" becomes "a%09b%25". Records then stay on one line with
    // tab-separated fields.
    QString r = s;
    r.replace(u'%', QStringLiteral("%25")).replace(u'\t', QStringLiteral("%09"));
    r.replace(u'\r', QStringLiteral("%0D")).replace(u'\n', QStringLiteral("%0A"));
    return r;
}

QString unesc(const QString& s) {
    // %25 is decoded last, so an escaped percent followed by digits survives. For example, "%2509"
    // becomes the three characters "%09", not a tab.
    QString r = s;
    r.replace(QStringLiteral("%09"), QStringLiteral("\t"))
        .replace(QStringLiteral("%0D"), QStringLiteral("\r"));
    r.replace(QStringLiteral("%0A"), QStringLiteral("\n"))
        .replace(QStringLiteral("%25"), QStringLiteral("%"));
    return r;
}

// ---- the site's database (an SQLite file the host's engine opens, see emulation/ado.vbs) ----

enum class Kind { Long, Double, Boolean, Date, Text, Binary };

// The type word is trimmed and compared in lower case. Any word not listed, such as Text, Memo or
// an empty string, falls through to Text.
Kind kindOf(const QString& typeWord) {
    const QString t = typeWord.trimmed().toLower();
    static const QStringList longs = {"long",    "integer",    "byte",          "int",
                                      "counter", "autonumber", "autoincrement", "bigint"};
    static const QStringList doubles = {"double",  "single",  "currency",
                                        "decimal", "numeric", "float"};
    if (longs.contains(t))
        return Kind::Long;
    if (doubles.contains(t))
        return Kind::Double;
    if (t == QStringLiteral("boolean") || t == QStringLiteral("yesno") ||
        t == QStringLiteral("bit"))
        return Kind::Boolean;
    if (t == QStringLiteral("date") || t == QStringLiteral("date/time") ||
        t == QStringLiteral("datetime"))
        return Kind::Date;
    if (t == QStringLiteral("binary") || t == QStringLiteral("ole") ||
        t == QStringLiteral("longbinary"))
        return Kind::Binary;
    return Kind::Text;
}

// Counter words are also in kindOf's Long list. This separates them out, so createTable can give
// them an autonumber column or trigger.
bool isCounter(const QString& typeWord) {
    const QString t = typeWord.trimmed().toLower();
    return t == QStringLiteral("counter") || t == QStringLiteral("autonumber") ||
           t == QStringLiteral("autoincrement");
}

// "name" for SQLite's DDL, whatever the name holds.
QString quoted(const QString& name) {
    // Embedded double quotes are doubled, so any name, including one with spaces or quotes, is a
    // single SQL identifier. For example, a"b becomes "a""b".
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Owns one SQLite connection, closed in the destructor and not copyable. Every AspSite method
// opens its own Db, so no connection outlives a call.
class Db {
public:
    explicit Db(const QString& path) {
        const QByteArray p = path.toUtf8();
        // The read-write and create flags mean the first call on a site creates site.db.
        if (sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // SQLite can hand back a handle even when opening fails. Its message is read before
            // the handle is closed.
            const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
            sqlite3_close(db_);
            throw AspRunnerError(QStringLiteral("cannot open the site database %1: %2")
                                     .arg(path, why)
                                     .toStdString());
        }
        sqlite3_extended_result_codes(db_, 1);
        // SQLite functions belong to a connection, so each new connection must register them
        // before translated queries can call them.
        accesssql::registerFunctions(db_);
        // TRUNCATE journaling with synchronous writes off trades durability after a crash for
        // write speed on this test database.
        exec("PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=OFF;");
        // Keeps the type word each column was declared with, since the SQLite declaration alone
        // does not keep it. table() reads it back. tbl compares without case, like table names.
        exec("CREATE TABLE IF NOT EXISTS zx_meta (tbl TEXT COLLATE NOCASE, pos INTEGER, col TEXT, "
             "typeword TEXT)");
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // sqlite3_exec runs every statement in the text. On failure, the message comes from the error
    // buffer or the connection, and the SQL is quoted up to 300 characters.
    void exec(const QString& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString why = QString::fromUtf8(err ? err : sqlite3_errmsg(db_));
            sqlite3_free(err);
            throw AspRunnerError(
                QStringLiteral("site database: %1 (%2)").arg(why, sql.left(300)).toStdString());
        }
    }

    // A prepared statement; finalized by the caller through Statement.
    struct Statement {
        sqlite3_stmt* st = nullptr;
        ~Statement() { sqlite3_finalize(st); }
    };

    // Only the first statement of the text is compiled. On failure it throws with SQLite's
    // message, leaving the Statement without a handle.
    void prepare(Statement& s, const QString& sql) {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, u.constData(), static_cast<int>(u.size()), &s.st, nullptr) !=
            SQLITE_OK)
            throw AspRunnerError(QStringLiteral("site database: %1 (%2)")
                                     .arg(QString::fromUtf8(sqlite3_errmsg(db_)), sql.left(300))
                                     .toStdString());
    }

    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// size is enforced only for plain Text columns, key columns join the primary key, and required
// adds NOT NULL.
struct ColumnLayout {
    QString name;
    QString typeWord;
    bool key = false;
    bool required = false;
    int size = 0;
};

// The table as Jet would hold it: types checked, keys unique, required values and sizes enforced.
// Constraint names say what was refused ("zx_type:T.c", "zx_size:T.c"): the host turns them into
// Jet's messages.
void createTable(Db& db, const QString& name, const std::vector<ColumnLayout>& cols,
                 const QStringList& keyOrder) {
    // defs collects column definitions and table constraints. after collects trigger statements,
    // which can only run once the table exists.
    QStringList defs, after;
    // True only for exactly one key column that is a counter. That column becomes SQLite's INTEGER
    // PRIMARY KEY AUTOINCREMENT, and no separate PRIMARY KEY clause is added.
    const bool counterKey =
        keyOrder.size() == 1 && std::any_of(cols.begin(), cols.end(), [&](const ColumnLayout& c) {
            return c.name.compare(keyOrder[0], Qt::CaseInsensitive) == 0 && isCounter(c.typeWord);
        });
    for (const ColumnLayout& c : cols) {
        const QString q = quoted(c.name);
        const QString where = c.name;
        const QString t = c.typeWord.trimmed().toLower();
        const Kind kind = kindOf(c.typeWord);
        QString decl;
        QStringList checks;
        // Every type constraint lets NULL through, so whether NULL is allowed is left to the NOT
        // NULL added below.
        auto typeCheck = [&](const QString& cond) {
            checks << QStringLiteral("CONSTRAINT %1 CHECK (%2 IS NULL OR (%3))")
                          .arg(quoted(QStringLiteral("zx_type:") + name + u'.' + where), q, cond);
        };
        const bool inKey = keyOrder.contains(c.name, Qt::CaseInsensitive);
        // The autoincrement key column gets no type check and no NOT NULL; SQLite assigns its
        // value itself.
        if (counterKey && inKey) {
            defs << q + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
            continue;
        }
        switch (kind) {
        case Kind::Long: {
            // Long columns get the 32-bit signed range, and the words below narrow or widen it.
            qlonglong lo = -2147483648LL, hi = 2147483647LL;
            decl = QStringLiteral("INTEGER");
            if (t == QStringLiteral("integer")) {
                decl = QStringLiteral("SMALLINT");
                lo = -32768;
                hi = 32767;
            } else if (t == QStringLiteral("byte")) {
                decl = QStringLiteral("TINYINT");
                lo = 0;
                hi = 255;
            } else if (t == QStringLiteral("bigint")) {
                decl = QStringLiteral("BIGINT");
                lo = std::numeric_limits<qlonglong>::min();
                hi = std::numeric_limits<qlonglong>::max();
            } else if (isCounter(c.typeWord)) {
                decl = QStringLiteral("COUNTER");
                after
                    << QStringLiteral(
                           "CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NULL BEGIN UPDATE "
                           "%2 SET %3 = "
                           "(SELECT COALESCE(MAX(%3), 0) + 1 FROM %2) WHERE rowid = NEW.rowid; END")
                           .arg(quoted(QStringLiteral("zx_counter:") + name + u'.' + where),
                                quoted(name), q);
            }
            // The first arg fills both %1 places with the quoted column, and the next two fill the
            // bounds. For BIGINT the range covers every 64-bit value, so only the integer test
            // remains.
            typeCheck(QStringLiteral("typeof(%1) = 'integer' AND %1 BETWEEN %2 AND %3")
                          .arg(q)
                          .arg(lo)
                          .arg(hi));
            break;
        }
        case Kind::Double:
            // The declared names contain FLOA, REAL or DOUB, so SQLite gives these columns REAL
            // affinity. table()'s declared-type fallback also reads them as Double.
            decl = t == QStringLiteral("single") || t == QStringLiteral("float")
                       ? QStringLiteral("FLOAT")
                   : t == QStringLiteral("currency") ? QStringLiteral("CURRENCY REAL")
                   : t == QStringLiteral("decimal") || t == QStringLiteral("numeric")
                       ? QStringLiteral("DECIMAL REAL")
                       : QStringLiteral("DOUBLE");
            typeCheck(QStringLiteral("typeof(%1) IN ('integer', 'real')").arg(q));
            break;
        // BOOLEAN and DATETIME contain BOOL and DATE, which query() looks for in declared types to
        // return bool and QDateTime values.
        case Kind::Boolean:
            decl = QStringLiteral("BOOLEAN");
            typeCheck(QStringLiteral("typeof(%1) = 'integer'").arg(q));
            // Jet keeps True as -1 whatever non-zero number was written.
            for (const char* event : {"INSERT", "UPDATE"})
                after << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN NEW.%4 NOT IN (0, "
                                        "-1) BEGIN UPDATE %3 SET %4 = -1 "
                                        "WHERE rowid = NEW.rowid; END")
                             .arg(quoted(QStringLiteral("zx_bool_%1:").arg(QLatin1String(event)) +
                                         name + u'.' + where),
                                  QLatin1String(event), quoted(name), q);
            break;
        case Kind::Date:
            decl = QStringLiteral("DATETIME");
            // The GLOB checks the shape character by character, for example a month of two digits
            // starting with 0 or 1. It does not check calendar validity.
            typeCheck(
                QStringLiteral(
                    "typeof(%1) = 'text' AND %1 GLOB "
                    "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'")
                    .arg(q));
            break;
        case Kind::Binary:
            // Binary columns take any value without a check.
            decl = QStringLiteral("BLOB");
            break;
        case Kind::Text:
            // Memo words give unbounded LONGTEXT. Other text gets VARCHAR, with a length check in
            // characters only when a size is set.
            if (t == QStringLiteral("memo") || t == QStringLiteral("longtext") ||
                t == QStringLiteral("note")) {
                decl = QStringLiteral("LONGTEXT");
            } else {
                decl = c.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(c.size)
                                  : QStringLiteral("VARCHAR");
                if (c.size > 0)
                    checks << QStringLiteral("CONSTRAINT %1 CHECK (length(%2) <= %3)")
                                  .arg(quoted(QStringLiteral("zx_size:") + name + u'.' + where), q)
                                  .arg(c.size);
            }
            // NOCASE makes comparisons and key uniqueness ignore the case of ASCII letters.
            decl += QStringLiteral(" COLLATE NOCASE");
            break;
        }
        QString def = q + u' ' + decl;
        // Key columns are NOT NULL like required ones, except counters, which may be inserted as
        // NULL and filled in by their trigger.
        if ((c.required || inKey) && !isCounter(c.typeWord))
            def += QStringLiteral(" NOT NULL");
        if (!checks.isEmpty())
            def += u' ' + checks.join(u' ');
        defs << def;
    }
    // Composite keys and keys without a counter become a table-level PRIMARY KEY, in the order the
    // key columns were given.
    if (!counterKey && !keyOrder.isEmpty()) {
        QStringList keys;
        for (const QString& k : keyOrder)
            keys << quoted(k);
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    // Replacing the table also drops its indexes and triggers, so a second setTable or loadAccess
    // of the same name starts clean.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(name)));
    db.exec(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(name), defs.join(QStringLiteral(", "))));
    for (const QString& a : after)
        db.exec(a);
    // The table's zx_meta rows are replaced: deleted by name, compared without case, then written
    // again with positions 0, 1, 2 and so on in column order.
    Db::Statement del;
    db.prepare(del, QStringLiteral("DELETE FROM zx_meta WHERE tbl = ?"));
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(del.st, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    sqlite3_step(del.st);
    Db::Statement ins;
    db.prepare(ins,
               QStringLiteral("INSERT INTO zx_meta (tbl, pos, col, typeword) VALUES (?, ?, ?, ?)"));
    for (size_t i = 0; i < cols.size(); ++i) {
        const QByteArray cn = cols[i].name.toUtf8(), tw = cols[i].typeWord.toUtf8();
        // The same statement is reset and rebound for each column record.
        sqlite3_reset(ins.st);
        sqlite3_bind_text(ins.st, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(ins.st, 2, static_cast<int>(i));
        sqlite3_bind_text(ins.st, 3, cn.constData(), static_cast<int>(cn.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins.st, 4, tw.constData(), static_cast<int>(tw.size()), SQLITE_TRANSIENT);
        sqlite3_step(ins.st);
    }
}

// Binds a typed value for a column of the given kind; throws when it does not fit.
void bindTyped(sqlite3_stmt* st, int at, const QVariant& v, Kind kind, const QString& where) {
    // A missing or null value binds SQL NULL for every kind. The column's NOT NULL decides whether
    // that is accepted.
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, at);
        return;
    }
    bool ok = true;
    switch (kind) {
    case Kind::Long: {
        // Strings and numbers that Qt converts to an integer are accepted. A value such as "abc"
        // fails the conversion and reaches the throw below.
        const qlonglong n = v.toLongLong(&ok);
        if (ok) {
            sqlite3_bind_int64(st, at, n);
            return;
        }
        break;
    }
    case Kind::Double: {
        const double d = v.toDouble(&ok);
        if (ok) {
            sqlite3_bind_double(st, at, d);
            return;
        }
        break;
    }
    case Kind::Boolean:
        // Booleans never fail: any value is converted with toBool and stored as -1 or 0.
        sqlite3_bind_int(st, at, v.toBool() ? -1 : 0);
        return;
    case Kind::Date: {
        // A QDateTime is tried first, then a QDate at midnight. The text is written in the same
        // format that the column's GLOB check expects.
        QDateTime dt = v.toDateTime();
        if (!dt.isValid() && v.canConvert<QDate>() && v.toDate().isValid())
            dt = QDateTime(v.toDate(), QTime(0, 0));
        if (dt.isValid()) {
            const QByteArray t = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(st, at, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            return;
        }
        break;
    }
    // Binary and Text always bind, so only Long, Double and Date can reach the throw.
    case Kind::Binary: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, at, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case Kind::Text: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, at, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
    // Reached only through a break, after a Long, Double or Date conversion failed. where names
    // the table and column, or the SQL, for the message.
    throw AspRunnerError(QStringLiteral("%1: value '%2' does not fit the column type")
                             .arg(where, v.toString())
                             .toStdString());
}

// The QVariant type follows the stored storage class, adjusted by kind. An integer in a Boolean
// column becomes bool, so -1 becomes true. An integer in a Double column becomes double. Date text
// that parses in the stored format becomes QDateTime, and other text stays a string.
QVariant columnValue(sqlite3_stmt* st, int c, Kind kind) {
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        if (kind == Kind::Boolean)
            return sqlite3_column_int64(st, c) != 0;
        if (kind == Kind::Double)
            return sqlite3_column_double(st, c);
        return static_cast<qlonglong>(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, c);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                          sqlite3_column_bytes(st, c));
    // SQLITE_TEXT is handled by this default branch.
    default: {
        const QString t = QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        if (kind == Kind::Date) {
            const QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (dt.isValid())
                return dt;
        }
        return t;
    }
    }
}

// Inserts rows in one transaction; throws naming the table and row when the engine refuses one.
// An index of the table under its own name (unique: the engine refuses a second equal row).
void createIndex(Db& db, const QString& table, const QString& name, const QStringList& fields,
                 bool unique) {
    QStringList f;
    for (const QString& x : fields)
        f << quoted(x);
    // No IF NOT EXISTS: a second index under the same name makes exec throw. Callers build names
    // like "T.a_b", which SQLite takes as one quoted name.
    db.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoted(name), quoted(table),
                     f.join(QStringLiteral(", "))));
}

// All rows go in through one prepared statement listing every column in layout order. firstRow
// only shifts the 1-based row number in messages. For example, firstRow 5000 and the third row of
// the batch reports "row 5003".
void insertRows(Db& db, const QString& name, const std::vector<ColumnLayout>& cols,
                const std::vector<std::vector<QVariant>>& rows, qint64 firstRow = 0) {
    if (rows.empty())
        return;
    QStringList names, marks;
    std::vector<Kind> kinds;
    for (const ColumnLayout& c : cols) {
        names << quoted(c.name);
        marks << QStringLiteral("?");
        kinds.push_back(kindOf(c.typeWord));
    }
    Db::Statement ins;
    db.prepare(ins, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(quoted(name), names.join(QStringLiteral(", ")),
                             marks.join(QStringLiteral(", "))));
    // One transaction per call. Any failure rolls back, so a failed batch leaves none of its rows,
    // while batches committed earlier stay.
    db.exec(QStringLiteral("BEGIN"));
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (row.size() != cols.size()) {
            db.exec(QStringLiteral("ROLLBACK"));
            throw AspRunnerError(QStringLiteral("table %1: a row has %2 values for %3 columns")
                                     .arg(name)
                                     .arg(row.size())
                                     .arg(cols.size())
                                     .toStdString());
        }
        sqlite3_reset(ins.st);
        try {
            for (size_t i = 0; i < row.size(); ++i)
                bindTyped(ins.st, static_cast<int>(i) + 1, row[i], kinds[i],
                          QStringLiteral("table %1, column %2").arg(name, cols[i].name));
        } catch (...) {
            db.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        // Constraint failures show here, with the zx_ constraint name in SQLite's message. The
        // message is read before the statement is reset.
        if (sqlite3_step(ins.st) != SQLITE_DONE) {
            const QString why = db.error();
            sqlite3_reset(ins.st);
            db.exec(QStringLiteral("ROLLBACK"));
            throw AspRunnerError(QStringLiteral("table %1, row %2: %3")
                                     .arg(name)
                                     .arg(firstRow + static_cast<qint64>(r) + 1)
                                     .arg(why)
                                     .toStdString());
        }
    }
    db.exec(QStringLiteral("COMMIT"));
}

// Maps catalogue field types to type words that kindOf and createTable understand. Binary and
// LongBinary both become OLE, and every other type falls back to Text.
QString typeWordOf(const access::Field& f) {
    switch (f.type) {
    case access::dbBoolean:
        return QStringLiteral("Boolean");
    case access::dbByte:
        return QStringLiteral("Byte");
    case access::dbInteger:
        return QStringLiteral("Integer");
    case access::dbLong:
        return QStringLiteral("Long");
    case access::dbBigInt:
        return QStringLiteral("BigInt");
    case access::dbCurrency:
        return QStringLiteral("Currency");
    case access::dbSingle:
        return QStringLiteral("Single");
    case access::dbDouble:
        return QStringLiteral("Double");
    case access::dbDecimal:
        return QStringLiteral("Decimal");
    case access::dbDate:
        return QStringLiteral("Date");
    case access::dbMemo:
        return QStringLiteral("Memo");
    case access::dbBinary:
    case access::dbLongBinary:
        return QStringLiteral("OLE");
    default:
        return QStringLiteral("Text");
    }
}

// The bytes of a query-string part after %XX and "+" are undone, one character per byte:
// the page decodes them with its Response.CodePage (see asp_objects.vbs).
constexpr int kServerCodePage = 1252;

// '+' becomes a space and %XX becomes one byte. A '%' without two hex characters after it is kept
// as it is. The bytes are returned as Latin-1, one character each. For example, "a%41+b" gives "aA
// b".
QString queryPartBytes(const QString& s) {
    QByteArray bytes;
    const QByteArray in = s.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            bytes.append(' ');
        } else if (c == '%' && i + 2 < in.size()) {
            bool ok = false;
            const int v = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(static_cast<char>(v));
                i += 2;
            } else {
                bytes.append(c);
            }
        } else {
            bytes.append(c);
        }
    }
    return QString::fromLatin1(bytes);
}

// A posted text as the browser sends it: encoded in the code page of the page that holds the
// form, one character per byte.
QString formBytes(const QString& text, int codePage) {
    // Under 65001 the text becomes UTF-8 bytes, and otherwise Windows-1252 bytes. For example, "é"
    // posted from a UTF-8 page arrives as two characters.
    return QString::fromLatin1(codePage == 65001 ? text.toUtf8() : core::toWindows1252(text));
}

// Maps a state record's type letter to a value. E and N give an invalid QVariant, L gives an
// integer, D and C a double, B is true only for "1", and T is parsed as a date. Anything else is
// unescaped text.
QVariant valueFromState(const QString& type, const QString& text) {
    if (type == QStringLiteral("E") || type == QStringLiteral("N"))
        return {};
    if (type == QStringLiteral("L"))
        return text.toLongLong();
    if (type == QStringLiteral("D") || type == QStringLiteral("C"))
        return text.toDouble();
    if (type == QStringLiteral("B"))
        return text == QStringLiteral("1");
    if (type == QStringLiteral("T"))
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return unesc(text);
}

// Records have the form "key\ttype\tvalue", with the key escaped and compared without case. The
// first match wins. A missing file or key, or a record with fewer than three fields, gives an
// invalid QVariant.
QVariant readStateValue(const QString& path, const QString& key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList p = l.split(u'\t');
        if (p.size() >= 3 && unesc(p[0]).compare(key, Qt::CaseInsensitive) == 0)
            return valueFromState(p[1], p[2]);
    }
    return {};
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    // Hidden files are included and subfolders are walked, so the work copy matches the site
    // folder.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(from).relativeFilePath(path);
        const QFileInfo info(path);
        if (info.isDir())
            QDir().mkpath(QDir(to).filePath(rel));
        else if (!QFile::copy(path, QDir(to).filePath(rel)))
            throw AspRunnerError(QStringLiteral("cannot copy %1").arg(path).toStdString());
    }
}

// Lines added by the runner carry an empty file name and are shown as "(runner)". Page lines are
// shown with their file and line.
QString originText(const ScriptOrigin& o) {
    if (o.file.isEmpty())
        return QStringLiteral("(runner)");
    return QStringLiteral("%1 line %2").arg(o.file).arg(o.line);
}

} // namespace

// Only 65001 decodes as UTF-8. Every other code page the host reports is read as Windows-1252.
QString AspResponse::text() const {
    return codePage == 65001 ? QString::fromUtf8(body) : core::fromWindows1252(body);
}

// The site is copied to work/site, and work/state holds the database and the session files.
// Setting ZOLVENT_KEEP_ASP_WORK keeps the work folder after the site is destroyed, so it can be
// inspected.
AspSite::AspSite(const QString& siteFolder) : work_(std::make_unique<QTemporaryDir>()) {
    if (!QFileInfo(siteFolder).isDir())
        throw AspRunnerError(
            QStringLiteral("site folder not found: %1").arg(siteFolder).toStdString());
    if (!work_->isValid())
        throw AspRunnerError("cannot create a temporary work folder");
    if (qEnvironmentVariableIsSet("ZOLVENT_KEEP_ASP_WORK"))
        work_->setAutoRemove(false);
    copyTree(siteFolder, root());
    QDir().mkpath(stateDir());
}

// QTemporaryDir deletes the work folder here, unless auto-removal was switched off in the
// constructor.
AspSite::~AspSite() = default;

QString AspSite::root() const {
    return work_->filePath(QStringLiteral("site"));
}

QString AspSite::stateDir() const {
    return work_->filePath(QStringLiteral("state"));
}

// The database sits in the state folder, which the page's script reaches through Zx_WorkDir.
QString AspSite::databasePath() const {
    return stateDir() + QStringLiteral("/site.db");
}

// Key columns are collected in the order given, which fixes the order of a composite key. The
// table and its metadata are replaced, then the rows are inserted in one transaction.
void AspSite::setTable(const QString& name, const std::vector<AspColumn>& columns,
                       const std::vector<std::vector<QVariant>>& rows) {
    if (columns.empty())
        throw AspRunnerError(QStringLiteral("table %1: no columns").arg(name).toStdString());
    std::vector<ColumnLayout> columnDefs;
    QStringList keys;
    for (const AspColumn& c : columns) {
        columnDefs.push_back({c.name, c.type, c.key, c.required, c.size});
        if (c.key)
            keys << c.name;
    }
    Db db(databasePath());
    createTable(db, name, columnDefs, keys);
    insertRows(db, name, columnDefs, rows);
}

// The index is named after the table and its fields, for example "T.a_b". Adding the same index
// twice, or indexing a missing table, throws.
void AspSite::addIndex(const QString& table, const QStringList& fields, bool unique) {
    Db db(databasePath());
    createIndex(db, table, table + u'.' + fields.join(u'_'), fields, unique);
}

// Loads tables, and saved queries as views, from an Access file. System and linked tables are
// skipped. An empty list loads everything, and names are otherwise matched without case. The
// loaded names are returned, tables before views.
QStringList AspSite::loadAccess(const QString& accessFile, const QStringList& tables) {
    access::Catalogue cat;
    try {
        cat = access::readCatalogue(accessFile);
    } catch (const std::exception& e) {
        throw AspRunnerError(QStringLiteral("cannot read %1: %2")
                                 .arg(accessFile, QString::fromUtf8(e.what()))
                                 .toStdString());
    }
    Db db(databasePath());
    QStringList loaded;
    for (const access::Table& t : cat.tables) {
        if (t.isSystem() || t.isLinked())
            continue;
        if (!tables.isEmpty() && !tables.contains(t.name, Qt::CaseInsensitive))
            continue;
        const QStringList key = t.primaryKey();
        std::vector<ColumnLayout> columnDefs;
        for (const access::Field& f : t.fields) {
            // Columns from the catalogue are never marked required. A size is kept only for Text
            // fields.
            ColumnLayout c{f.name, typeWordOf(f), key.contains(f.name, Qt::CaseInsensitive), false,
                           f.type == access::dbText ? f.size : 0};
            // A one-field Long key is taken for an AutoNumber (the catalogue does not say).
            if (key.size() == 1 && c.key && f.type == access::dbLong)
                c.typeWord = QStringLiteral("Counter");
            // GUID fields are stored as Text of at most 38 characters.
            if (f.type == access::dbGUID) {
                c.typeWord = QStringLiteral("Text");
                c.size = 38;
            }
            columnDefs.push_back(c);
        }
        createTable(db, t.name, columnDefs, key);
        // Primary-key indexes are already covered by createTable. Other indexes with fields are
        // rebuilt under "table.index".
        for (const access::Index& i : t.indexes)
            if (!i.primary && !i.fields.isEmpty())
                createIndex(db, t.name, t.name + u'.' + i.name, i.fields, i.unique);
        qint64 first = 0;
        // Rows are read 5000 at a time, each page in its own transaction. If a later page fails,
        // the earlier pages stay in the table. The loop ends on atEnd or an empty page.
        for (;;) {
            access::RowPage page;
            try {
                page = access::readRows(accessFile, t.name, first, 5000);
            } catch (const std::exception& e) {
                throw AspRunnerError(QStringLiteral("cannot read the rows of %1 in %2: %3")
                                         .arg(t.name, accessFile, QString::fromUtf8(e.what()))
                                         .toStdString());
            }
            insertRows(db, t.name, columnDefs, page.rows, first);
            first += static_cast<qint64>(page.rows.size());
            if (page.atEnd || page.rows.empty())
                break;
        }
        loaded << t.name;
    }
    // Saved select and union queries become views, so that queries built on queries run.
    // One that cannot be translated is left out (a query using it finds no such table).
    for (const access::Query& q : cat.queries) {
        // Names beginning with '~' are skipped, as are queries of any type other than select and
        // set operation.
        if (q.name.startsWith(u'~') ||
            (q.type != access::dbQSelect && q.type != access::dbQSetOperation))
            continue;
        if (!tables.isEmpty() && !tables.contains(q.name, Qt::CaseInsensitive))
            continue;
        std::string sql, why;
        accesssql::Options options;
        // Saved queries are translated with ansi89Wildcards on, while query() uses the default
        // options.
        options.ansi89Wildcards = true;
        if (!accesssql::translate(q.sql.toStdString(), sql, why, options))
            continue;
        // An existing view of the same name is replaced.
        db.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoted(q.name)));
        db.exec(QStringLiteral("CREATE VIEW %1 AS %2")
                    .arg(quoted(q.name), QString::fromStdString(sql)));
        loaded << q.name;
    }
    // Checked only after everything is loaded. A requested query whose translation failed also
    // ends here.
    for (const QString& want : tables)
        if (!loaded.contains(want, Qt::CaseInsensitive))
            throw AspRunnerError(
                QStringLiteral("%1 has no table named %2").arg(accessFile, want).toStdString());
    return loaded;
}

// Reads a whole table with typed values, in rowid order. The database file must already exist,
// since opening it would otherwise create an empty one. The name is looked up without case among
// tables only, not views, and the returned name keeps the stored spelling.
AspTable AspSite::table(const QString& name) const {
    if (!QFileInfo::exists(databasePath()))
        throw AspRunnerError(QStringLiteral("no table named %1 (the site has no database yet)")
                                 .arg(name)
                                 .toStdString());
    Db db(databasePath());
    AspTable out;
    {
        Db::Statement find;
        db.prepare(
            find,
            QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(find.st, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(find.st) != SQLITE_ROW)
            throw AspRunnerError(QStringLiteral("no table named %1").arg(name).toStdString());
        out.name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find.st, 0)));
    }
    // Column names are lower-cased as keys, so metadata lookups ignore case like SQLite does.
    std::map<QString, QString> words;
    {
        Db::Statement meta;
        db.prepare(meta, QStringLiteral("SELECT col, typeword FROM zx_meta WHERE tbl = ?"));
        const QByteArray n = out.name.toUtf8();
        sqlite3_bind_text(meta.st, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(meta.st) == SQLITE_ROW)
            words[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(meta.st, 0)))
                      .toLower()] =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(meta.st, 1)));
    }
    Db::Statement rows;
    db.prepare(rows, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoted(out.name)));
    const int n = sqlite3_column_count(rows.st);
    std::vector<Kind> kinds;
    for (int c = 0; c < n; ++c) {
        const QString col = QString::fromUtf8(sqlite3_column_name(rows.st, c));
        // count is tested before operator[], so a missing column adds no empty entry to the map.
        QString word = words.count(col.toLower()) ? words[col.toLower()] : QString();
        if (word.isEmpty()) {
            const QString decl = QString::fromUtf8(sqlite3_column_decltype(rows.st, c)).toUpper();
            // A column with no metadata falls back on its declared type. The order matters: INT is
            // tested first, so SMALLINT gives Long, and DATETIME gives Date.
            word =
                decl.contains(QStringLiteral("INT"))    ? QStringLiteral("Long")
                : decl.contains(QStringLiteral("DATE")) ? QStringLiteral("Date")
                : decl.contains(QStringLiteral("BOOL")) ? QStringLiteral("Boolean")
                : (decl.contains(QStringLiteral("DOUB")) || decl.contains(QStringLiteral("REAL")) ||
                   decl.contains(QStringLiteral("FLOA")))
                    ? QStringLiteral("Double")
                    : QStringLiteral("Text");
        }
        out.columns.push_back({col, word});
        kinds.push_back(kindOf(word));
    }
    int rc;
    while ((rc = sqlite3_step(rows.st)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        for (int c = 0; c < n; ++c)
            row.push_back(columnValue(rows.st, c, kinds[static_cast<size_t>(c)]));
        out.rows.push_back(std::move(row));
    }
    // The loop ends on SQLITE_DONE or an error. An error throws instead of returning a partial
    // table.
    if (rc != SQLITE_DONE)
        throw AspRunnerError(
            QStringLiteral("table %1: %2").arg(out.name, db.error()).toStdString());
    return out;
}

// The Access SQL is translated, then parameters are bound by their QVariant type. Bool binds -1 or
// 0, QDate and QDateTime bind as date text, Double binds a real, Int and LongLong bind an integer,
// and anything else binds as text.
std::vector<std::vector<QVariant>> AspSite::query(const QString& sql,
                                                  const std::vector<QVariant>& params) const {
    Db db(databasePath());
    std::string translated, why;
    if (!accesssql::translate(sql.toStdString(), translated, why))
        throw AspRunnerError(
            QStringLiteral("%1: %2").arg(sql, QString::fromStdString(why)).toStdString());
    Db::Statement st;
    db.prepare(st, QString::fromStdString(translated));
    for (size_t i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const Kind kind =
            v.typeId() == QMetaType::Bool                                            ? Kind::Boolean
            : (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) ? Kind::Date
            : v.typeId() == QMetaType::Double                                        ? Kind::Double
            : (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)    ? Kind::Long
                                                                                     : Kind::Text;
        bindTyped(st.st, static_cast<int>(i) + 1, v, kind, sql);
    }
    std::vector<std::vector<QVariant>> out;
    const int n = sqlite3_column_count(st.st);
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        // Only DATE and BOOL in the declared type change the result. Other columns, and computed
        // expressions that have no declared type, come back by storage class.
        for (int c = 0; c < n; ++c) {
            const QString decl = QString::fromUtf8(sqlite3_column_decltype(st.st, c)).toUpper();
            const Kind kind = decl.contains(QStringLiteral("DATE"))   ? Kind::Date
                              : decl.contains(QStringLiteral("BOOL")) ? Kind::Boolean
                                                                      : Kind::Text;
            row.push_back(columnValue(st.st, c, kind));
        }
        out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        throw AspRunnerError(QStringLiteral("%1: %2").arg(sql, db.error()).toStdString());
    return out;
}

// Reads what the page's Session held after the last request, from the state file the emulation
// writes.
QVariant AspSite::session(const QString& key) const {
    return readStateValue(stateDir() + QStringLiteral("/session.txt"), key);
}

QVariant AspSite::application(const QString& key) const {
    return readStateValue(stateDir() + QStringLiteral("/application.txt"), key);
}

// Each line is an escaped name and value separated by a tab. A line without a tab gives an empty
// value, and a later duplicate name overwrites an earlier one.
std::map<QString, QString> AspSite::cookies() const {
    std::map<QString, QString> jar;
    const QString path = stateDir() + QStringLiteral("/cookies.txt");
    if (!QFileInfo::exists(path))
        return jar;
    for (const QString& l : readAll(path).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList p = l.split(u'\t');
        jar[unesc(p.value(0))] = unesc(p.value(1));
    }
    return jar;
}

// The whole file is rewritten in the map's name order, so the jar on disk always matches the last
// saved state.
void AspSite::saveCookies(const std::map<QString, QString>& jar) const {
    QString text;
    for (const auto& [k, v] : jar)
        text += esc(k) + u'\t' + esc(v) + u'\n';
    writeUtf8(stateDir() + QStringLiteral("/cookies.txt"), text);
}

// Names match exactly, with case.
QString AspSite::cookie(const QString& name) const {
    const auto jar = cookies();
    const auto it = jar.find(name);
    return it == jar.end() ? QString() : it->second;
}

// An empty value removes the cookie instead of storing an empty one.
void AspSite::setCookie(const QString& name, const QString& value) {
    auto jar = cookies();
    if (value.isEmpty())
        jar.erase(name);
    else
        jar[name] = value;
    saveCookies(jar);
}

// Drops the session values and cookies, and moves the session id on by one. For example, a file
// holding 7 becomes 8. A missing file counts as 1, so the first new id is 2.
void AspSite::newSession() {
    QFile::remove(stateDir() + QStringLiteral("/session.txt"));
    QFile::remove(stateDir() + QStringLiteral("/cookies.txt"));
    const QString idPath = stateDir() + QStringLiteral("/sessionid.txt");
    QFile f(idPath);
    qlonglong id = 1;
    if (f.open(QIODevice::ReadOnly))
        id = QString::fromUtf8(f.readAll()).trimmed().toLongLong();
    f.close();
    writeUtf8(idPath, QString::number(id + 1));
}

// Clears application state, then starts a new session, as a restarted application would.
void AspSite::restartApplication() {
    QFile::remove(stateDir() + QStringLiteral("/application.txt"));
    newSession();
}

// Kept for every later request. They are sent after the default server variables, in the order
// they were added, and nothing removes them.
void AspSite::setServerVariable(const QString& name, const QString& value) {
    extraVars_.emplace_back(name, value);
}

// A GET carries no form.
AspResponse AspSite::get(const QString& page, const QString& query) {
    return request(QStringLiteral("GET"), page, query, {});
}

AspResponse AspSite::post(const QString& page, const AspForm& form, const QString& query) {
    return request(QStringLiteral("POST"), page, query, form);
}

// The browser keeps the cookies a response sets: "name=value; attributes" (a Set-Cookie header
// written with AddHeader) or Response.Cookies values; an empty value or a past expiry deletes.
void AspSite::keepCookies(const QStringList& setCookies) const {
    // Nothing to keep means the jar is not rewritten.
    if (setCookies.isEmpty())
        return;
    auto jar = cookies();
    for (const QString& one : setCookies) {
        // Only the text before the first ';' is the name=value pair. An entry with no '=' or an
        // empty name is skipped.
        const QString pair = one.section(u';', 0, 0).trimmed();
        const qsizetype eq = pair.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString name = pair.left(eq).trimmed();
        const QString value = pair.mid(eq + 1).trimmed();
        // The expiry test is a text match: "1970" anywhere in the whole entry removes the cookie.
        if (value.isEmpty() || one.contains(QStringLiteral("1970"), Qt::CaseInsensitive))
            jar.erase(name);
        else
            jar[name] = value;
    }
    saveCookies(jar);
}

// The form text is turned into the bytes a browser would post from a page in requestCodePage_,
// then passed to run.
AspResponse AspSite::request(const QString& method, const QString& page, const QString& query,
                             const AspForm& form) {
    AspForm bytes;
    for (const auto& [k, v] : form)
        bytes.emplace_back(formBytes(k, requestCodePage_), formBytes(v, requestCodePage_));
    return run(method, page, query, bytes);
}

// Serves one request for a named visitor. The caller's cookies and the raw urlencoded body are
// used for this request. setCookies, when given, receives the cookie changes the page made.
AspResponse AspSite::browserRequest(const QString& method, const QString& page,
                                    const QString& query, const QByteArray& formBody,
                                    const std::map<QString, QString>& cookies,
                                    const QString& visitor, QStringList* setCookies) {
    // The visitor's Session is swapped into the state folder for the request and back after it.
    const QString visitorDir = stateDir() + QStringLiteral("/visitors/") + visitor;
    QDir().mkpath(visitorDir);
    const QStringList sessionFiles = {QStringLiteral("session.txt"),
                                      QStringLiteral("sessionid.txt")};
    // The current session files are removed first, so one visitor never runs with another's
    // session.
    for (const QString& f : sessionFiles) {
        QFile::remove(stateDir() + u'/' + f);
        if (QFileInfo::exists(visitorDir + u'/' + f))
            QFile::copy(visitorDir + u'/' + f, stateDir() + u'/' + f);
    }
    // A visitor without a saved id gets the next number from visitors/count.txt, offset by
    // 100000000. For example, count 0 becomes 1, and the id is 100000001.
    if (!QFileInfo::exists(stateDir() + QStringLiteral("/sessionid.txt"))) {
        // A new visitor gets a new SessionID.
        const QString counterPath = stateDir() + QStringLiteral("/visitors/count.txt");
        QFile counter(counterPath);
        qlonglong n = 0;
        if (counter.open(QIODevice::ReadOnly))
            n = QString::fromUtf8(counter.readAll()).trimmed().toLongLong();
        counter.close();
        writeUtf8(counterPath, QString::number(n + 1));
        writeUtf8(stateDir() + QStringLiteral("/sessionid.txt"),
                  QString::number(100000000 + n + 1));
    }
    // The caller's cookies replace the whole jar for this request.
    saveCookies(cookies);
    AspForm form;
    // The body is read as Latin-1, so every byte stays one character before splitting on '&' and
    // decoding. A pair without '=' gets an empty value.
    for (const QString& pair : QString::fromLatin1(formBody).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        form.emplace_back(queryPartBytes(eq < 0 ? pair : pair.left(eq)),
                          eq < 0 ? QString() : queryPartBytes(pair.mid(eq + 1)));
    }
    AspResponse r = run(method, page, query, form);
    // Copied back only when run returns. If run throws, the visitor's saved files stay as they
    // were.
    for (const QString& f : sessionFiles) {
        QFile::remove(visitorDir + u'/' + f);
        if (QFileInfo::exists(stateDir() + u'/' + f))
            QFile::copy(stateDir() + u'/' + f, visitorDir + u'/' + f);
    }
    // A new or changed cookie is reported as "name=value". A cookie the page removed is reported
    // as "name=" with nothing after it.
    if (setCookies) {
        const auto after = this->cookies();
        for (const auto& [k, v] : after) {
            const auto was = cookies.find(k);
            if (was == cookies.end() || was->second != v)
                *setCookies << k + u'=' + v;
        }
        for (const auto& [k, v] : cookies)
            if (!after.count(k))
                *setCookies << k + u'=';
    }
    return r;
}

// Builds, runs and reads back one request. A page that cannot be read gives 404 when the error has
// no line, and 500 with file and line otherwise. Host results come back through the request folder
// and the state folder's meta file.
AspResponse AspSite::run(const QString& method, const QString& page, const QString& query,
                         const AspForm& form) {
    AspResponse r;
    PageSource src;
    try {
        src = readPage(root(), page);
    } catch (const PageError& e) {
        if (e.line == 0) {
            r.status = 404;
            r.statusLine = QStringLiteral("404 Not Found");
            r.error = e.message;
            return r;
        }
        r.status = 500;
        r.statusLine = QStringLiteral("500 Internal Server Error");
        r.error = QStringLiteral("%1 line %2: %3").arg(e.file).arg(e.line).arg(e.message);
        return r;
    }
    // The first file of the page source is the page itself. scriptName turns its relative path
    // into a root-relative URL.
    const QString pagePath = src.files.value(0);
    const QString scriptName = u'/' + pagePath;

    ScriptBuilder b;
    // The emulation scripts come first, then the setup lines, so the setup can call their objects.
    // Zx_Begin and Zx_Finish then surround the page.
    b.addRunnerText(readAll(emulationDir() + QStringLiteral("/compat.vbs")),
                    QStringLiteral("emulation/compat.vbs"));
    b.addRunnerText(readAll(emulationDir() + QStringLiteral("/asp_objects.vbs")),
                    QStringLiteral("emulation/asp_objects.vbs"));
    b.addRunnerText(readAll(emulationDir() + QStringLiteral("/ado.vbs")),
                    QStringLiteral("emulation/ado.vbs"));
    // An empty origin marks runner lines, and originText shows them as "(runner)".
    const ScriptOrigin setup{QString(), 0};
    auto line = [&](const QString& l) { b.addLine(l, setup); };
    line(QStringLiteral("Zx_WorkDir = ") + vbLiteral(winPath(stateDir())));
    line(QStringLiteral("Zx_SiteDir = ") + vbLiteral(winPath(root())));
    line(QStringLiteral("Zx_ScriptName = ") + vbLiteral(scriptName));
    // The page's own @CodePage, given to the emulation for decoding the page's literal text.
    line(QStringLiteral("Zx_FileCodePage = %1").arg(src.codePage));
    // As on IIS: @CodePage says only how the file's literal text is encoded; written values
    // use Response.CodePage, which starts from the server's code page (AspCodePage, 1252).
    line(QStringLiteral("Response.CodePage = %1").arg(kServerCodePage));
    // Query pairs are decoded to bytes, one character each, while QUERY_STRING below keeps the raw
    // text. A key without '=' gets an empty value.
    for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const QString k = queryPartBytes(eq < 0 ? pair : pair.left(eq));
        const QString v = eq < 0 ? QString() : queryPartBytes(pair.mid(eq + 1));
        line(QStringLiteral("Zx_Req.AddQuery %1, %2").arg(vbLiteral(k), vbLiteral(v)));
    }
    for (const auto& [k, v] : form)
        line(QStringLiteral("Zx_Req.AddForm %1, %2").arg(vbLiteral(k), vbLiteral(v)));
    QStringList cookieHeader;
    // The jar's cookies reach the page twice: as Request.Cookies, and joined as an HTTP_COOKIE
    // header such as "a=1; b=2".
    for (const auto& [k, v] : cookies()) {
        line(QStringLiteral("Zx_Req.AddCookie %1, %2").arg(vbLiteral(k), vbLiteral(v)));
        cookieHeader << k + u'=' + v;
    }
    // Fixed server variables describing a request to localhost. CONTENT_TYPE is empty unless the
    // method is POST.
    std::vector<std::pair<QString, QString>> vars = {
        {"REQUEST_METHOD", method},
        {"SCRIPT_NAME", scriptName},
        {"URL", scriptName},
        {"PATH_INFO", scriptName},
        {"QUERY_STRING", query},
        {"PATH_TRANSLATED", winPath(QDir(root()).filePath(pagePath))},
        {"APPL_PHYSICAL_PATH", winPath(root()) + u'\\'},
        {"APPL_MD_PATH", "/LM/W3SVC/1/ROOT"},
        {"SERVER_NAME", "localhost"},
        {"HTTP_HOST", "localhost"},
        {"SERVER_PORT", "80"},
        {"SERVER_PROTOCOL", "HTTP/1.1"},
        {"SERVER_SOFTWARE", "Microsoft-IIS/10.0"},
        {"HTTPS", "off"},
        {"REMOTE_ADDR", "127.0.0.1"},
        {"REMOTE_HOST", "127.0.0.1"},
        {"LOCAL_ADDR", "127.0.0.1"},
        {"HTTP_USER_AGENT", "Mozilla/5.0 (zolvent test runner)"},
        {"CONTENT_TYPE",
         method == QStringLiteral("POST") ? "application/x-www-form-urlencoded" : ""},
        {"HTTP_COOKIE", cookieHeader.join(QStringLiteral("; "))},
    };
    for (const auto& v : extraVars_)
        vars.push_back(v);
    for (const auto& [k, v] : vars)
        line(QStringLiteral("Zx_Req.SetVar %1, %2").arg(vbLiteral(k), vbLiteral(v)));
    line(QStringLiteral("Zx_Begin"));
    b.addPage(src);
    line(QStringLiteral("Zx_Finish"));

    // The request folder is emptied each run, so the retry test below can rely on the body and
    // error files existing only if this run wrote them.
    const QString reqDir = work_->filePath(QStringLiteral("request"));
    QDir(reqDir).removeRecursively();
    QDir().mkpath(reqDir);
    const QString scriptPath = reqDir + QStringLiteral("/page.vbs");
    const QString bodyPath = reqDir + QStringLiteral("/body.bin");
    const QString errorsPath = reqDir + QStringLiteral("/errors.txt");
    writeUtf8(scriptPath, b.script());
    // Removed before the run, so its presence afterwards proves this run wrote it.
    QFile::remove(stateDir() + QStringLiteral("/meta.txt"));

    QString diagnostics;
    int rc = 0;
    // The host answers 0, 2 (script errors) or 3 and always leaves its body file; Wine's own
    // exit code 1 with neither a body nor an error file means the host never started (seen
    // under heavy load): nothing of the page ran, so the request is sent again, twice at most.
    for (int attempt = 0; attempt < 3; ++attempt) {
        rc = Wine::instance().runHost(
            {QStringLiteral("run"), winPath(scriptPath), winPath(bodyPath), winPath(errorsPath)},
            &diagnostics);
        if (rc != 1 || QFileInfo::exists(bodyPath) || QFileInfo::exists(errorsPath))
            break;
    }
    // No body file leaves the body empty.
    QFile body(bodyPath);
    if (body.open(QIODevice::ReadOnly))
        r.body = body.readAll();

    // Each error line from the generated script is mapped back to its page file and line. Several
    // errors are joined by newlines.
    for (const HostError& e : readHostErrors(errorsPath)) {
        if (!r.error.isEmpty())
            r.error += u'\n';
        r.error += QStringLiteral("%1: %2").arg(originText(b.origin(e.line)), e.text);
    }

    const QString metaPath = stateDir() + QStringLiteral("/meta.txt");
    QStringList setCookies;
    if (QFileInfo::exists(metaPath)) {
        // Each line is a tag followed by tab-separated escaped values. CHARSET appends to the
        // Content-Type value already there, so it only combines with a CONTENTTYPE line that came
        // before it.
        for (const QString& l : readAll(metaPath).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList p = l.split(u'\t');
            const QString tag = p.value(0);
            if (tag == QStringLiteral("STATUS"))
                r.statusLine = unesc(p.value(1));
            else if (tag == QStringLiteral("REDIRECT"))
                r.redirect = unesc(p.value(1));
            else if (tag == QStringLiteral("CONTENTTYPE"))
                r.headers[QStringLiteral("Content-Type")] = unesc(p.value(1));
            else if (tag == QStringLiteral("CHARSET") && !p.value(1).isEmpty())
                r.headers[QStringLiteral("Content-Type")] +=
                    QStringLiteral("; charset=") + unesc(p.value(1));
            else if (tag == QStringLiteral("CODEPAGE"))
                r.codePage = p.value(1).toInt();
            else if (tag == QStringLiteral("FETCHED")) {
                r.rowsFetched = p.value(1).toInt();
                r.queriesRun = p.value(2).toInt();
            } else if (tag == QStringLiteral("HEADER"))
                r.headers[unesc(p.value(1))] = unesc(p.value(2));
            else if (tag == QStringLiteral("COOKIE"))
                r.headers[QStringLiteral("Set-Cookie")] +=
                    unesc(p.value(1)) + u'=' + unesc(p.value(2)) + u';';
            // A separate chain, so both COOKIE lines and Set-Cookie headers written through HEADER
            // feed the cookie jar.
            if (tag == QStringLiteral("COOKIE"))
                setCookies << unesc(p.value(1)) + u'=' + unesc(p.value(2));
            else if (tag == QStringLiteral("HEADER") &&
                     unesc(p.value(1)).compare(QStringLiteral("Set-Cookie"), Qt::CaseInsensitive) ==
                         0)
                setCookies << unesc(p.value(2));
        }
        // The status is the first word of the status line, such as 302 from "302 Object moved". A
        // line without a leading number gives 0.
        r.status = r.statusLine.section(u' ', 0, 0).toInt();
        keepCookies(setCookies);
    } else if (r.error.isEmpty()) {
        r.error = QStringLiteral("the page ended without a response (host exit code %1) %2")
                      .arg(rc)
                      .arg(diagnostics.left(2000));
    }
    // Any error forces 500, whatever status the page set.
    if (!r.error.isEmpty()) {
        r.status = 500;
        r.statusLine = QStringLiteral("500 Internal Server Error");
    }
    return r;
}

void setWinePrefix(const QString& folder) {
    // Takes effect only before the first Wine::instance call, because the constructor reads the
    // value once.
    std::lock_guard<std::mutex> lock(prefixMutex);
    chosenPrefix = folder;
}

bool wineFound() {
    // The first call constructs the singleton and looks up the programs, but does not prepare a
    // prefix.
    return Wine::instance().found();
}

void startEngine() {
    // Prepares Wine if that has not happened yet, then keeps a host process alive until
    // stopEngine.
    Wine::instance().startIdle();
}

void stopEngine() {
    Wine::instance().stopIdle();
}

// ---- compile check ----

QString CompileResult::report() const {
    // One "file:line: message" line per error, in the order the errors were stored.
    QStringList out;
    for (const CompileError& e : errors)
        out << QStringLiteral("%1:%2: %3").arg(e.file).arg(e.line).arg(e.message);
    return out.join(u'\n');
}

namespace {

// lines[i] is the page line of text[i], so positions in text can be mapped back to the page.
struct HtmlView {
    QString text;
    std::vector<int> lines;
};

// The page's own literal text with ASP pieces replaced: what the browser's scripts look like.
HtmlView htmlView(const PageSource& src, const QString& file) {
    HtmlView v;
    // Only tokens of the given file count, so included files' text is left out. Code blocks vanish
    // entirely. An expression becomes "0" with one line entry, so `var n = <%= n %>;` reads `var n
    // = 0;`.
    for (const PageToken& t : src.tokens) {
        if (t.file != file)
            continue;
        if (t.kind == PageToken::Text) {
            v.text += t.text;
            v.lines.insert(v.lines.end(), t.charLines.begin(), t.charLines.end());
        } else if (t.kind == PageToken::Expr) {
            v.text += u'0';
            v.lines.push_back(t.line);
        }
    }
    return v;
}

// node --check parses the file without running it, within 60 s. On failure, the line comes from a
// trailing ":N" on the first line of standard error. The message is the first line mentioning
// Error that is not a stack frame, or else the last line.
void nodeCheck(const QString& node, const QString& jsPath, const QString& file,
               const std::vector<int>* lineMap, int firstLine, CompileResult& result) {
    QProcess p;
    p.start(node, {QStringLiteral("--check"), jsPath});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        result.errors.push_back({file, firstLine, QStringLiteral("node --check did not finish")});
        return;
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return;
    const QString err = QString::fromUtf8(p.readAllStandardError());
    static const QRegularExpression where(QStringLiteral(R"(:(\d+)\s*$)"),
                                          QRegularExpression::MultilineOption);
    int line = 0;
    const auto m = where.match(err.section(u'\n', 0, 0));
    if (m.hasMatch())
        line = m.captured(1).toInt();
    QString message;
    for (const QString& l : err.split(u'\n'))
        if (l.contains(QStringLiteral("Error")) && !l.startsWith(QStringLiteral("    at "))) {
            message = l.trimmed();
            break;
        }
    if (message.isEmpty())
        message = err.trimmed().section(u'\n', -1);
    // With a map, script line N becomes the page line at N-1, and an unknown or out-of-range line
    // falls back to firstLine. Without a map, the script's own line is kept, and it is 0 when none
    // was found.
    int mapped = line;
    if (lineMap)
        mapped = (line >= 1 && line <= static_cast<int>(lineMap->size())) ? (*lineMap)[line - 1]
                                                                          : firstLine;
    result.errors.push_back({file, mapped, QStringLiteral("JavaScript: ") + message});
}

} // namespace

// Checks a whole site without running it. Every .asp and .inc file is compiled by the host, and
// every inline browser script and .js file is parsed by node. Files are visited in sorted order,
// and the errors come back deduplicated.
CompileResult checkCompiles(const QString& siteFolder) {
    CompileResult result;
    if (!QFileInfo(siteFolder).isDir())
        throw AspRunnerError(
            QStringLiteral("site folder not found: %1").arg(siteFolder).toStdString());
    const QString node = findFirst(
        {qEnvironmentVariable("ZOLVENT_NODE"), QStringLiteral("node"), QStringLiteral("nodejs")});
    if (node.isEmpty())
        throw AspRunnerError(
            "node not found: install the Debian package 'nodejs' ('make test' installs it)");
    QTemporaryDir tmp;
    if (!tmp.isValid())
        throw AspRunnerError("cannot create a temporary folder");

    QStringList pages, scripts;
    // Hidden files and subfolders are included. Paths are kept relative to the site folder for
    // messages.
    QDirIterator it(siteFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(siteFolder).relativeFilePath(path);
        const QString ext = QFileInfo(path).suffix().toLower();
        if (ext == QStringLiteral("asp") || ext == QStringLiteral("inc"))
            pages << rel;
        else if (ext == QStringLiteral("js"))
            scripts << rel;
    }
    pages.sort();
    scripts.sort();

    struct Pending {
        QString file;
        ScriptBuilder builder;
        QString path;
    };
    std::vector<Pending> pending;
    int jsCount = 0;
    for (const QString& page : pages) {
        ++result.filesChecked;
        PageSource src;
        try {
            src = readPage(siteFolder, page);
        } catch (const PageError& e) {
            result.errors.push_back({e.file, e.line, e.message});
            continue;
        }
        Pending p;
        p.file = page;
        p.builder.addPage(src);
        // Script files are numbered by their index in pending, which is the index the host reports
        // in a record's script field.
        p.path = tmp.filePath(QStringLiteral("page%1.vbs").arg(pending.size()));
        writeUtf8(p.path, p.builder.script());
        pending.push_back(std::move(p));

        // Inline browser scripts of this file.
        const HtmlView view = htmlView(src, page);
        static const QRegularExpression block(
            QStringLiteral(R"(<script\b([^>]*)>(.*?)</script\s*>)"),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression serverSide(QStringLiteral(R"(runat\s*=\s*["']?server)"),
                                                   QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression typeAttr(QStringLiteral(R"(\btype\s*=\s*["']?([^"'\s>]+))"),
                                                 QRegularExpression::CaseInsensitiveOption);
        auto blocks = block.globalMatch(view.text);
        while (blocks.hasNext()) {
            const auto m = blocks.next();
            const QString attrs = m.captured(1);
            // Blocks marked runat=server are skipped. A type naming neither JavaScript, ECMAScript
            // nor module is also skipped, while a block without a type counts as JavaScript.
            if (serverSide.match(attrs).hasMatch())
                continue;
            const auto type = typeAttr.match(attrs);
            if (type.hasMatch()) {
                const QString t = type.captured(1).toLower();
                if (!t.contains(QStringLiteral("javascript")) &&
                    !t.contains(QStringLiteral("ecmascript")) && t != QStringLiteral("module"))
                    continue;
            }
            const QString content = m.captured(2);
            if (content.trimmed().isEmpty())
                continue;
            std::vector<int> map;
            const qsizetype start = m.capturedStart(2);
            map.push_back(view.lines[start]);
            for (qsizetype i = 0; i < content.size(); ++i)
                if (content[i] == u'\n' &&
                    start + i + 1 < static_cast<qsizetype>(view.lines.size()))
                    map.push_back(view.lines[start + i + 1]);
            const QString js = tmp.filePath(QStringLiteral("inline%1.js").arg(jsCount++));
            writeUtf8(js, content);
            nodeCheck(node, js, page, &map, map.front(), result);
        }
    }
    for (const QString& s : scripts) {
        ++result.filesChecked;
        nodeCheck(node, QDir(siteFolder).filePath(s), s, nullptr, 1, result);
    }

    // The engine compiles the pages in batches, one fresh engine per page.
    const size_t batch = 40;
    // Pages go to the host 40 at a time. For example, 95 pages take three runs of 40, 40 and 15.
    for (size_t from = 0; from < pending.size(); from += batch) {
        const size_t to = std::min(pending.size(), from + batch);
        const QString errorsPath = tmp.filePath(QStringLiteral("errors%1.txt").arg(from));
        QStringList args{QStringLiteral("check"), winPath(errorsPath)};
        for (size_t i = from; i < to; ++i)
            args << winPath(pending[i].path);
        QString diagnostics;
        const int rc = Wine::instance().runHost(args, &diagnostics);
        const auto errors = readHostErrors(errorsPath);
        // Compile errors give a nonzero exit code together with error records. A nonzero exit with
        // no records is a host failure and ends the whole check.
        if (rc != 0 && errors.empty())
            throw AspRunnerError(QStringLiteral("the VBScript host failed (exit code %1): %2")
                                     .arg(rc)
                                     .arg(diagnostics)
                                     .toStdString());
        for (const HostError& e : errors) {
            // The reported script index counts within this batch, so the batch start is added to
            // find the page.
            const Pending& p = pending[from + static_cast<size_t>(e.script)];
            const ScriptOrigin o = p.builder.origin(e.line);
            // A line the builder cannot place in a file is attributed to the page itself.
            result.errors.push_back({o.file.isEmpty() ? p.file : o.file, o.line, e.text});
        }
    }
    // An include's error shows once, not once per page that includes it.
    std::vector<CompileError> unique;
    // Keeps the first of each equal file, line and message triple, in the original order.
    for (const CompileError& e : result.errors) {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const CompileError& u) {
            return u.file == e.file && u.line == e.line && u.message == e.message;
        });
        if (!seen)
            unique.push_back(e);
    }
    result.errors = std::move(unique);
    return result;
}

} // namespace zolvent::aspengine
