#include "core/error.h"
#include "core/format.h"
#include "core/text_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace zolvent::core;

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}
} // namespace

TEST(TextFile, WritesWindows1252WithCrLfAfterEveryLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    TextFile f;
    f.line(u"Città perché…").line(u"€ “quoted” – ok").line();
    f.save(path);
    const QByteArray expected = QByteArray("Citt\xE0 perch\xE9\x85\r\n") + "\x80 \x93quoted\x94 \x96 ok\r\n" + "\r\n";
    EXPECT_EQ(readAll(path), expected);
    EXPECT_EQ(readTextLines(path), (QStringList{u"Città perché…"_qs, u"€ “quoted” – ok"_qs, QString()}));
}

TEST(TextFile, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(toWindows1252(u"a\u4E2Db\U0001F600"), QByteArray("a?b??"));
    // The edges of the code page: Latin-1's upper half is the same byte, the C1 controls
    // are not in the code page (except where Windows-1252 maps them elsewhere).
    const struct {
        char16_t c;
        char byte;
    } edges[] = {
        {0x7F, '\x7F'}, {0x80, '?'},  {0x9F, '?'},      {0xA0, '\xA0'},   {0xA1, '\xA1'},
        {0xFF, '\xFF'}, {0x100, '?'}, {0x20AC, '\x80'}, {0x0178, '\x9F'}, {0xFFFD, '?'},
    };
    for (const auto& e : edges)
        EXPECT_EQ(toWindows1252(QStringView(&e.c, 1)), QByteArray(1, e.byte))
            << std::hex << int(e.c);
    // A no-break space inside a line, as names typed in Access carry it.
    EXPECT_EQ(toWindows1252(u"Prezzo\u00A0unitario"), QByteArray("Prezzo\xA0unitario"));
    // Bytes unassigned in the code page read back as the same code points.
    EXPECT_EQ(fromWindows1252("\x81\x8D"), QString(QChar(0x81)) + QChar(0x8D));
}

TEST(TextFile, ReplaceIsAtomicAndKeepsTheOldFileOnFailure) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.txt"));
    TextFile().line(u"old").save(path);
    TextFile().line(u"new").save(path);
    EXPECT_EQ(readAll(path), QByteArray("new\r\n"));
    // The write runs out of room half way (a file size limit works for root too):
    // the old file stays whole and no temporary file is left behind.
    TextFile big;
    for (int i = 0; i < 2000; ++i)
        big.line(QString(100, u'x'));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(big.save(path), IoError);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(readAll(path), QByteArray("new\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"keep.txt"_qs});
}

// A write that fails once the target's temporary file is open, for files of every size (a
// small one fits in any buffer and fails only when written out): the old file stays whole,
// no temporary file is left, and the caller hears of it. Copies alike.
TEST(FileWriter, AFailingWriteKeepsTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LogoZolvent(1).txt"));
    const QString source = dir.filePath(QStringLiteral("login.jpg"));
    const QString copy = dir.filePath(QStringLiteral("copia.jpg"));
    writeFileAtomic(source, QByteArray(1719, 'j'));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const int size : {10, 300, 5000, 70000}) {
        SCOPED_TRACE(size);
        writeFileAtomic(path, "vecchio\r\n");
        writeFileAtomic(copy, "vecchia\r\n");
        rlimit small = old;
        small.rlim_cur = static_cast<rlim_t>(size / 2);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_THROW(writeFileAtomic(path, QByteArray(size, 'x')), IoError);
        if (size / 2 < 1719) {
            EXPECT_THROW(copyFileAtomic(source, copy), IoError);
        }
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(readAll(path), QByteArray("vecchio\r\n"));
        EXPECT_EQ(readAll(copy), QByteArray("vecchia\r\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3)
            << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST(FileWriter, ReplacedFilesKeepTheirModeAndAFileMadeOnceIsNeverReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Zolvent.ini"));
    writeFileAtomic(path, "a\r\n", Durability::Synced, Replace::Never);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    try {
        writeFileAtomic(path, "b\r\n", Durability::Synced, Replace::Never);
        ADD_FAILURE() << "replaced";
    } catch (const IoError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_EQ(readAll(path), QByteArray("a\r\n"));
    writeFileAtomic(path, "c\r\n");
    EXPECT_EQ(readAll(path), QByteArray("c\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A folder in the target's place stays a folder.
    QDir(dir.path()).mkdir(QStringLiteral("cartella"));
    EXPECT_THROW(writeFileAtomic(dir.filePath(QStringLiteral("cartella")), "x"), IoError);
    EXPECT_THROW(readWholeFile(dir.filePath(QStringLiteral("cartella"))), IoError);
    EXPECT_THROW(readWholeFile(dir.filePath(QStringLiteral("manca"))), IoError);
}

TEST(TextFile, WritingIntoAMissingFolderFailsWithTheFileName) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/out.txt"));
    try {
        TextFile().line(u"x").save(path);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

TEST(Format, NumbersAndBooleansAsTheLinePrintingWritesThem) {
    EXPECT_EQ(printNumber(20), u" 20 "_qs);
    EXPECT_EQ(printNumber(0), u" 0 "_qs);
    EXPECT_EQ(printNumber(-3), u"-3 "_qs);
    EXPECT_EQ(printBool(true), u"True"_qs);
    EXPECT_EQ(printBool(false), u"False"_qs);
    const struct {
        const char16_t* text;
        long long value;
    } cases[] = {{u" 1 ", 1}, {u"True", 0}, {u"", 0}, {u"  12abc", 12}, {u"-4 ", -4}, {u" 0 ", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(readNumber(QStringView(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}
