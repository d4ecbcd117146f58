#include "sink.h"

#include "core/error.h"
#include "core/program_folder.h"
#include "core/text_file.h"

namespace zolvent::gen {

QString FolderSink::path(const QString& relativePath) const {
    return core::resolvePath(folder_, relativePath);
}

void FolderSink::write(const QString& relativePath, const QStringList& lines) {
    core::TextFile f;
    f.lines(lines);
    f.save(path(relativePath));
}

void MemorySink::write(const QString& relativePath, const QStringList& lines) {
    QString key = relativePath;
    key.replace(u'\\', u'/');
    files[key] = lines;
}

const QStringList& MemorySink::file(const QString& relativePath) const {
    QString key = relativePath;
    key.replace(u'\\', u'/');
    const auto it = files.find(key);
    if (it == files.end())
        throw core::Error(QStringLiteral("File %1 non generato").arg(relativePath));
    return it->second;
}

} // namespace zolvent::gen
