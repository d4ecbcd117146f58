#pragma once

#include "file_io.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zolvent::core {

// Windows-1252, the single-byte code page of every text file the program writes.
// Characters outside it become '?'.
QByteArray toWindows1252(QStringView text);
QString fromWindows1252(QByteArrayView bytes);

// Reads a Windows-1252 text file into lines; CR LF and LF both end a line, and a last
// line without an end is kept. Throws IoError when the file cannot be read to its end.
QStringList readTextLines(const QString& path);

// A text file built line by line and written whole: CR LF after every line, including
// the last. The program's own logs and settings are Windows-1252; the pages of a generated
// site are UTF-8 (without a byte-order mark), the encoding they declare to IIS and browsers.
class TextFile {
public:
    enum class Encoding { Windows1252, Utf8 };
    explicit TextFile(Encoding encoding = Encoding::Windows1252) : encoding_(encoding) {}

    TextFile& line(QStringView text = {});
    TextFile& lines(const QStringList& texts);
    // Appends text without ending the line (for pieces of one line).
    TextFile& write(QStringView text);

    const QByteArray& bytes() const { return bytes_; }
    void save(const QString& path) const { writeFileAtomic(path, bytes_); }

private:
    void append(QStringView text);
    Encoding encoding_;
    QByteArray bytes_;
};

} // namespace zolvent::core
