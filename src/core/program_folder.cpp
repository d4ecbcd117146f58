#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zolvent::core {

QString matchEntry(const QString& dir, const QString& name) {
    if (QFileInfo::exists(dir + u'/' + name))
        return name;
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

QString resolvePath(const QString& base, QStringView relative, const EntryMatcher& match) {
    QString rel = relative.toString();
    rel.replace(u'\\', u'/');
    QString current;
    if (rel.startsWith(u'/') || base.isEmpty())
        current = rel.startsWith(u'/') ? QStringLiteral("/") : QString();
    else
        current = base;
    bool exists = current.isEmpty() || QFileInfo(current).isDir();
    const auto parts = rel.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QString name = part;
        if (part == u".")
            continue;
        if (exists && part != u"..") {
            const QString found = match(current.isEmpty() ? QStringLiteral(".") : current, part);
            if (found.isEmpty())
                exists = false;
            else
                name = found;
        }
        if (current.isEmpty())
            current = name;
        else if (current.endsWith(u'/'))
            current += name;
        else
            current += u'/' + name;
        if (exists)
            exists = QFileInfo(current).isDir();
    }
    return current;
}

ProgramFolder::ProgramFolder(QString root) : root_(QDir::cleanPath(QDir(root).absolutePath())) {}

bool ProgramFolder::exists(QStringView relative) const {
    return QFileInfo::exists(path(relative));
}

QString ProgramFolder::executableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace zolvent::core
