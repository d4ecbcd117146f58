#include "util/repository_lock.h"
#include "util/utilities.h"

#include "core/recording_ui.h"
#include "core/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <memory>
#include <ostream>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace zolvent;
using core::Icon;

namespace {

// Another running program holding the lock file.
class Holder {
public:
    explicit Holder(const QString& ldb) {
        process_.start(QStringLiteral(LOCK_HOLDER), {ldb});
        ready_ = process_.waitForStarted() && process_.waitForReadyRead(10000) &&
                 process_.readLine().trimmed() == "ready";
    }
    ~Holder() { stop(); }
    bool ready() const { return ready_; }
    long long pid() const { return process_.processId(); }
    // Ends normally: the holder removes its line.
    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            process_.waitForFinished(10000);
        }
    }
    // Dies without cleaning up: its line stays in the file.
    void kill() {
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
    bool ready_ = false;
};

class UtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        QDir().mkpath(home.filePath(QStringLiteral("Database")));
        QDir().mkpath(home.filePath(QStringLiteral("LOG/Sotto")));
        app = std::make_unique<core::Application>(home.path());
        app->settings.backupRoot = home.filePath(QStringLiteral("Backup generale"));
        repo::Repository::create(app->folder.repositoryFile());
        repo.open(app->folder.repositoryFile());
    }

    QString ldb() const { return util::lockFilePath(app->folder); }

    int addProjects(int n) {
        repo::Transaction tx(repo);
        for (int i = 0; i < n; ++i) {
            repo::Progetto p;
            p.Nomeprogetto = QStringLiteral("Progetto %1").arg(i);
            p.Autore = QString(2000, u'x'); // room for the compaction to give back
            repo.addProgetto(p);
        }
        tx.commit();
        return n;
    }

    QTemporaryDir home;
    std::unique_ptr<core::Application> app;
    repo::Repository repo;
    core::RecordingUi ui;
};

const QDateTime kWhen(QDate(2024, 5, 12), QTime(14, 30, 45));

} // namespace

TEST(Stamps, CompactionAndBackup) {
    EXPECT_EQ(util::stampCompattazione(kWhen), QStringLiteral("120520241430"));
    EXPECT_EQ(util::stampCompattazione(QDateTime(QDate(2024, 1, 2), QTime(3, 4))), QStringLiteral("020120240304"));
    EXPECT_EQ(util::stampBackup(QDateTime(QDate(2024, 3, 5), QTime(9, 40))), QStringLiteral("202435_09"));
    EXPECT_EQ(util::stampBackup(QDateTime(QDate(2024, 12, 25), QTime(23, 59))), QStringLiteral("20241225_23"));
}

TEST_F(UtilTest, CreaDirectory) {
    const QString deep = home.filePath(QStringLiteral("Prova/1bla/2bla/3bla"));
    EXPECT_TRUE(util::CreaDirectory(ui, deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(util::CreaDirectory(ui, deep));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Directory ") + deep + QStringLiteral(" è stata creata con successo!! "));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Directory ") + deep + QStringLiteral(" esiste gia! "));
    EXPECT_EQ(ui.messages[1].title, QStringLiteral("OK"));
    // Under a file: no success message, false.
    const QString file = home.filePath(QStringLiteral("file.txt"));
    core::TextFile().line(u"x").save(file);
    ui.messages.clear();
    EXPECT_FALSE(util::CreaDirectory(ui, file + QStringLiteral("/sotto")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("CreaDirectory Errore: ")));
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Creazione KO"));
}

TEST_F(UtilTest, ApriDocumento) {
    const QString doc = home.filePath(QStringLiteral("LOG/Istruzioni.pdf"));
    util::ApriDocumento(ui, doc);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("File non trovato:\r\n") + doc);
    EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
    core::TextFile().line(u"pdf").save(doc);
    util::ApriDocumento(ui, doc);
    EXPECT_EQ(ui.opened, QStringList{doc});
}

