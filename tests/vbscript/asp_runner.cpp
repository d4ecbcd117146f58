/*
 * Runs classic ASP pages for tests by turning each request into one VBScript program, which a host
 * program executes under Wine. It also checks that a whole site compiles. AspSite copies a site
 * folder into a temporary work folder next to a state folder that the emulation scripts read and
 * write, holding tables.txt, session.txt, application.txt and meta.txt. setTable and table convert
 * between test values and the TAB-separated, %-escaped table text. request joins the emulation
 * scripts, generated setup lines and the page into one script and runs it through the single Wine
 * object. It then builds the response from the body file, the host's error file (mapped back to
 * page lines) and meta.txt. checkCompiles compiles every page through the host in batches of 40,
 * and checks inline and separate JavaScript with node --check.
 */
#include "asp_runner.h"

#include "asp_page.h"
#include "core/text_file.h"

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
#include <mutex>

#ifndef ZOLVENT_VBS_HOST
#error "ZOLVENT_VBS_HOST (path of vbshost.exe) must be defined by the build"
#endif

namespace zolvent::asptest {

namespace {

QString emulationDir() {
    return QStringLiteral(ZOLVENT_VBS_EMULATION_DIR);
}

// Throws instead of returning empty text, so a missing emulation script or table file stops the
// request with its path in the message.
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
    // The path is made absolute first, so relative paths map too: /tmp/a/b becomes Z:\tmp\a\b.
    QString p = QFileInfo(path).absoluteFilePath();
    p.replace(u'/', u'\\');
    return QStringLiteral("Z:") + p;
}

// Empty candidates, such as an unset environment variable, are skipped. A candidate with a '/' is
// a path and is taken only if it is executable; any other candidate is looked up on PATH. The
// first hit wins, and an empty result means none was found.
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
    // One object per test process, built on first use; every request and compile check shares its
    // environment and its one-time preparation.
    static Wine& instance() {
        static Wine w;
        return w;
    }

    // Exit code of vbshost with the given arguments; throws when Wine cannot run it.
    int runHost(const QStringList& args, QString* diagnostics) {
        // ready() throws the stored failure on every call, not only the first, so each test
        // reports why the host cannot run.
        ready();
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(wine_, QStringList{QStringLiteral(ZOLVENT_VBS_HOST)} + args);
        // The host gets 30 s to start and 120 s to finish. On a timeout it is killed and waited
        // for, so no process is left behind.
        if (!p.waitForStarted(30000))
            throw AspRunnerError(QStringLiteral("cannot start %1: %2").arg(wine_, p.errorString()).toStdString());
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            throw AspRunnerError("the VBScript host did not finish within 120 s (an endless loop in the page?)");
        }
        if (diagnostics)
            *diagnostics = QString::fromUtf8(p.readAllStandardError()).trimmed();
        // A crash returns -1, so callers that test for a nonzero exit code also catch it.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private:
    // Wine and wineserver are each chosen from an environment override, then fixed install paths,
    // then PATH. The child environment points at the shared prefix and turns Wine's debug output
    // off. It gives mscoree and mshtml an empty override and winemenubuilder.exe "d", and fixes
    // LANG while dropping LC_ALL. It also removes both display variables, so no child process gets
    // a window system.
    Wine() {
        const QString fromEnv = qEnvironmentVariable("ZOLVENT_WINE");
        wine_ = findFirst({fromEnv, QStringLiteral("/usr/lib/wine/wine64"), QStringLiteral("wine64"), QStringLiteral("wine")});
        server_ = findFirst({qEnvironmentVariable("ZOLVENT_WINESERVER"), QStringLiteral("/usr/lib/wine/wineserver64"),
                             QStringLiteral("/usr/lib/wine/wineserver"), QStringLiteral("wineserver")});
        prefix_ = qEnvironmentVariable("ZOLVENT_WINEPREFIX", QStringLiteral(ZOLVENT_VBS_WINEPREFIX));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("WINEPREFIX"), prefix_);
        env_.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        env_.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
        env_.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env_.remove(QStringLiteral("LC_ALL"));
        env_.remove(QStringLiteral("DISPLAY"));
        env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    void ready() {
        // prepare() runs at most once per process, even when several threads ask at once. Its
        // outcome is cached in failure_ and checked on every call.
        std::call_once(once_, [this] { prepare(); });
        if (!failure_.isEmpty())
            throw AspRunnerError(failure_.toStdString());
    }

