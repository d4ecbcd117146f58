// Files that are not (whole) Access databases end in an AccessError naming the file, and
// a helper that crashes, loops or eats memory is stopped: the caller survives.

#include "access/forked_child.h"
#include "access/reader.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace zolvent::access;
using zolvent::access::test::fixture;

namespace {

// Short limits: a file that hangs the reader fails the test quickly instead of hanging it.
const ReadLimits kLimits{8000, qint64(512) << 20};

void expectAccessError(const QString& path, const char* why) {
    SCOPED_TRACE(why);
    try {
        readCatalogue(path, kLimits);
        ADD_FAILURE() << "no error for " << qPrintable(path);
    } catch (const AccessError& e) {
        EXPECT_TRUE(e.message().contains(path)) << qPrintable(e.message());
    }
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

QByteArray readFixture(const QString& name) {
    QFile f(fixture(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Points the library at a fake helper for one test.
class FakeHelper {
public:
    FakeHelper(const QTemporaryDir& dir, const QByteArray& script) {
        path_ = dir.filePath(QStringLiteral("fake-mdbread"));
        QFile f(path_);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ZOLVENT_MDBREAD", path_.toLocal8Bit());
    }
    ~FakeHelper() { qunsetenv("ZOLVENT_MDBREAD"); }

private:
    QString path_;
};

} // namespace

TEST(AccessBadInput, EveryDamagedFixtureGivesAClearError) {
    REQUIRE_FIXTURE("bad");
    const QDir bad(fixture(QStringLiteral("bad")));
    const QStringList files = bad.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        expectAccessError(bad.filePath(f), qPrintable(f));
        // The rows of its tables too: the grid reads them in the same child process.
        try {
            readRows(bad.filePath(f), QStringLiteral("Table1"), 0, 10, kLimits);
            ADD_FAILURE() << "rows of " << qPrintable(f);
        } catch (const AccessError& e) {
            EXPECT_TRUE(e.message().contains(bad.filePath(f)));
        }
    }
}

TEST(AccessBadInput, NotAnAccessFile) {
    REQUIRE_FIXTURE("index-v2000.mdb");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray good = readFixture(QStringLiteral("index-v2000.mdb"));
    QByteArray noise(good.size(), '\0');
    QRandomGenerator rng(42);
    for (auto& b : noise)
        b = char(rng.bounded(256));
    QByteArray badVersion = good;
    badVersion[0x14] = char(0x7f);
    QByteArray catalogueOutside = good.left(4096 * 2); // the catalogue page is missing
    QByteArray pagesOutside = good.left(4096 * 3);     // the catalogue points past the end

    const struct {
        const char* name;
        QByteArray data;
    } files[] = {
        {"empty.mdb", QByteArray()},
        {"text.mdb", QByteArray("Questo non e' un database\r\n")},
        {"noise.mdb", noise},
        {"half-page.mdb", good.left(2000)},
        {"version.mdb", badVersion},
        {"two-pages.mdb", catalogueOutside},
        {"three-pages.mdb", pagesOutside},
        {"Nome con 'apici' e [parentesi].mdb", QByteArray("x")},
    };
    for (const auto& f : files)
        expectAccessError(writeFile(dir, QString::fromUtf8(f.name), f.data), f.name);
    expectAccessError(dir.path(), "a directory");
    expectAccessError(dir.filePath(QStringLiteral("missing.mdb")), "a missing file");
    if (geteuid() != 0) {
        const QString locked = writeFile(dir, QStringLiteral("locked.mdb"), good);
        QFile::setPermissions(locked, QFileDevice::Permissions());
        expectAccessError(locked, "an unreadable file");
    }
}

TEST(AccessBadInput, AHelperThatHangsCrashesOrOverrunsIsStopped) {
    REQUIRE_FIXTURE("index-v2000.mdb");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = fixture(QStringLiteral("index-v2000.mdb"));
    const ReadLimits quick{1500, qint64(256) << 20};
    const struct {
        const char* what;
        QByteArray script;
    } helpers[] = {
        {"hangs", "exec sleep 60"},
        {"crashes", "kill -SEGV $$"},
        {"exits with an error", "exit 7"},
        {"writes no JSON", "echo 'Segmentation fault'"},
        {"allocates without end",
         "exec python3 -c \"a = []\nwhile True: a.append(' ' * 10000000)\""},
    };
    for (const auto& h : helpers) {
        SCOPED_TRACE(h.what);
        FakeHelper fake(dir, h.script);
        try {
            readCatalogue(file, quick);
            ADD_FAILURE() << "no error";
        } catch (const AccessError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("danneggiato")))
                << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(file));
        }
    }
}