TEST_F(UtilTest, LockFileHoldsLiveProgramsOnly) {
    EXPECT_FALSE(util::RepositoryLock::heldByOtherProcess(ldb()));
    {
        util::RepositoryLock own(ldb());
        EXPECT_TRUE(QFileInfo::exists(ldb()));
        EXPECT_FALSE(util::RepositoryLock::heldByOtherProcess(ldb())); // this program does not count
        Holder other(ldb());
        ASSERT_TRUE(other.ready());
        EXPECT_EQ(util::RepositoryLock::otherHolders(ldb()), std::vector<long long>{other.pid()});
        other.stop();
        EXPECT_FALSE(util::RepositoryLock::heldByOtherProcess(ldb()));
        EXPECT_TRUE(QFileInfo::exists(ldb()));
    }
    // The last program leaving removes the file.
    EXPECT_FALSE(QFileInfo::exists(ldb()));

    // A program that died leaves its line, which counts for nothing; so do a line of
    // a reused process id and a line that is no id at all.
    Holder dead(ldb());
    ASSERT_TRUE(dead.ready());
    dead.kill();
    EXPECT_TRUE(QFileInfo::exists(ldb()));
    EXPECT_FALSE(util::RepositoryLock::heldByOtherProcess(ldb()));
    core::TextFile().line(QString::number(getppid()) + QStringLiteral(" 1")).line(u"rotto").save(ldb());
    EXPECT_FALSE(util::RepositoryLock::heldByOtherProcess(ldb()));
}

TEST_F(UtilTest, CompactionKeepsABackupAndTheData) {
    addProjects(200);
    repo.exec(QStringLiteral("DELETE FROM Progetti WHERE ID > 5"));
    const QByteArray before = [&] {
        QFile f(app->folder.repositoryFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_TRUE(util::ResetContatore(*app, repo, ui, true, kWhen));
    const QString backup = home.filePath(QStringLiteral("Database/Backup/Zolvent120520241430.MDB"));
    ASSERT_TRUE(QFileInfo(backup).isFile());
    QFile b(backup);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), before);
    EXPECT_LT(QFileInfo(app->folder.repositoryFile()).size(), before.size());
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Database/temp.mdb"))));
    ASSERT_TRUE(repo.isOpen());
    const auto rows = repo.progetti();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].Nomeprogetto, QStringLiteral("Progetto 4"));
    EXPECT_EQ(repo.addProgetto({}), 201); // identifiers are still never reused
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("E stato creato una copia del database\r\n") + backup);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("OK"));

    // Without the report: no message.
    ui.messages.clear();
    EXPECT_TRUE(util::ResetContatore(*app, repo, ui, false, kWhen.addSecs(60)));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(UtilTest, CompactionRefusedWhileAnotherProgramHoldsTheLock) {
    addProjects(3);
    util::RepositoryLock own(ldb()); // this program's own line does not stop it
    {
        Holder other(ldb());
        ASSERT_TRUE(other.ready());
        EXPECT_FALSE(util::ResetContatore(*app, repo, ui, true, kWhen));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Database aperto. Chiuderlo e riprovare a compattare"));
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("KO Conpattazione MDB"));
        EXPECT_EQ(ui.messages[0].icon, Icon::Critical);
        EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Database/Backup"))));
        EXPECT_TRUE(repo.isOpen());
        EXPECT_EQ(repo.progetti().size(), 3u);
        other.kill(); // dies holding it
    }
    ui.messages.clear();
    EXPECT_TRUE(util::ResetContatore(*app, repo, ui, false, kWhen));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(repo.progetti().size(), 3u);
}

TEST_F(UtilTest, FailedCompactionLeavesTheRepositoryAndReopensIt) {
    addProjects(3);
    // The backup folder cannot be made: a file stands in its place.
    core::TextFile().line(u"x").save(home.filePath(QStringLiteral("Database/Backup")));
    EXPECT_FALSE(util::ResetContatore(*app, repo, ui, true, kWhen));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(
        QStringLiteral("Procedura ResetContatore (Compatta database) Ricorda che deve essere sempre CHIUSO - ")));
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Errore"));
    EXPECT_TRUE(repo.isOpen());
    EXPECT_EQ(repo.progetti().size(), 3u);
}

