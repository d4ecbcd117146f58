#pragma once

// The one way the program reads and replaces files. A replaced file is written to a hidden
// temporary file beside the target (".<name>.<random>.zolvent-tmp"); every write, the flush to
// disk and the close are checked, and only when all succeeded is the temporary file renamed
// over the target. On any failure the temporary file is removed, the old file stays as it
// was, and IoError names the file and the cause.

#include <QByteArray>
#include <QString>

namespace zolvent::core {

enum class Durability {
    // The data and the folder entry are forced to disk (fsync) before and after the rename:
    // the program's settings, logs and copies.
    Synced,
    // Written and closed with every call checked, but not forced to disk one by one: the
    // files of a generated site, thousands per run, which the next run writes again.
    Unsynced,
};

enum class Replace {
    Always, // an existing file is replaced
    Never,  // an existing file is kept and IoError raised (a file made once, never overwritten)
};

void writeFileAtomic(const QString& path, const QByteArray& bytes,
                     Durability durability = Durability::Synced, Replace replace = Replace::Always);

// The whole content of a file, every read checked: a file that cannot be read to its end
// raises IoError naming it (never a shorter content).
QByteArray readWholeFile(const QString& path);

// Copies `from` over `to` through writeFileAtomic: the target is replaced only when the
// source was read to its end and the copy written whole.
void copyFileAtomic(const QString& from, const QString& to,
                    Durability durability = Durability::Synced);

// The suffix of the temporary files of writeFileAtomic (what a killed program leaves).
inline constexpr char16_t kTemporarySuffix[] = u".zolvent-tmp";

} // namespace zolvent::core
