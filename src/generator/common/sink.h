#pragma once

// Where generated files go. Writers hand whole files (as lines) to a sink; the real sink
// writes UTF-8 with CR LF after every line, atomically; the memory sink keeps them
// for tests.

#include <QString>
#include <QStringList>

#include <map>

namespace zolvent::gen {

class Sink {
public:
    virtual ~Sink() = default;
    // Writes (replacing) the file at `relativePath` (separators '/' or '\\') under the sink's
    // folder. Throws core::IoError on failure.
    virtual void write(const QString& relativePath, const QStringList& lines) = 0;
};

// Files under a destination folder; existing folder names are matched without regard to case.
class FolderSink : public Sink {
public:
    explicit FolderSink(QString folder) : folder_(std::move(folder)) {}
    void write(const QString& relativePath, const QStringList& lines) override;
    // The full path a relative name resolves to.
    QString path(const QString& relativePath) const;

private:
    QString folder_;
};

// Files kept in memory, keyed by their relative path as given ('\\' turned into '/').
class MemorySink : public Sink {
public:
    void write(const QString& relativePath, const QStringList& lines) override;
    std::map<QString, QStringList> files;
    const QStringList& file(const QString& relativePath) const;
};

} // namespace zolvent::gen