    // Problems set failure_ and return instead of throwing, so the same message can be thrown
    // again on every later ready().
    void prepare() {
        if (wine_.isEmpty()) {
            failure_ = QStringLiteral("wine64 not found: install the Debian package 'wine64' ('make test' installs it)");
            return;
        }
        if (!QFileInfo::exists(QStringLiteral(ZOLVENT_VBS_HOST))) {
            failure_ = QStringLiteral("the VBScript host %1 is missing: build the target zolvent_vbshost")
                           .arg(QStringLiteral(ZOLVENT_VBS_HOST));
            return;
        }
        // The prefix's parent folder must exist before the lock file beside the prefix can be
        // created.
        QDir().mkpath(QFileInfo(prefix_).path());
        // Several test processes start together: the first creates the prefix, the others wait.
        QLockFile lock(prefix_ + QStringLiteral(".lock"));
        // A stale time of 0 means the lock is never treated as abandoned, however long another
        // process holds it. Waiting is bounded only by the 5-minute tryLock. The lock is released
        // when prepare returns, after the boot and the server start.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(300000)) {
            failure_ = QStringLiteral("cannot lock the Wine prefix %1").arg(prefix_);
            return;
        }
        // system.reg marks a finished prefix. When it exists, the slow wineboot step is skipped
        // entirely.
        if (!QFileInfo::exists(prefix_ + QStringLiteral("/system.reg"))) {
            QProcess boot;
            boot.setProcessEnvironment(env_);
            boot.start(wine_, {QStringLiteral("wineboot"), QStringLiteral("-i")});
            const bool booted = boot.waitForFinished(300000);
            if (booted && !server_.isEmpty()) {
                // The registry files appear when the server writes them on leaving.
                QProcess wait;
                wait.setProcessEnvironment(env_);
                // Without this wait, the check below could run before the registry files are
                // written and report a good prefix as failed.
                wait.start(server_, {QStringLiteral("-w")});
                wait.waitForFinished(120000);
            }
            if (!booted || !QFileInfo::exists(prefix_ + QStringLiteral("/system.reg"))) {
                failure_ = QStringLiteral("cannot create the Wine prefix %1: %2")
                               .arg(prefix_, QString::fromUtf8(boot.readAllStandardError()).right(2000));
                return;
            }
        }
        if (!server_.isEmpty()) {
            // Persistent for a minute after the last request: the next ones skip its start-up.
            QProcess server;
            server.setProcessEnvironment(env_);
            server.start(server_, {QStringLiteral("-p60")});
            server.waitForFinished(30000);
        }
    }

    // Empty when no interpreter was found; prepare() then fails with an install hint.
    QString wine_;
    QString server_;
    QString prefix_;
    QProcessEnvironment env_;
    std::once_flag once_;
    // Empty after a successful prepare(); otherwise the reason thrown by every ready().
    QString failure_;
};

// Messages of the VBScript run-time and compiler, by error number (Wine leaves them empty).
QString vbMessage(quint32 code) {
    // Keyed by the bare VBScript error number, the low 16 bits of the code the host reports.
    static const std::map<quint32, const char*> messages = {
        {5, "Invalid procedure call or argument"}, {6, "Overflow"}, {7, "Out of memory"},
        {9, "Subscript out of range"}, {10, "This array is fixed or temporarily locked"},
        {11, "Division by zero"}, {13, "Type mismatch"}, {14, "Out of string space"},
        {28, "Out of stack space"}, {35, "Sub or Function not defined"}, {51, "Internal error"},
        {52, "Bad file name or number"}, {53, "File not found"}, {70, "Permission denied"},
        {76, "Path not found"}, {91, "Object variable not set"}, {92, "For loop not initialized"},
        {94, "Invalid use of Null"}, {424, "Object required"}, {429, "ActiveX component can't create object"},
        {438, "Object doesn't support this property or method"}, {450, "Wrong number of arguments or invalid property assignment"},
        {451, "Object not a collection"}, {500, "Variable is undefined"}, {501, "Illegal assignment"},
        {1001, "Out of memory"}, {1002, "Syntax error"}, {1003, "Expected ':'"}, {1005, "Expected '('"},
        {1006, "Expected ')'"}, {1010, "Expected identifier"}, {1011, "Expected '='"}, {1012, "Expected 'If'"},
        {1013, "Expected 'To'"}, {1014, "Expected 'End'"}, {1015, "Expected 'Function'"}, {1016, "Expected 'Sub'"},
        {1017, "Expected 'Then'"}, {1018, "Expected 'Wend'"}, {1019, "Expected 'Loop'"}, {1020, "Expected 'Next'"},
        {1021, "Expected 'Case'"}, {1022, "Expected 'Select'"}, {1023, "Expected expression"},
        {1024, "Expected statement"}, {1025, "Expected end of statement"}, {1026, "Expected integer constant"},
        {1027, "Expected 'While' or 'Until'"}, {1028, "Expected 'While', 'Until' or end of statement"},
        {1030, "Identifier too long"}, {1031, "Invalid number"}, {1032, "Invalid character"},
        {1033, "Unterminated string constant"}, {1037, "Invalid use of 'Me' keyword"}, {1038, "'loop' without 'do'"},
        {1039, "Invalid 'exit' statement"}, {1040, "Invalid 'for' loop control variable"},
        {1041, "Name redefined"}, {1042, "Must be first statement on the line"}, {1044, "Cannot use parentheses when calling a Sub"},
        {1045, "Expected literal constant"}, {1046, "Expected 'In'"}, {1047, "Expected 'Class'"},
        {1048, "Must be defined inside a Class"}, {1049, "Expected Let or Set or Get in property declaration"},
        {1050, "Expected 'Property'"}, {1051, "Number of arguments must be consistent across properties"},
        {1052, "Cannot have multiple default property/method in a Class"}, {1053, "Class initialize or terminate do not have arguments"},
        {1057, "'Default' must go with 'Public'"}, {1058, "'Default' can only be on Property Get"},
        {5017, "Syntax error in regular expression"}, {5018, "Unexpected quantifier"}, {5019, "Expected ']' in regular expression"},
        {5020, "Expected ')' in regular expression"},
    };
    // These three whole codes get fixed texts before the table lookup.
    if (code == 0x80020012u)
        return QStringLiteral("Division by zero");
    if (code == 0x80004005u)
        return QStringLiteral("Syntax error");
    if (code == 0x80020101u)
        return QStringLiteral("a call made here failed (the error above)");
    // Only codes whose high half is 0x800A use the table. For example, 0x800A000D masks to 13,
    // giving "Type mismatch". Any other code gives an empty text, which readHostErrors replaces.
    if ((code & 0xFFFF0000u) == 0x800A0000u) {
        const auto it = messages.find(code & 0xFFFFu);
        if (it != messages.end())
            return QString::fromLatin1(it->second);
    }
    return {};
}