// The copy of the program that reads a file: whatever the reading does, the program goes on,
// and only a copy that ended normally gives an answer.
TEST(AccessForkedChild, AnswersOnlyWhenItEndsNormally) {
    ASSERT_TRUE(canForkChild());
    // The allocation stops at the memory limit long before its time is up.
    const int ample = 30000;
    const QByteArray large(5 << 20, 'x'); // more than a pipe holds: read while written
    const struct {
        const char* what;
        ChildWork work;
        ChildEnd end;
        int timeoutMs = 1500;
    } cases[] = {
        {"answers", [&](const auto& sink) { sink(large.constData(), std::size_t(large.size())); },
         ChildEnd::Finished},
        {"answers nothing", [](const auto&) {}, ChildEnd::Finished},
        {"sleeps", [](const auto&) { ::sleep(60); }, ChildEnd::TimedOut},
        {"loops",
         [](const auto& sink) {
             for (;;)
                 sink("", 0);
         },
         ChildEnd::TimedOut},
        {"crashes",
         [](const auto& sink) {
             sink("half", 4);
             std::raise(SIGSEGV);
         },
         ChildEnd::Failed},
        {"throws", [](const auto&) { throw std::runtime_error("no"); }, ChildEnd::Failed},
        {"exits with an error", [](const auto&) { _exit(7); }, ChildEnd::Failed},
        // The file was read, the pipe failed: not a damaged file.
        {"cannot pass its answer on",
         [](const auto& sink) {
             for (int fd = 3; fd < 1024; ++fd)
                 ::close(fd);
             sink("x", 1);
         },
         ChildEnd::NotPassed},
        {"allocates without end",
         [](const auto&) {
             std::vector<std::vector<char>> hoard;
             for (;;)
                 hoard.emplace_back(std::size_t(10) << 20, 'a');
         },
         ChildEnd::Failed, ample},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult r = runForkedChild(c.work, {c.timeoutMs, qint64(128) << 20});
        EXPECT_EQ(int(r.end), int(c.end));
        if (c.end == ChildEnd::Finished && std::string(c.what) == "answers")
            EXPECT_EQ(r.bytes, large);
        else
            EXPECT_TRUE(r.bytes.isEmpty());
    }
}

// A process with a second thread does not copy itself: it starts the helper program, and
// both give the same answer.
TEST(AccessForkedChild, ThreadedProcessReadsThroughTheHelperAlike) {
    REQUIRE_FIXTURE("northwind.mdb");
    const QString file = fixture(QStringLiteral("northwind.mdb"));
    const QByteArray copied = readCatalogueWire(file, kLimits);
    bool stop = false;
    std::thread other([&] {
        while (!__atomic_load_n(&stop, __ATOMIC_SEQ_CST))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_FALSE(canForkChild());
    const QByteArray helped = readCatalogueWire(file, kLimits);
    __atomic_store_n(&stop, true, __ATOMIC_SEQ_CST);
    other.join();
    EXPECT_TRUE(canForkChild());
    EXPECT_EQ(copied, helped);
}

TEST(AccessReadLimits, GrowWithTheFileOnlyForVeryLargeFiles) {
    const ReadLimits base; // 10 s and 512 MB
    EXPECT_EQ(base.timeoutMs, 10000);
    EXPECT_EQ(base.memoryBytes, qint64(512) << 20);
    const struct {
        qint64 size;
        int timeoutMs;
        qint64 memoryBytes;
    } cases[] = {
        {0, 10000, qint64(512) << 20},
        {qint64(10) << 20, 10000, qint64(512) << 20},
        {ReadLimits::kLargeFile, 10000, qint64(512) << 20},
        {ReadLimits::kLargeFile * 2, 20000, qint64(1024) << 20},
        {ReadLimits::kLargeFile * 15, 150000, qint64(7680) << 20},
    };
    for (const auto& c : cases) {
        const ReadLimits l = base.forFileSize(c.size);
        EXPECT_EQ(l.timeoutMs, c.timeoutMs) << c.size;
        EXPECT_EQ(l.memoryBytes, c.memoryBytes) << c.size;
    }
}
