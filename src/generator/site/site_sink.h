#pragma once

// The sink of a generation run: the files of a site under its destination folder, each in
// Windows-1252 with CR LF after every line, written to a temporary file beside the target
// and renamed over it (a reader never sees half a file; on failure the old file stays).
// Unlike writeFileAtomic it does not force every file to disk (an fdatasync each): a site
// has thousands of small files that a new run rewrites anyway, and the flush would cost
// milliseconds per file.

#include "generator/common/sink.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

namespace zolvent::site {

class SiteSink : public gen::Sink {
public:
    explicit SiteSink(QString folder) : folder_(std::move(folder)) {}

    void write(const QString& relativePath, const QStringList& lines) override;
    // The full path a relative name resolves to: existing folder and file names are matched
    // without regard to case (an exact match wins), missing ones keep the spelling given.
    QString path(const QString& relativePath);

private:
    // A folder's names as last listed, with the folder's modification time then: a name
    // not found is looked for again when the folder changed since (by someone else).
    struct Listing {
        QSet<QString> exact;
        QHash<QString, QString> folded; // lower-case name -> name on disk
        QDateTime modified;
    };
    Listing& listing(const QString& dir, bool refreshIfChanged = false);
    QString folder_;
    QHash<QString, Listing> listings_;
};

} // namespace zolvent::site