// One line of the host's error file. script is the index of the script within the list given to
// one host run, and line is a line of the generated script, which ScriptBuilder::origin maps back
// to a page.
struct HostError {
    int script = 0;
    int line = 0;
    int column = 0;
    quint32 code = 0;
    QString text;
};

// A missing file means no errors. Each line must hold at least script, line, column, hex code and
// text, separated by TABs; shorter lines are skipped. TABs inside the text become spaces.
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
        e.code = p[3].toUInt(nullptr, 16);
        e.text = p.mid(4).join(u' ').trimmed();
        // A blank text falls back to the known message for the code, then to "error".
        if (e.text.isEmpty())
            e.text = vbMessage(e.code);
        if (e.text.isEmpty())
            e.text = QStringLiteral("error");
        // The code is padded to 8 hex digits and upper-cased, with the prefix then restored to
        // lower case. For example, 0xd gives " (0x0000000D)".
        e.text += QStringLiteral(" (0x%1)").arg(e.code, 8, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x"));
        out.push_back(e);
    }
    return out;
}

// ---- values and table files shared with the emulation (see asp_objects.vbs, ado.vbs) ----

QString esc(const QString& s) {
    QString r = s;
    // '%' is replaced first so the escapes added after it are not escaped again. For example,
    // "a\tb%" becomes "a%09b%25".
    r.replace(u'%', QStringLiteral("%25")).replace(u'\t', QStringLiteral("%09"));
    r.replace(u'\r', QStringLiteral("%0D")).replace(u'\n', QStringLiteral("%0A"));
    return r;
}

QString unesc(const QString& s) {
    QString r = s;
    // "%25" is undone last, so escaped text that looks like an escape round-trips. esc("%09") is
    // "%2509", and this gives back "%09" rather than a TAB.
    r.replace(QStringLiteral("%09"), QStringLiteral("\t")).replace(QStringLiteral("%0D"), QStringLiteral("\r"));
    r.replace(QStringLiteral("%0A"), QStringLiteral("\n")).replace(QStringLiteral("%25"), QStringLiteral("%"));
    return r;
}

enum class Kind { Long, Double, Boolean, Date, Text };

// Matches type words without regard to case or surrounding space. Any word not listed, such as
// "Text", "Memo" or "Testo", is Text.
Kind kindOf(const QString& typeWord) {
    const QString t = typeWord.trimmed().toLower();
    static const QStringList longs = {"long", "integer", "byte", "int", "counter", "autonumber", "autoincrement"};
    static const QStringList doubles = {"double", "single", "currency", "decimal", "numeric", "float"};
    if (longs.contains(t))
        return Kind::Long;
    if (doubles.contains(t))
        return Kind::Double;
    if (t == QStringLiteral("boolean") || t == QStringLiteral("yesno") || t == QStringLiteral("bit"))
        return Kind::Boolean;
    if (t == QStringLiteral("date") || t == QStringLiteral("date/time") || t == QStringLiteral("datetime"))
        return Kind::Date;
    return Kind::Text;
}

