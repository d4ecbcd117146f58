#pragma once

// Where generated files go. A generation run hands whole files to one sink: text as lines
// (written in UTF-8, without a byte-order mark, with CR LF after every line) and copied files as
// bytes. The folder sink writes under a destination folder; the memory sink keeps them for tests.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace zolvent::gen {

class Sink {
public:
    virtual ~Sink() = default;
    // Writes (replacing) the file at `relativePath` (separators '/' or '\\') under the sink's
    // folder. Throws core::IoError on failure; the old file then stays as it was.
    virtual void write(const QString& relativePath, const QStringList& lines);
    virtual void writeBytes(const QString& relativePath, const QByteArray& bytes) = 0;
    // Whether the folder `relativePath` ("" for the sink's own) exists.
    virtual bool isFolder(const QString& relativePath) = 0;
    // Creates the folder `relativePath` ("" for the sink's own) with any missing parent.
    // Throws core::IoError on failure.
    virtual void makeFolder(const QString& relativePath) = 0;
};

// Files under a destination folder, each replaced through core::writeFileAtomic (a reader
// never sees half a file; on failure the old file stays). Every write and close is checked,
// but files are not forced to disk one by one (Durability::Unsynced): a site has thousands of
// small files that a new run rewrites anyway, and a flush each would cost milliseconds per file.
// Existing folder and file names are matched without regard to case, as IIS's file system does.
class FolderSink : public Sink {
public:
    explicit FolderSink(QString folder) : folder_(std::move(folder)) {}

    void writeBytes(const QString& relativePath, const QByteArray& bytes) override;
    bool isFolder(const QString& relativePath) override;
    void makeFolder(const QString& relativePath) override;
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
        bool racy = true; // listed too soon after the folder's last change to be trusted
    };
    Listing& listing(const QString& dir, bool refreshIfChanged = false);
    void added(const QString& dir, const QString& name);
    QString folder_;
    QHash<QString, Listing> listings_;
};

// Files kept in memory, keyed by their relative path as given ('\\' turned into '/').
class MemorySink : public Sink {
public:
    void write(const QString& relativePath, const QStringList& lines) override;
    void writeBytes(const QString& relativePath, const QByteArray& bytes) override;
    bool isFolder(const QString& relativePath) override;
    void makeFolder(const QString& relativePath) override;

    std::map<QString, QStringList> files; // text files
    std::map<QString, QByteArray> copies; // files written as bytes
    std::set<QString> folders;
    const QStringList& file(const QString& relativePath) const;
};

} // namespace zolvent::gen
