#include "sink.h"

#include "core/error.h"
#include "core/program_folder.h"
#include "core/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace zolvent::gen {

namespace {

QDateTime modifiedTime(const QString& dir) {
    return QFileInfo(dir).fileTime(QFileDevice::FileModificationTime);
}

// A folder's time of change has the file system's coarse clock: an entry made in the same
// tick as the listing leaves it unchanged. A listing taken within this much of the folder's
// last change may miss entries, so it is taken again rather than trusted.
constexpr qint64 kRacyMs = 2000;

bool racy(const QDateTime& modified, const QDateTime& listed) {
    return !modified.isValid() || modified.msecsTo(listed) < kRacyMs;
}

QString memoryKey(QString relativePath) {
    relativePath.replace(u'\\', u'/');
    return relativePath;
}

} // namespace

void Sink::write(const QString& relativePath, const QStringList& lines) {
    core::TextFile text(core::TextFile::Encoding::Utf8);
    text.lines(lines);
    writeBytes(relativePath, text.bytes());
}

FolderSink::Listing& FolderSink::listing(const QString& dir, bool refreshIfChanged) {
    auto it = listings_.find(dir);
    if (it != listings_.end() &&
        (!refreshIfChanged || (it->modified == modifiedTime(dir) && !it->racy)))
        return *it;
    Listing l;
    l.modified = modifiedTime(dir);
    l.racy = racy(l.modified, QDateTime::currentDateTimeUtc());
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDir::Name); // the order core::matchEntry picks in
    for (const QString& e : entries) {
        l.exact.insert(e);
        if (!l.folded.contains(e.toLower()))
            l.folded.insert(e.toLower(), e);
    }
    return *listings_.insert(dir, std::move(l));
}

void FolderSink::added(const QString& dir, const QString& name) {
    // Later names in this folder see the new entry; the folder's change is our own.
    auto it = listings_.find(dir);
    if (it == listings_.end())
        return;
    if (!it->exact.contains(name)) {
        it->exact.insert(name);
        if (!it->folded.contains(name.toLower()))
            it->folded.insert(name.toLower(), name);
    }
    it->modified = modifiedTime(dir);
    it->racy = racy(it->modified, QDateTime::currentDateTimeUtc());
}

QString FolderSink::path(const QString& relativePath) {
    return core::resolvePath(folder_, relativePath,
                             [this](const QString& dir, const QString& name) {
                                 // The folder as last listed first, listed again when it changed
                                 // since.
                                 for (bool refresh : {false, true}) {
                                     const Listing& l = listing(dir, refresh);
                                     if (l.exact.contains(name))
                                         return name;
                                     const auto f = l.folded.constFind(name.toLower());
                                     if (f != l.folded.constEnd())
                                         return *f;
                                 }
                                 return QString();
                             });
}

bool FolderSink::isFolder(const QString& relativePath) {
    return QFileInfo(path(relativePath)).isDir();
}

void FolderSink::makeFolder(const QString& relativePath) {
    const QString target = path(relativePath);
    if (QFileInfo(target).isDir())
        return;
    if (!QDir().mkpath(target))
        throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(target));
    const QFileInfo info(target);
    added(info.absolutePath(), info.fileName());
}

void FolderSink::writeBytes(const QString& relativePath, const QByteArray& bytes) {
    const QString target = path(relativePath);
    const QFileInfo info(target);
    const QString dir = info.absolutePath();
    core::writeFileAtomic(target, bytes, core::Durability::Unsynced);
    added(dir, info.fileName());
}

void MemorySink::write(const QString& relativePath, const QStringList& lines) {
    files[memoryKey(relativePath)] = lines;
}

void MemorySink::writeBytes(const QString& relativePath, const QByteArray& bytes) {
    copies[memoryKey(relativePath)] = bytes;
}

bool MemorySink::isFolder(const QString& relativePath) {
    return relativePath.isEmpty() || folders.count(memoryKey(relativePath)) > 0;
}

void MemorySink::makeFolder(const QString& relativePath) {
    if (!relativePath.isEmpty())
        folders.insert(memoryKey(relativePath));
}

const QStringList& MemorySink::file(const QString& relativePath) const {
    const auto it = files.find(memoryKey(relativePath));
    if (it == files.end())
        throw core::Error(QStringLiteral("File %1 non generato").arg(relativePath));
    return it->second;
}

} // namespace zolvent::gen