// Null or invalid values become the marker "%N" whatever the column kind. A Text value "%N" cannot
// collide with it, because esc turns it into "%25N". Long and Double values that do not convert,
// and dates that are neither a date-time nor a date, throw with the table and column named in
// where.
QString valueText(const QVariant& v, Kind kind, const QString& where) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("%N");
    bool ok = true;
    switch (kind) {
    case Kind::Long: {
        const qlonglong n = v.toLongLong(&ok);
        if (ok)
            return QString::number(n);
        break;
    }
    case Kind::Double: {
        const double d = v.toDouble(&ok);
        // 17 significant digits make the number read back as the same double. Upper case writes
        // any exponent as "E".
        if (ok)
            return QString::number(d, 'g', 17).toUpper();
        break;
    }
    case Kind::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Date: {
        QDateTime dt = v.toDateTime();
        // A plain QDate is accepted and stored as midnight of that day.
        if (!dt.isValid() && v.canConvert<QDate>())
            dt = QDateTime(v.toDate(), QTime(0, 0));
        if (dt.isValid())
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ok = false;
        break;
    }
    case Kind::Text:
        return esc(v.toString());
    }
    throw AspRunnerError(QStringLiteral("%1: value '%2' does not fit the column type").arg(where, v.toString()).toStdString());
}

// The inverse of valueText for one cell. Numeric text that does not parse reads as 0, since no ok
// flag is checked; text cells are unescaped.
QVariant valueFrom(const QString& s, Kind kind) {
    if (s == QStringLiteral("%N"))
        return {};
    switch (kind) {
    case Kind::Long:
        return s.toLongLong();
    case Kind::Double:
        return s.toDouble();
    case Kind::Boolean:
        return s == QStringLiteral("1");
    case Kind::Date:
        return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Kind::Text:
        break;
    }
    return unesc(s);
}

// tables.txt: "TABLE name nextId", "COLS ...", "TYPES ...", "ROW ..." lines, "END"; TAB-separated.
struct TableText {
    QString name;
    QString text;
};

// Empty lines are dropped, and lines before the first TABLE line are ignored. Every other line is
// appended to the most recent table, whose name is the unescaped second field of its TABLE line.
std::vector<TableText> splitTables(const QString& all) {
    std::vector<TableText> out;
    const QStringList lines = all.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& l : lines) {
        if (l.startsWith(QStringLiteral("TABLE\t")))
            out.push_back({unesc(l.split(u'\t').value(1)), {}});
        if (!out.empty())
            out.back().text += l + u'\n';
    }
    return out;
}

// The bytes of a query-string part after %XX and "+" are undone, one character per byte:
// the page decodes them with its Response.CodePage (see asp_objects.vbs).
constexpr int kServerCodePage = 1252;

// Undoes URL encoding without choosing a character set, so the page can decode with its own code
// page. For example, "a%E9+b" gives the bytes 'a', 0xE9, ' ', 'b', each held as one Latin-1
// character. A '%' not followed by two hex digits is kept as it is. Characters that are not ASCII
// in s contribute their UTF-8 bytes.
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
    // Code page 65001 selects UTF-8; every other value is encoded as Windows-1252.
    return QString::fromLatin1(codePage == 65001 ? text.toUtf8() : core::toWindows1252(text));
}

// Reads one value from the session or application file by its type letter. E and N give null, L an
// integer, D and C a double, and B true only for "1". T gives a date-time in the table format; any
// other letter gives unescaped text.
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

// Each line is key, type letter and value, separated by TABs. The first line whose unescaped key
// matches without regard to case wins. A missing file or key gives an invalid QVariant, the same
// as a stored null.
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
    // Hidden files are copied too. Any file that cannot be copied stops the site's construction
    // with an exception.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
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

// Setup lines carry an empty file, so errors on them are shown as coming from the runner rather
// than from a page.
QString originText(const ScriptOrigin& o) {
    if (o.file.isEmpty())
        return QStringLiteral("(runner)");
    return QStringLiteral("%1 line %2").arg(o.file).arg(o.line);
}

} // namespace

// The body is decoded with the code page that meta.txt reported: UTF-8 for 65001, Windows-1252
// otherwise.
QString AspResponse::text() const {
    return codePage == 65001 ? QString::fromUtf8(body) : core::fromWindows1252(body);
}

