// The program folder that the build leaves beside the executable: its pictures and
// documents are real files of their kind, and `zolvent init` copies them all.

#include "../support/process_run.h"
#include "core/program_folder.h"
#include "core/resources.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>

#include <map>

using zolvent::core::kDocuments;
using zolvent::core::kPictures;
using zolvent::core::ProgramFolder;

namespace {

// Built once, on the first call, from the build-time ZOLVENT_PROGRAM_DIR. Every test then reads
// the same source folder through this one object, and the reference stays valid until the program
// exits.
const ProgramFolder& installation() {
    static const ProgramFolder folder(QStringLiteral(ZOLVENT_PROGRAM_DIR));
    return folder;
}

// A file that cannot be opened gives an empty array, just as an empty file does. Callers therefore
// check existence first, or treat empty as failure.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The path is relative to the program folder: for example u"ok.png" becomes "Picture/ok.png".
QString pictureRel(const char16_t* name) { return QStringLiteral("Picture/") + QString::fromUtf16(name); }

// ---------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------

struct PictureCase {
    // A UTF-16 file name under Picture/. The table is matched to kPictures only by its count, not
    // by its names.
    const char16_t* name;
    QByteArray format; // as QImageReader names it
    // The bounds in pixels for the shorter and the longer side. A maxSide of 256 or less also
    // marks the picture as an icon, which must be square.
    int minSide, maxSide;
};

// One row per picture in the program folder. Adding a picture to kPictures without adding a row
// here fails the count assertion in the first test. Rettangolo.jpg alone has a maxSide above 256,
// so it is the only picture exempt from the square check.
const PictureCase kPictureCases[] = {
    {u"BADDOG.ICO", "ico", 16, 256},      {u"appunti.png", "png", 24, 128},   {u"Avanti.jpg", "jpeg", 24, 128},
    {u"home.jpg", "jpeg", 24, 128},       {u"login.jpg", "jpeg", 24, 128},    {u"MyPass.png", "png", 24, 128},
    {u"ok.png", "png", 24, 128},          {u"opzioni.jpg", "jpeg", 24, 128},  {u"password.jpg", "jpeg", 24, 128},
    {u"Precedente.jpg", "jpeg", 24, 128}, {u"Primo.jpg", "jpeg", 24, 128},    {u"Rettangolo.jpg", "jpeg", 600, 4096},
    {u"Ricerca.jpg", "jpeg", 24, 128},    {u"Ultimo.jpg", "jpeg", 24, 128},   {u"uscita.png", "png", 24, 128},
    {u"users.png", "png", 24, 128},
};

// For each row: the file exists, its detected format equals the expected one, it decodes, its
// sides fall inside the bounds, and icons are square. SCOPED_TRACE names the failing file, and an
// ASSERT ends the whole test at the first missing or undecodable picture.
TEST(ProgramFolderPictures, EveryListedPictureIsARealImageOfItsKind) {
    ASSERT_EQ(std::size(kPictureCases), kPictures.size());
    for (const PictureCase& c : kPictureCases) {
        const QString rel = pictureRel(c.name);
        SCOPED_TRACE(rel.toStdString());
        ASSERT_TRUE(installation().exists(rel));
        QImageReader reader(installation().path(rel));
        // The content must match the extension: a PNG named .jpg breaks some browsers' caches
        // and every tool that trusts the name.
        EXPECT_EQ(reader.format(), c.format);
        // The format was read before decoding. A decoding failure is reported with the reader's
        // own error text.
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        // Worked example: a 1024x768 Rettangolo.jpg passes, since min 768 >= 600 and max 1024 <=
        // 4096. A 20x20 PNG would fail, since 20 < 24.
        EXPECT_GE(std::min(image.width(), image.height()), c.minSide);
        EXPECT_LE(std::max(image.width(), image.height()), c.maxSide);
        if (c.maxSide <= 256) {
            EXPECT_EQ(image.width(), image.height()) << "icons are square";
        }
    }
}

// Two checks per picture. No two pictures may have byte-identical content, compared by SHA-256.
// Each image must show more than a few colours.
TEST(ProgramFolderPictures, PicturesAreDistinctAndNotBlank) {
    QSet<QByteArray> hashes;
    for (const char16_t* name : kPictures) {
        const QString rel = pictureRel(name);
        SCOPED_TRACE(rel.toStdString());
        const QByteArray bytes = readAll(installation().path(rel));
        ASSERT_FALSE(bytes.isEmpty());
        // The lookup runs before the insert, so a picture never matches itself. Only a collision
        // with an earlier picture in kPictures fails.
        EXPECT_FALSE(hashes.contains(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)))
            << "same content as another picture";
        hashes.insert(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));