TEST_F(UtilTest, SelfBackupOncePerHour) {
    EXPECT_FALSE(util::FaiBackup(*app, false, kWhen)); // no marker
    EXPECT_FALSE(QFileInfo::exists(app->settings.backupRoot));
    core::TextFile().line(u"x").save(home.filePath(QStringLiteral("ScriviFaiBackup.TXT")));
    core::TextFile().line(u"archivio").save(home.filePath(QStringLiteral("LOG/ArchivioTabelleCampi(1).txt")));
    core::TextFile().line(u"profondo").save(home.filePath(QStringLiteral("LOG/Sotto/nota.txt")));
    app->settings.save(app->folder);

    ASSERT_TRUE(util::FaiBackup(*app, false, kWhen));
    EXPECT_TRUE(app->state.FlagBackupFatto);
    const QString target = util::cartellaBackup(*app, kWhen);
    EXPECT_EQ(target, app->settings.backupRoot + u'/' + QFileInfo(home.path()).fileName() + QStringLiteral("/2024512_14"));
    for (const char* f : {"Database/Zolvent.MDB", "Zolvent.ini", "LOG/ArchivioTabelleCampi(1).txt", "LOG/Sotto/nota.txt"})
        EXPECT_TRUE(QFileInfo(target + u'/' + QString::fromLatin1(f)).isFile()) << f;
    EXPECT_EQ(core::readTextLines(home.filePath(QStringLiteral("LogFaiBackup.txt"))),
              QStringList{QStringLiteral("Backup effettuato")});

    // Same hour: no second copy, and the log file goes.
    app->state.FlagBackupFatto = false;
    EXPECT_FALSE(util::FaiBackup(*app, false, kWhen.addSecs(25 * 60)));
    EXPECT_FALSE(app->state.FlagBackupFatto);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("LogFaiBackup.txt"))));
    const QDir parent(QFileInfo(target).absolutePath());
    EXPECT_EQ(parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("2024512_14")});

    // The next hour: a new copy.
    EXPECT_TRUE(util::FaiBackup(*app, false, kWhen.addSecs(3600)));
    EXPECT_EQ(parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(UtilTest, CopiaFile) {
    const QString src = home.filePath(QStringLiteral("a.txt"));
    const QString dst = home.filePath(QStringLiteral("b.txt"));
    util::CopiaFile(src, dst); // no source: nothing, no failure
    EXPECT_FALSE(QFileInfo::exists(dst));
    core::TextFile().line(u"nuovo").save(src);
    core::TextFile().line(u"vecchio").save(dst);
    util::CopiaFile(src, dst);
    EXPECT_EQ(core::readTextLines(dst), QStringList{QStringLiteral("nuovo")});
    // A copy that cannot be made is an error, not a silence.
    EXPECT_THROW(util::CopiaFile(src, home.filePath(QStringLiteral("manca/c.txt"))), core::IoError);
}

// A backup that cannot copy everything (the disk fills up) says so, leaves no folder behind
// that a later backup of the same hour would take for a copy, and the next one is made whole.
TEST_F(UtilTest, AFailedBackupLeavesNothingAndTheNextOneIsWhole) {
    addProjects(3);
    core::TextFile big;
    for (int i = 0; i < 300; ++i)
        big.line(QString(100, u'x'));
    big.save(home.filePath(QStringLiteral("LOG/Grande.txt")));
    const QString target = util::cartellaBackup(*app, kWhen);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const rlim_t limit : {rlim_t(2048), rlim_t(20000)}) {
        SCOPED_TRACE(limit);
        rlimit small = old;
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_THROW(util::FaiBackup(*app, true, kWhen), core::IoError);
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
        EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("LogFaiBackup.txt"))));
        EXPECT_FALSE(app->state.FlagBackupFatto);
    }
    std::signal(SIGXFSZ, oldHandler);

    // Meanwhile another connection writes: the copy is the repository as committed.
    ASSERT_TRUE(util::FaiBackup(*app, true, kWhen));
    EXPECT_EQ(core::readWholeFile(target + QStringLiteral("/LOG/Grande.txt")),
              core::readWholeFile(home.filePath(QStringLiteral("LOG/Grande.txt"))));
    repo::Repository copy;
    copy.open(target + QStringLiteral("/Database/Zolvent.MDB"));
    EXPECT_EQ(copy.progetti().size(), 3u);
    EXPECT_EQ(core::readTextLines(home.filePath(QStringLiteral("LogFaiBackup.txt"))),
              QStringList{QStringLiteral("Backup effettuato")});
}

// A program killed in the middle of a repository write leaves the file with its journal; the
// backup copies the repository as its last commit left it, never the half-written file alone.
TEST_F(UtilTest, BackupOfARepositoryWithAJournalLeftByAKilledProgram) {
    addProjects(40);
    repo.close();
    const QString db = app->folder.repositoryFile();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A writer with a tiny cache writes changed pages into the file before its commit,
        // and dies there.
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(db).constData(), &h);
        sqlite3_exec(h, "PRAGMA cache_size=2; BEGIN; DELETE FROM Progetti;", nullptr, nullptr,
                     nullptr);
        ::kill(::getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(QFileInfo::exists(db + QStringLiteral("-journal")));
    const QString target = util::cartellaBackup(*app, kWhen);
    ASSERT_TRUE(util::FaiBackup(*app, true, kWhen));
    repo::Repository copy;
    copy.open(target + QStringLiteral("/Database/Zolvent.MDB"));
    EXPECT_EQ(copy.progetti().size(), 40u);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Database/Zolvent.MDB-journal")));
}