// The site is copied into work/site, so pages run on a copy and the source folder is left as it
// is. state/ starts empty. Setting ZOLVENT_KEEP_ASP_WORK keeps the work folder after the site is
// destroyed, for inspection.
AspSite::AspSite(const QString& siteFolder) : work_(std::make_unique<QTemporaryDir>()) {
    if (!QFileInfo(siteFolder).isDir())
        throw AspRunnerError(QStringLiteral("site folder not found: %1").arg(siteFolder).toStdString());
    if (!work_->isValid())
        throw AspRunnerError("cannot create a temporary work folder");
    if (qEnvironmentVariableIsSet("ZOLVENT_KEEP_ASP_WORK"))
        work_->setAutoRemove(false);
    copyTree(siteFolder, root());
    QDir().mkpath(stateDir());
}

AspSite::~AspSite() = default;

QString AspSite::root() const {
    return work_->filePath(QStringLiteral("site"));
}

QString AspSite::stateDir() const {
    return work_->filePath(QStringLiteral("state"));
}

// Replaces any table whose name matches without regard to case, and appends the new block at the
// end of the file. Every row must have exactly one value per column. The file is then rewritten
// whole with all tables.
void AspSite::setTable(const QString& name, const std::vector<AspColumn>& columns,
                       const std::vector<std::vector<QVariant>>& rows) {
    if (columns.empty())
        throw AspRunnerError(QStringLiteral("table %1: no columns").arg(name).toStdString());
    const QString path = stateDir() + QStringLiteral("/tables.txt");
    // Tables declared earlier are read back as text and kept unchanged.
    std::vector<TableText> tables = QFileInfo::exists(path) ? splitTables(readAll(path)) : std::vector<TableText>{};
    std::erase_if(tables, [&](const TableText& t) { return t.name.compare(name, Qt::CaseInsensitive) == 0; });

    QStringList cols, types;
    std::vector<Kind> kinds;
    for (const AspColumn& c : columns) {
        cols << esc(c.name);
        types << esc(c.type);
        kinds.push_back(kindOf(c.type));
    }
    qlonglong nextId = 1;
    QString text;
    for (const auto& row : rows) {
        if (row.size() != columns.size())
            throw AspRunnerError(QStringLiteral("table %1: a row has %2 values for %3 columns")
                                     .arg(name).arg(row.size()).arg(columns.size()).toStdString());
        QStringList values;
        for (size_t i = 0; i < row.size(); ++i) {
            values << valueText(row[i], kinds[i], QStringLiteral("table %1, column %2").arg(name, columns[i].name));
            const QString t = columns[i].type.trimmed().toLower();
            // Only these three type words move the next id, to one past the largest value given.
            // For example, IDs 1 to 4 give 5. A key declared as "Long" leaves it at 1.
            if ((t == QStringLiteral("counter") || t == QStringLiteral("autonumber") || t == QStringLiteral("autoincrement")) &&
                row[i].isValid() && !row[i].isNull())
                nextId = std::max(nextId, row[i].toLongLong() + 1);
        }
        text += QStringLiteral("ROW\t") + values.join(u'\t') + u'\n';
    }
    // The header is "TABLE name nextId", followed by COLS and TYPES lines holding the escaped
    // names and type words.
    TableText t{name, QStringLiteral("TABLE\t%1\t%2\nCOLS\t%3\nTYPES\t%4\n").arg(esc(name)).arg(nextId).arg(cols.join(u'\t'), types.join(u'\t')) +
                          text + QStringLiteral("END\n")};
    tables.push_back(t);
    QString all;
    for (const auto& x : tables)
        all += x.text;
    writeUtf8(path, all);
}