        // Something is drawn: more than a handful of distinct colours.
        const QImage image(installation().path(rel));
        QSet<QRgb> colours;
        // The step samples about 64 rows and columns. A 128-pixel side gives step 2 and 64
        // samples. A 24-pixel side gives 24/64 = 0, raised to 1, so every pixel is sampled. A
        // 100-pixel side gives step 1 and 100 samples.
        for (int y = 0; y < image.height(); y += std::max(1, image.height() / 64))
            for (int x = 0; x < image.width(); x += std::max(1, image.width() / 64))
                colours.insert(image.pixel(x, y));
        // More than 8 distinct sampled colours are required, so a flat or two-tone placeholder
        // fails.
        EXPECT_GT(colours.size(), 8);
    }
}

// The ICO header is parsed by hand: 6 bytes of reserved, type and count, then one 16-byte
// directory entry per image. The result is then cross-checked against what QImageReader decodes.
TEST(ProgramFolderPictures, IconFileHasAValidDirectoryAndTransparentCorners) {
    const QString path = installation().path(u"Picture/BADDOG.ICO");
    const QByteArray ico = readAll(path);
    // The two lambdas below read with no bounds check. Each read is guarded by a size assertion:
    // this one covers the 6-byte header.
    ASSERT_GE(ico.size(), 6);
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(ico.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(ico.constData() + at); };
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1) << "type 1 is an icon";
    const int count = u16(4);
    ASSERT_GE(count, 1);
    // The whole directory must fit. With count 3, it ends at byte 6 + 48 = 54.
    ASSERT_GE(ico.size(), 6 + 16 * count);
    QSet<int> sizes;
    for (int i = 0; i < count; ++i) {
        const qsizetype e = 6 + 16 * i;
        // In an ICO entry, a width byte of 0 stands for 256.
        const int w = quint8(ico[e]) == 0 ? 256 : quint8(ico[e]);
        // In each entry, bytes 8..11 hold the image's data size and bytes 12..15 its offset from
        // the start of the file.
        const quint32 bytes = u32(e + 8), offset = u32(e + 12);
        // An image's data must start after the directory and end within the file. The sum is taken
        // in 64 bits so that a large offset plus size cannot wrap around.
        EXPECT_GE(offset, quint32(6 + 16 * count));
        EXPECT_LE(quint64(offset) + bytes, quint64(ico.size())) << "entry " << i << " runs past the end";
        sizes.insert(w);
    }
    // Only widths are collected, so this checks that the directory lists images 16 and 32 pixels
    // wide.
    EXPECT_TRUE(sizes.contains(16) && sizes.contains(32)) << "a site icon needs 16 and 32 pixels";

    QImageReader reader(path);
    // Qt must see the same number of images as the directory declares.
    EXPECT_EQ(reader.imageCount(), count);
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << "entry " << i;
        // Each decoded image must have one of the widths listed in the directory.
        EXPECT_TRUE(sizes.contains(image.width()));
        // The alpha channel is asserted first. Without one, qAlpha would read 255 everywhere, and
        // the corner check would fail for the wrong reason.
        ASSERT_TRUE(image.hasAlphaChannel());
        // The bottom-left corner must be fully transparent, and the centre pixel nearly opaque
        // (alpha above 200).
        EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0) << "corner should be transparent";
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 200) << "centre should be drawn";
    }
}

// ---------------------------------------------------------------------------------------
// Documents
// ---------------------------------------------------------------------------------------

// The title of a document: the first "# " line of its Markdown source.
QString sourceTitle(const QString& document) {
    // The Markdown source is found by the document's name without directory and last suffix:
    // "a/b.x.pdf" gives ZOLVENT_DOCS_DIR "/b.x.md".
    const QString source = QStringLiteral(ZOLVENT_DOCS_DIR "/") + QFileInfo(document).completeBaseName() +
                           QStringLiteral(".md");
    // A missing source reads as empty and splits into one empty line, so the function returns an
    // empty title, which the title test reports. A trailing '\r' on CRLF lines is removed by
    // trimmed().
    for (const QByteArray& line : readAll(source).split('\n'))
        if (line.startsWith("# "))
            return QString::fromUtf8(line.mid(2)).trimmed().remove(QStringLiteral("**")).remove(u'`');
    return {};
}

