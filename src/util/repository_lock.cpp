#include "repository_lock.h"

#include "core/error.h"
#include "core/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace zolvent::util {

namespace {

// The start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat),
// which tells a live process from a later one that reuses its id. Empty where /proc is
// not available.
QString startTime(long long pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    // The command name (field 2) is in parentheses and may hold blanks: count after it.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is field 3 (state), so field 22 is fields[19].
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

bool processExists(long long pid) {
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

struct Entry {
    long long pid = 0;
    QString line;
};

// The lines of the lock file whose process is alive. A file that is there but cannot be
// read raises core::IoError: its lines are unknown, not absent.
std::vector<Entry> liveEntries(const QString& path) {
    std::vector<Entry> out;
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return out;
    QStringList lines;
    try {
        lines = core::readTextLines(path);
    } catch (const core::IoError& e) {
        throw core::IoError(
            QStringLiteral("impossibile leggere l'elenco dei programmi che usano il repository "
                           "(%1)")
                .arg(e.message()));
    }
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        bool ok = false;
        const long long pid = line.section(u' ', 0, 0).toLongLong(&ok);
        if (!ok)
            continue;
        const std::optional<QString> now = RepositoryLock::identity(pid);
        if (!now)
            continue;
        // A recorded start time must match; a line without one trusts the id alone.
        if (line.contains(u' ') && *now != line)
            continue;
        out.push_back({pid, line});
    }
    return out;
}

// Serialises the read-modify-write of the lock file between programs starting together.
class UpdateGuard {
public:
    explicit UpdateGuard(const QString& path) : lock_(path + QStringLiteral(".lck")) {
        lock_.setStaleLockTime(10000);
        locked_ = lock_.tryLock(5000);
    }
    ~UpdateGuard() {
        if (locked_)
            lock_.unlock();
    }
    bool locked() const { return locked_; }
    QString why() const {
        switch (lock_.error()) {
        case QLockFile::LockFailedError:
            return QStringLiteral("un altro programma lo sta aggiornando da più di 5 secondi");
        case QLockFile::PermissionError:
            return QStringLiteral("la cartella non è scrivibile");
        default:
            return QStringLiteral("impossibile creare il file di blocco .lck");
        }
    }

private:
    QLockFile lock_;
    bool locked_ = false;
};

void writeEntries(const QString& path, const std::vector<Entry>& entries) {
    if (entries.empty()) {
        QFile::remove(path);
        return;
    }
    core::TextFile f;
    for (const Entry& e : entries)
        f.line(e.line);
    f.save(path);
}

} // namespace

std::optional<QString> RepositoryLock::identity(long long pid) {
    if (!processExists(pid))
        return std::nullopt;
    const QString start = startTime(pid);
    return start.isEmpty() ? QString::number(pid) : QString::number(pid) + u' ' + start;
}

RepositoryLock::RepositoryLock(QString ldbPath) : path_(std::move(ldbPath)) {
    const long long self = ::getpid();
    UpdateGuard guard(path_);
    if (!guard.locked())
        throw core::IoError(QStringLiteral("impossibile registrare il programma in %1: %2")
                                .arg(path_, guard.why()));
    try {
        std::vector<Entry> entries = liveEntries(path_);
        std::erase_if(entries, [&](const Entry& e) { return e.pid == self; });
        entries.push_back({self, identity(self).value_or(QString::number(self))});
        writeEntries(path_, entries);
    } catch (const core::Error& e) {
        throw core::IoError(QStringLiteral("impossibile registrare il programma in %1: %2")
                                .arg(path_, e.message()));
    }
}

RepositoryLock::~RepositoryLock() {
    try {
        const long long self = ::getpid();
        UpdateGuard guard(path_);
        std::vector<Entry> entries = liveEntries(path_);
        std::erase_if(entries, [&](const Entry& e) { return e.pid == self; });
        writeEntries(path_, entries);
    } catch (...) {
        // Leaving the program: a line left behind names a dead process and counts for nothing.
    }
}

std::vector<long long> RepositoryLock::otherHolders(const QString& ldbPath) {
    std::vector<long long> out;
    const long long self = ::getpid();
    std::vector<Entry> entries;
    try {
        entries = liveEntries(ldbPath);
    } catch (const core::IoError&) {
        return out;
    }
    for (const Entry& e : entries) {
        if (e.pid != self)
            out.push_back(e.pid);
    }
    return out;
}

bool RepositoryLock::heldByOtherProcess(const QString& ldbPath) {
    const long long self = ::getpid();
    try {
        for (const Entry& e : liveEntries(ldbPath))
            if (e.pid != self)
                return true;
    } catch (const core::IoError&) {
        return true; // who holds it cannot be told: as if another program did
    }
    return false;
}

} // namespace zolvent::util