// Finds the table without regard to case and returns it under its stored spelling; it throws if
// there is none. COLS must come before TYPES, because TYPES pairs each type with the column name
// at the same index. ROW cells beyond the number of types are dropped.
AspTable AspSite::table(const QString& name) const {
    const QString path = stateDir() + QStringLiteral("/tables.txt");
    if (QFileInfo::exists(path)) {
        for (const TableText& t : splitTables(readAll(path))) {
            if (t.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            AspTable out;
            out.name = t.name;
            std::vector<Kind> kinds;
            QStringList cols;
            for (const QString& l : t.text.split(u'\n', Qt::SkipEmptyParts)) {
                QStringList p = l.split(u'\t');
                const QString tag = p.takeFirst();
                if (tag == QStringLiteral("COLS")) {
                    cols = p;
                } else if (tag == QStringLiteral("TYPES")) {
                    for (qsizetype i = 0; i < p.size(); ++i) {
                        out.columns.push_back({unesc(cols.value(i)), unesc(p[i])});
                        kinds.push_back(kindOf(unesc(p[i])));
                    }
                } else if (tag == QStringLiteral("ROW")) {
                    std::vector<QVariant> row;
                    for (qsizetype i = 0; i < p.size() && i < static_cast<qsizetype>(kinds.size()); ++i)
                        row.push_back(valueFrom(p[i], kinds[i]));
                    out.rows.push_back(std::move(row));
                }
            }
            return out;
        }
    }
    throw AspRunnerError(QStringLiteral("no stand-in table named %1").arg(name).toStdString());
}

// Reads what the pages stored in Session and Application, through the same file format as
// readStateValue.
QVariant AspSite::session(const QString& key) const {
    return readStateValue(stateDir() + QStringLiteral("/session.txt"), key);
}

QVariant AspSite::application(const QString& key) const {
    return readStateValue(stateDir() + QStringLiteral("/application.txt"), key);
}

// Clears the session values and advances the counter in sessionid.txt. Without that file the
// counter is taken as 1, so 2 is written.
void AspSite::newSession() {
    QFile::remove(stateDir() + QStringLiteral("/session.txt"));
    const QString idPath = stateDir() + QStringLiteral("/sessionid.txt");
    QFile f(idPath);
    qlonglong id = 1;
    if (f.open(QIODevice::ReadOnly))
        id = QString::fromUtf8(f.readAll()).trimmed().toLongLong();
    f.close();
    writeUtf8(idPath, QString::number(id + 1));
}

// Dropping the application values also starts a new session, so no session value outlives the
// application.
void AspSite::restartApplication() {
    QFile::remove(stateDir() + QStringLiteral("/application.txt"));
    newSession();
}

// Added after the built-in variables on every later request. A name given twice is sent twice, in
// order.
void AspSite::setServerVariable(const QString& name, const QString& value) {
    extraVars_.emplace_back(name, value);
}

AspResponse AspSite::get(const QString& page, const QString& query) {
    return request(QStringLiteral("GET"), page, query, {});
}

AspResponse AspSite::post(const QString& page, const AspForm& form, const QString& query) {
    return request(QStringLiteral("POST"), page, query, form);
}

// Turns one request into a complete script and returns the response. Page-reading problems return
// at once: a PageError without a line gives 404, and any other gives 500 with file and line.
// Otherwise the script is run once through Wine, and body, errors and meta.txt are read back in
// that order.
AspResponse AspSite::request(const QString& method, const QString& page, const QString& query, const AspForm& form) {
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
    // The first file of the page source is the page itself. Its relative path, prefixed with "/",
    // serves as SCRIPT_NAME, URL and PATH_INFO.
    const QString pagePath = src.files.value(0);
    const QString scriptName = u'/' + pagePath;

    ScriptBuilder b;
    // The emulation scripts come first, in this order, then the setup lines, then the page. Each
    // part keeps its own origin, so host errors can be traced back to it.
    b.addRunnerText(readAll(emulationDir() + QStringLiteral("/compat.vbs")), QStringLiteral("emulation/compat.vbs"));
    b.addRunnerText(readAll(emulationDir() + QStringLiteral("/asp_objects.vbs")), QStringLiteral("emulation/asp_objects.vbs"));
    b.addRunnerText(readAll(emulationDir() + QStringLiteral("/ado.vbs")), QStringLiteral("emulation/ado.vbs"));
    const ScriptOrigin setup{QString(), 0};
    auto line = [&](const QString& l) { b.addLine(l, setup); };
    // Folders are passed as Wine Z: paths, because the script runs inside Wine.
    line(QStringLiteral("Zx_WorkDir = ") + vbLiteral(winPath(stateDir())));
    line(QStringLiteral("Zx_SiteDir = ") + vbLiteral(winPath(root())));
    line(QStringLiteral("Zx_ScriptName = ") + vbLiteral(scriptName));
    line(QStringLiteral("Zx_FileCodePage = %1").arg(src.codePage));
    // As on IIS: @CodePage says only how the file's literal text is encoded; written values
    // use Response.CodePage, which starts from the server's code page (AspCodePage, 1252).
    line(QStringLiteral("Response.CodePage = %1").arg(kServerCodePage));
    // A pair without '=' becomes a key with an empty value, and empty pairs such as "a=1&&b=2" are
    // skipped. QUERY_STRING below still gets the raw query.
    for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const QString k = queryPartBytes(eq < 0 ? pair : pair.left(eq));
        const QString v = eq < 0 ? QString() : queryPartBytes(pair.mid(eq + 1));
        line(QStringLiteral("Zx_Req.AddQuery %1, %2").arg(vbLiteral(k), vbLiteral(v)));
    }
    // Form fields are sent as the bytes a browser would post from a page in requestCodePage_.
    for (const auto& [k, v] : form)
        line(QStringLiteral("Zx_Req.AddForm %1, %2")
                 .arg(vbLiteral(formBytes(k, requestCodePage_)), vbLiteral(formBytes(v, requestCodePage_))));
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
        {"CONTENT_TYPE", method == QStringLiteral("POST") ? "application/x-www-form-urlencoded" : ""},
    };
    for (const auto& v : extraVars_)
        vars.push_back(v);
    for (const auto& [k, v] : vars)
        line(QStringLiteral("Zx_Req.SetVar %1, %2").arg(vbLiteral(k), vbLiteral(v)));
    // The page's own code runs between Zx_Begin and Zx_Finish.
    line(QStringLiteral("Zx_Begin"));
    b.addPage(src);
    line(QStringLiteral("Zx_Finish"));

    const QString reqDir = work_->filePath(QStringLiteral("request"));
    // The request folder is emptied first, so a body or error file left by an earlier request can
    // never be read as this one's.
    QDir(reqDir).removeRecursively();
    QDir().mkpath(reqDir);
    const QString scriptPath = reqDir + QStringLiteral("/page.vbs");
    const QString bodyPath = reqDir + QStringLiteral("/body.bin");
    const QString errorsPath = reqDir + QStringLiteral("/errors.txt");
    writeUtf8(scriptPath, b.script());
    // meta.txt is removed before the run; its presence afterwards shows that this run produced a
    // response.
    QFile::remove(stateDir() + QStringLiteral("/meta.txt"));

    QString diagnostics;
    const int rc = Wine::instance().runHost({QStringLiteral("run"), winPath(scriptPath), winPath(bodyPath), winPath(errorsPath)},
                                            &diagnostics);
    QFile body(bodyPath);
    if (body.open(QIODevice::ReadOnly))
        r.body = body.readAll();

    // Each host error is reported on its own line as "<page file> line <n>: <message>", or
    // "(runner): ..." for setup lines.
    for (const HostError& e : readHostErrors(errorsPath)) {
        if (!r.error.isEmpty())
            r.error += u'\n';
        r.error += QStringLiteral("%1: %2").arg(originText(b.origin(e.line)), e.text);
    }

    const QString metaPath = stateDir() + QStringLiteral("/meta.txt");
    if (QFileInfo::exists(metaPath)) {
        // Lines are applied in file order: CHARSET is appended to whatever Content-Type is set at
        // that point, and only when non-empty. COOKIE lines accumulate as "name=value;" in one
        // Set-Cookie header.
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
                r.headers[QStringLiteral("Content-Type")] += QStringLiteral("; charset=") + unesc(p.value(1));
            else if (tag == QStringLiteral("CODEPAGE"))
                r.codePage = p.value(1).toInt();
            else if (tag == QStringLiteral("HEADER"))
                r.headers[unesc(p.value(1))] = unesc(p.value(2));
            else if (tag == QStringLiteral("COOKIE"))
                r.headers[QStringLiteral("Set-Cookie")] += unesc(p.value(1)) + u'=' + unesc(p.value(2)) + u';';
        }
        // The status code is the first word of the status line; for example, "302 Object moved"
        // gives 302.
        r.status = r.statusLine.section(u' ', 0, 0).toInt();
    } else if (r.error.isEmpty()) {
        // With no meta.txt and no reported error, the message gives the host's exit code and up to
        // 2000 characters of its error output.
        r.error = QStringLiteral("the page ended without a response (host exit code %1) %2").arg(rc).arg(diagnostics.left(2000));
    }
    // Any error forces 500, whatever status the page had set.
    if (!r.error.isEmpty()) {
        r.status = 500;
        r.statusLine = QStringLiteral("500 Internal Server Error");
    }
    return r;
}

