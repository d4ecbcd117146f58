#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace zolvent::util {

// Database/Zolvent.ldb: the mark that a running program uses the repository. Each running
// program writes its line ("<process id> <start time>") when it starts and removes it when
// it ends; the file goes when the last line goes. A line whose process is gone (a program
// that crashed) counts for nothing, so only a live program keeps the repository "open".
class RepositoryLock {
public:
    // Adds this process to the lock file of `ldbPath`; raises core::IoError when the file
    // cannot be read (the other programs' lines would be lost) or written.
    explicit RepositoryLock(QString ldbPath);
    // Removes this process's line; deletes the file when no live process is left in it.
    ~RepositoryLock();
    RepositoryLock(const RepositoryLock&) = delete;
    RepositoryLock& operator=(const RepositoryLock&) = delete;

    const QString& path() const { return path_; }

    // The live processes other than this one listed in the lock file (empty when the file
    // is missing, cannot be read, or holds only dead or unreadable lines).
    static std::vector<long long> otherHolders(const QString& ldbPath);
    // Whether another live program holds the repository; a lock file that is there but
    // cannot be read counts as held.
    static bool heldByOtherProcess(const QString& ldbPath);

    // The line that identifies a process in the lock file; nullopt when the process does
    // not exist.
    static std::optional<QString> identity(long long pid);

private:
    QString path_;
};

} // namespace zolvent::util