// Keeps kDocuments order. The suffix is compared case-insensitively, so "pdf" also matches
// "X.PDF".
std::vector<QString> documentsWithSuffix(const QString& suffix) {
    std::vector<QString> out;
    for (const char16_t* doc : kDocuments) {
        const QString rel = QString::fromUtf16(doc);
        if (QFileInfo(rel).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            out.push_back(rel);
    }
    return out;
}

TEST(ProgramFolderDocuments, EachDocumentHasASourceWithATitle) {
    for (const char16_t* doc : kDocuments) {
        const QString rel = QString::fromUtf16(doc);
        SCOPED_TRACE(rel.toStdString());
        EXPECT_TRUE(installation().exists(rel));
        EXPECT_FALSE(sourceTitle(rel).isEmpty());
    }
}

// Exactly three PDFs are expected among kDocuments. All checks are substring searches over the raw
// bytes, so a key present only inside a compressed stream would not be found.
TEST(ProgramFolderDocuments, PdfFilesAreCompletePdfDocuments) {
    const auto pdfs = documentsWithSuffix(QStringLiteral("pdf"));
    ASSERT_EQ(pdfs.size(), 3u);
    for (const QString& rel : pdfs) {
        SCOPED_TRACE(rel.toStdString());
        const QByteArray pdf = readAll(installation().path(rel));
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        // trimmed() lets a trailing newline after the final %%EOF marker pass.
        EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF")) << "truncated file";
        EXPECT_GT(pdf.size(), 8 * 1024) << "too small to hold a page of text";
        EXPECT_TRUE(pdf.contains("/Type /Page")) << "no page";
        EXPECT_TRUE(pdf.contains("/FontFile2")) << "text without an embedded font";
    }
}

// A small reader of ZIP packages: the central directory, each entry's local header and its
// data checked against the stored CRC-32. Office packages here use stored entries.
struct ZipEntry {
    // The entry's bytes exactly as stored, which for the accepted method 0 are the file content.
    QByteArray data;
    // Whether the CRC-32 of data equals the value stored in the central directory record.
    bool crcOk = false;
};

// The reflected CRC-32 used by ZIP: polynomial 0xEDB88320, register starting at all ones, result
// XORed with all ones. Empty input gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
quint32 crc32(const QByteArray& data) {
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Finds the end-of-central-directory record, walks the central directory records, follows each one
// to its local header, and slices out the stored data. On any structural problem, it sets error
// and returns an empty map. On success, error is left untouched, so callers pass an empty string
// and test it.
std::map<QString, ZipEntry> readZip(const QByteArray& zip, QString& error) {
    std::map<QString, ZipEntry> entries;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    // The search goes backwards, so the last match in the file is taken.
    const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // 22 bytes is the fixed size of the end record, so the two fields read below stay inside the
    // array.
    if (eocd < 0 || eocd + 22 > zip.size()) {
        error = QStringLiteral("no end of central directory");
        return {};
    }
    // The total number of entries is at offset 10, and the central directory's start offset is at
    // 16.
    const int count = u16(eocd + 10);
    qsizetype at = u32(eocd + 16);
    for (int i = 0; i < count; ++i) {
        // Each central record is 46 fixed bytes and starts with signature 0x02014b50.
        if (at + 46 > zip.size() || u32(at) != 0x02014b50) {
            error = QStringLiteral("bad central directory record %1").arg(i);
            return {};
        }
        const int method = u16(at + 10);
        const quint32 crc = u32(at + 16), size = u32(at + 20), usize = u32(at + 24);
        const int nameLen = u16(at + 28), extraLen = u16(at + 30), commentLen = u16(at + 32);
        // The offset of this entry's local header within the file.
        const qsizetype local = u32(at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // The cursor moves to the next central record before the local header is inspected, by
        // skipping this record's variable-length name, extra and comment.
        at += 46 + nameLen + extraLen + commentLen;
        if (local + 30 > zip.size() || u32(local) != 0x04034b50) {
            error = QStringLiteral("bad local header for %1").arg(name);
            return {};
        }
        // Only method 0 (stored) is accepted, and it must have equal compressed and uncompressed
        // sizes. Deflated packages are refused with an error rather than read.
        if (method != 0 || size != usize) {
            error = QStringLiteral("%1 is compressed (method %2)").arg(name).arg(method);
            return {};
        }
        // A local header is 30 bytes followed by its own name and extra field. Their lengths, at
        // offsets 26 and 28, are read from the local header because they can differ from the
        // central record's.
        const qsizetype dataAt = local + 30 + u16(local + 26) + u16(local + 28);
        if (dataAt + size > zip.size()) {
            error = QStringLiteral("%1 runs past the end").arg(name);
            return {};
        }
        ZipEntry e;
        e.data = zip.mid(dataAt, size);
        e.crcOk = crc32(e.data) == crc;
        // Keyed by name, so a repeated name keeps the later entry. std::map also makes the
        // callers' loops visit parts in name order.
        entries[name] = e;
    }
    return entries;
}

// The text of a WordprocessingML body (all w:t), or an error when the XML does not parse.
QString xmlError(const QByteArray& xml) {
    // Reads to the end. The result is an empty string when the XML is well formed, otherwise the
    // parser's message, so callers compare it with QString().
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    return r.hasError() ? r.errorString() : QString();
}

// name() is the local name, so w:t and w:p match whatever the prefix. Example:
// <w:p><w:r><w:t>Ti</w:t></w:r><w:r><w:t>tolo</w:t></w:r></w:p> gives "Titolo\n".
QString wordText(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    QString text;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"t")
            text += r.readElementText();
        else if (r.isEndElement() && r.name() == u"p")
            text += u'\n';
    }
    return text;
}

TEST(ProgramFolderDocuments, DocxFilesAreValidWordPackagesWithTheirTitle) {
    const auto docs = documentsWithSuffix(QStringLiteral("docx"));
    // Exactly two .docx files are expected among kDocuments.
    ASSERT_EQ(docs.size(), 2u);
    for (const QString& rel : docs) {
        SCOPED_TRACE(rel.toStdString());
        QString error;
        const auto parts = readZip(readAll(installation().path(rel)), error);
        // ASSERT, so nothing below runs on an empty map from a failed read.
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The three parts every Word package needs. parts.at() below relies on the first
        // assertions passing.
        for (const char* required : {"[Content_Types].xml", "_rels/.rels", "word/document.xml"})
            ASSERT_TRUE(parts.count(QString::fromLatin1(required))) << required;
        for (const auto& [name, entry] : parts) {
            EXPECT_TRUE(entry.crcOk) << name.toStdString() << ": CRC-32 does not match";
            // Only parts named .xml or .rels are parsed as XML. Other parts are checked by CRC
            // alone.
            if (name.endsWith(u".xml") || name.endsWith(u".rels")) {
                EXPECT_EQ(xmlError(entry.data), QString()) << name.toStdString();
            }
        }
        // The package says where its main part is and what it is.
        EXPECT_TRUE(parts.at(QStringLiteral("_rels/.rels")).data.contains("Target=\"word/document.xml\""));
        // A byte search, so the attribute order and quoting must be exactly as written here.
        EXPECT_TRUE(parts.at(QStringLiteral("[Content_Types].xml"))
                        .data.contains("PartName=\"/word/document.xml\" ContentType=\"application/"
                                       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\""));
        // Every part a relationship names is in the package.
        for (const auto& [name, entry] : parts) {
            if (!name.endsWith(u".rels"))
                continue;
            // The last two path segments are dropped. Package-level "_rels/.rels" gives "", so its
            // targets are used as they are.
            const QString base = name.section(u'/', 0, -3); // "word/_rels/x.rels" -> "word"
            QXmlStreamReader r(entry.data);
            while (!r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == u"Relationship") {
                    const QString target = r.attributes().value(QStringLiteral("Target")).toString();
                    // Targets are joined as text. A leading '/' or '..' is not resolved, so such a
                    // target would be reported as missing.
                    const QString full = base.isEmpty() ? target : base + u'/' + target;
                    EXPECT_TRUE(parts.count(full)) << name.toStdString() << " names missing " << full.toStdString();
                }
            }
        }
        const QString text = wordText(parts.at(QStringLiteral("word/document.xml")).data);
        const QString title = sourceTitle(rel);
        // The first paragraph must be exactly the Markdown title, followed by the paragraph-end
        // newline.
        EXPECT_TRUE(text.startsWith(title + u'\n')) << "document starts with: " << text.left(80).toStdString();
        // A length check on the extracted text: more than 1500 characters.
        EXPECT_GT(text.size(), 1500) << "a document of a page or more";
    }
}