// ---- compile check ----

QString CompileResult::report() const {
    // One "file:line: message" line per error, in the order stored.
    QStringList out;
    for (const CompileError& e : errors)
        out << QStringLiteral("%1:%2: %3").arg(e.file).arg(e.line).arg(e.message);
    return out.join(u'\n');
}

namespace {

// text[i] came from source line lines[i]; for text tokens the two grow together, character by
// character.
struct HtmlView {
    QString text;
    std::vector<int> lines;
};

// The page's own literal text with ASP pieces replaced: what the browser's scripts look like.
HtmlView htmlView(const PageSource& src, const QString& file) {
    HtmlView v;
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

// Checks one file with node --check, allowing 60 s. The line comes from a ":N" at the end of the
// first error line. The message is the first line containing "Error" that is not a stack frame, or
// else the last line. With a map, node's 1-based line is translated and out-of-range lines fall
// back to firstLine; without one, node's line is used as is.
void nodeCheck(const QString& node, const QString& jsPath, const QString& file, const std::vector<int>* lineMap,
               int firstLine, CompileResult& result) {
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
    static const QRegularExpression where(QStringLiteral(R"(:(\d+)\s*$)"), QRegularExpression::MultilineOption);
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
    int mapped = line;
    if (lineMap)
        mapped = (line >= 1 && line <= static_cast<int>(lineMap->size())) ? (*lineMap)[line - 1] : firstLine;
    result.errors.push_back({file, mapped, QStringLiteral("JavaScript: ") + message});
}

} // namespace

CompileResult checkCompiles(const QString& siteFolder) {
    CompileResult result;
    if (!QFileInfo(siteFolder).isDir())
        throw AspRunnerError(QStringLiteral("site folder not found: %1").arg(siteFolder).toStdString());
    // node is required even for sites without JavaScript, because this lookup runs first.
    const QString node = findFirst({qEnvironmentVariable("ZOLVENT_NODE"), QStringLiteral("node"), QStringLiteral("nodejs")});
    if (node.isEmpty())
        throw AspRunnerError("node not found: install the Debian package 'nodejs' ('make test' installs it)");
    QTemporaryDir tmp;
    if (!tmp.isValid())
        throw AspRunnerError("cannot create a temporary folder");

    QStringList pages, scripts;
    // .asp and .inc files are compiled as pages and .js files are checked with node; both lists
    // are sorted so errors come out in a stable order.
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
    // A page that cannot be read is recorded as an error and skipped. Each other page is written
    // as its own pageN.vbs, with N its position in pending.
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
        p.path = tmp.filePath(QStringLiteral("page%1.vbs").arg(pending.size()));
        writeUtf8(p.path, p.builder.script());
        pending.push_back(std::move(p));

        // Inline browser scripts of this file.
        const HtmlView view = htmlView(src, page);
        // The non-greedy body ends each block at its first closing tag. Blocks with runat=server
        // are skipped, as are blocks whose type is none of javascript, ecmascript or module. A
        // block without a type attribute is checked.
        static const QRegularExpression block(QStringLiteral(R"(<script\b([^>]*)>(.*?)</script\s*>)"),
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
            if (serverSide.match(attrs).hasMatch())
                continue;
            const auto type = typeAttr.match(attrs);
            if (type.hasMatch()) {
                const QString t = type.captured(1).toLower();
                if (!t.contains(QStringLiteral("javascript")) && !t.contains(QStringLiteral("ecmascript")) &&
                    t != QStringLiteral("module"))
                    continue;
            }
            const QString content = m.captured(2);
            if (content.trimmed().isEmpty())
                continue;
            std::vector<int> map;
            const qsizetype start = m.capturedStart(2);
            map.push_back(view.lines[start]);
            for (qsizetype i = 0; i < content.size(); ++i)
                if (content[i] == u'\n' && start + i + 1 < static_cast<qsizetype>(view.lines.size()))
                    map.push_back(view.lines[start + i + 1]);
            const QString js = tmp.filePath(QStringLiteral("inline%1.js").arg(jsCount++));
            writeUtf8(js, content);
            nodeCheck(node, js, page, &map, map.front(), result);
        }
    }
    // External scripts are checked in place; their lines are already the file's own, so no map is
    // needed.
    for (const QString& s : scripts) {
        ++result.filesChecked;
        nodeCheck(node, QDir(siteFolder).filePath(s), s, nullptr, 1, result);
    }

