/*
 * Maps relative paths onto the destination folder and writes text files there. path() resolves
 * each segment against the folder's existing entries, matching a differently-cased entry so that a
 * file the disk already holds keeps its spelling. It reads entries through listing(), which caches
 * one listing per folder. write() builds the file under a temporary name beside the target,
 * renames it over the target, and then updates the cached listing itself.
 */
#include "site_sink.h"

#include "core/error.h"
#include "core/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zolvent::site {

namespace {
QDateTime modifiedTime(const QString& dir) {
    return QFileInfo(dir).fileTime(QFileDevice::FileModificationTime);
}
} // namespace

// Returns the cached listing unless `refreshIfChanged` is set and the folder's modification time
// differs from the recorded one; then the folder is read again and the entry replaced.
SiteSink::Listing& SiteSink::listing(const QString& dir, bool refreshIfChanged) {
    auto it = listings_.find(dir);
    if (it != listings_.end() && (!refreshIfChanged || it->modified == modifiedTime(dir)))
        return *it;
    Listing l;
    l.modified = modifiedTime(dir);
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        l.exact.insert(e);
        // When entries differ only in case, the first one listed keeps the lower-case key.
        if (!l.folded.contains(e.toLower()))
            l.folded.insert(e.toLower(), e);
    }
    return *listings_.insert(dir, std::move(l));
}

QString SiteSink::path(const QString& relativePath) {
    QString rel = relativePath;
    rel.replace(u'\\', u'/');
    QString current = folder_;
    bool exists = QFileInfo(current).isDir();
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QString name = part;
        if (exists) {
            const QString* found = nullptr;
            // The cached listing is tried first; only a miss pays for a check of the folder's time
            // and a possible re-read.
            for (bool refresh : {false, true}) {
                Listing& l = listing(current, refresh);
                if (l.exact.contains(part)) {
                    found = &part;
                    break;
                }
                const auto f = l.folded.constFind(part.toLower());
                if (f != l.folded.constEnd()) {
                    found = &*f;
                    break;
                }
            }
            if (found)
                name = *found;
            else
                exists = false;
        }
        current += u'/' + name;
    }
    return current;
}

void SiteSink::write(const QString& relativePath, const QStringList& lines) {
    const QString target = path(relativePath);
    core::TextFile text;
    text.lines(lines);
    const QFileInfo info(target);
    const QString dir = info.absolutePath();
    // The temporary file sits in the target's folder, so a failed write leaves the old file
    // untouched.
    const QString temp =
        dir + QStringLiteral("/.") + info.fileName() + QStringLiteral(".zolvent-tmp");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw core::IoError(
            QStringLiteral("Impossibile scrivere il file %1: %2").arg(target, f.errorString()));
    if (f.write(text.bytes()) != text.bytes().size() || !f.flush()) {
        const QString why = f.errorString();
        f.close();
        QFile::remove(temp);
        throw core::IoError(QStringLiteral("Impossibile scrivere il file %1: %2").arg(target, why));
    }
    f.close();
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) !=
        0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        throw core::IoError(QStringLiteral("Impossibile scrivere il file %1: %2").arg(target, why));
    }
    // Later names in this folder see the new file; the folder's change is our own.
    auto it = listings_.find(dir);
    if (it != listings_.end()) {
        if (!it->exact.contains(info.fileName())) {
            it->exact.insert(info.fileName());
            if (!it->folded.contains(info.fileName().toLower()))
                it->folded.insert(info.fileName().toLower(), info.fileName());
        }
        // Recording the new time keeps the next lookup from re-reading a folder this write
        // changed.
        it->modified = modifiedTime(dir);
    }
}

} // namespace zolvent::site