// ---------------------------------------------------------------------------------------
// zolvent init copies them into a new program folder
// ---------------------------------------------------------------------------------------

zolvent::tests::ProcessRun runInit(const QString& home) {
    // Runs the built executable as "--home <home> init". The output channels are merged so that
    // text() and report() show one stream.
    return zolvent::tests::runProcess(QStringLiteral(ZOLVENT_EXE),
                                      {QStringLiteral("--home"), home, QStringLiteral("init")},
                                      {.mergeChannels = true});
}

// Lists the subfolder names that equal "log" ignoring case, as spelled on disk. Returning a list
// lets a test see both a wrong spelling and a second folder.
QStringList logFolders(const QString& root) {
    QStringList out;
    for (const QString& e : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (e.compare(u"log", Qt::CaseInsensitive) == 0)
            out << e;
    return out;
}

// Each picture and document must exist in the target and match the installation's copy byte for
// byte.
void expectAllResourcesCopied(const ProgramFolder& target) {
    QStringList rels;
    for (const char16_t* p : kPictures)
        rels << pictureRel(p);
    for (const char16_t* d : kDocuments)
        rels << QString::fromUtf16(d);
    for (const QString& rel : rels) {
        SCOPED_TRACE(rel.toStdString());
        ASSERT_TRUE(target.exists(rel));
        EXPECT_EQ(readAll(target.path(rel)), readAll(installation().path(rel)));
    }
}

// home is a subfolder that does not exist yet, so init has to create it. The merged output must
// not contain "Mancano".
TEST(InitCopiesResources, NewProgramFolderGetsEveryPictureAndDocumentInOneLogFolder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString home = tmp.filePath(QStringLiteral("Programma"));
    const zolvent::tests::ProcessRun first = runInit(home);
    ASSERT_EQ(first.exitCode, 0) << first.report();
    EXPECT_FALSE(first.text().contains(QStringLiteral("Mancano"))) << first.report();
    expectAllResourcesCopied(ProgramFolder(home));
    // The single log folder must be spelled "LOG".
    EXPECT_EQ(logFolders(home), QStringList{QStringLiteral("LOG")});

    // A second run keeps what is there and adds no folder.
    const zolvent::tests::ProcessRun second = runInit(home);
    // The second run, on a folder that already holds everything, must also succeed and leave the
    // same content and the same single LOG folder.
    ASSERT_EQ(second.exitCode, 0) << second.report();
    expectAllResourcesCopied(ProgramFolder(home));
    EXPECT_EQ(logFolders(home), QStringList{QStringLiteral("LOG")});
}

// Each pass uses a fresh temporary folder that already holds a log folder with a lower- or
// mixed-case name. Init must reuse it and create no "LOG" beside it.
TEST(InitCopiesResources, ExistingLogFolderOfAnotherCaseIsReused) {
    for (const QString& spelling : {QStringLiteral("log"), QStringLiteral("Log")}) {
        SCOPED_TRACE(spelling.toStdString());
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkdir(spelling));
        const zolvent::tests::ProcessRun init = runInit(tmp.path());
        ASSERT_EQ(init.exitCode, 0) << init.report();
        EXPECT_EQ(logFolders(tmp.path()), QStringList{spelling});
        expectAllResourcesCopied(ProgramFolder(tmp.path()));
        // Every document is also copied, by file name only, into that existing log folder under
        // its own spelling.
        for (const char16_t* d : kDocuments)
            EXPECT_TRUE(QFileInfo::exists(tmp.path() + u'/' + spelling + u'/' + QFileInfo(QString::fromUtf16(d)).fileName()));
    }
}

} // namespace

int main(int argc, char** argv) {
    // The platform is set before QGuiApplication is constructed, because it is chosen then. The
    // tests therefore need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