    // The engine compiles the pages in batches, one fresh engine per page.
    const size_t batch = 40;
    // Each host run compiles up to 40 scripts into its own error file. e.script counts from the
    // start of the batch, so it is added to from.
    for (size_t from = 0; from < pending.size(); from += batch) {
        const size_t to = std::min(pending.size(), from + batch);
        const QString errorsPath = tmp.filePath(QStringLiteral("errors%1.txt").arg(from));
        QStringList args{QStringLiteral("check"), winPath(errorsPath)};
        for (size_t i = from; i < to; ++i)
            args << winPath(pending[i].path);
        QString diagnostics;
        const int rc = Wine::instance().runHost(args, &diagnostics);
        const auto errors = readHostErrors(errorsPath);
        // A nonzero exit with no reported errors means the host itself failed, and that aborts the
        // check. A nonzero exit with errors is a compile failure, which is only recorded.
        if (rc != 0 && errors.empty())
            throw AspRunnerError(QStringLiteral("the VBScript host failed (exit code %1): %2").arg(rc).arg(diagnostics).toStdString());
        for (const HostError& e : errors) {
            const Pending& p = pending[from + static_cast<size_t>(e.script)];
            const ScriptOrigin o = p.builder.origin(e.line);
            // Errors on runner lines are charged to the page being compiled; other errors go to
            // the file and line they came from, which may be an include.
            result.errors.push_back({o.file.isEmpty() ? p.file : o.file, o.line, e.text});
        }
    }
    // An include's error shows once, not once per page that includes it.
    std::vector<CompileError> unique;
    // Keeps the first of each file, line and message triple, in the original order.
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

} // namespace zolvent::asptest
