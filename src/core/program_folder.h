#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace zolvent::core {

// Finds the entry of folder `dir` named `name` without regard to case: its name on disk, or
// an empty string when there is none. An exact match wins over a case-blind one, so two
// entries differing only in case (possible on Linux) resolve predictably.
using EntryMatcher = std::function<QString(const QString& dir, const QString& name)>;

// The matcher that lists the folder each time it is asked.
QString matchEntry(const QString& dir, const QString& name);

// Resolves `relative` (separators '/' or '\\') under `base`, matching every component that
// already exists without regard to case, as the Windows file system does: "LOG", "Log" and
// "log" name one folder. Components that do not exist keep the spelling given, so the
// result is also the path to create. An absolute `relative` is resolved from the root.
// `match` finds the existing entries (a caller may keep its own listings).
QString resolvePath(const QString& base, QStringView relative,
                    const EntryMatcher& match = matchEntry);

// Joins a folder and a relative name with resolvePath; the common way to name a file.
inline QString joinPath(const QString& base, QStringView relative) {
    return resolvePath(base, relative);
}

// The program folder: where the repository, the logs, the pictures and the documents live.
// It is the executable's folder unless the user names another one (--home).
class ProgramFolder {
public:
    explicit ProgramFolder(QString root);

    const QString& root() const { return root_; }

    // The full path of a name inside the program folder, matched without regard to case.
    QString path(QStringView relative) const { return resolvePath(root_, relative); }
    bool exists(QStringView relative) const;

    // Well-known places.
    QString repositoryFile() const { return path(u"Database/Zolvent.MDB"); }
    QString settingsFile() const { return path(u"Zolvent.ini"); }
    QString logDir() const { return path(u"LOG"); }
    QString pictureDir() const { return path(u"Picture"); }

    // The folder of the running executable.
    static QString executableFolder();

private:
    QString root_;
};

} // namespace zolvent::core
