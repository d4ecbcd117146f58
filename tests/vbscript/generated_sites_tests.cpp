// Every fixture database, taken through the whole job by the real executable (init, project,
// import, select, generate), gives a site whose every page compiles under the engine and
// whose scripts pass node --check.
#include "../support/process_run.h"
#include "asp_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent::asptest;

namespace {

// Runs zolvent with the given arguments; returns stdout+stderr, fails the test on an exit code
// other than the expected one.
QString runZolvent(const QStringList& args, int expectedExit = 0) {
    const zolvent::tests::ProcessRun r = zolvent::tests::runProcess(
        QStringLiteral(ZOLVENT_EXE), args, {.timeoutMs = 120000, .mergeChannels = true});
    EXPECT_TRUE(r.finished()) << r.report();
    EXPECT_EQ(r.exitCode, expectedExit) << r.report();
    return r.text();
}

} // namespace

TEST(GeneratedSites, EveryFixtureGivesASiteThatCompiles) {
    const QDir fixtures(QStringLiteral(ZOLVENT_FIXTURES_DIR));
    if (!fixtures.exists())
        GTEST_SKIP() << "fixtures folder " << fixtures.path().toStdString() << " not found";
    const QStringList files = fixtures.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("home"));
    runZolvent({QStringLiteral("--home"), home, QStringLiteral("init")});
    QDir().mkpath(tmp.filePath(QStringLiteral("www")));
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString name = QFileInfo(file).completeBaseName();
        const QString dest = tmp.filePath(QStringLiteral("www/") + name);
        const QString id = runZolvent({QStringLiteral("--home"), home, QStringLiteral("project"), QStringLiteral("add"),
                                    QStringLiteral("--name"), name, QStringLiteral("--source"),
                                    fixtures.filePath(file), QStringLiteral("--dest"), dest,
                                    QStringLiteral("--author"), QStringLiteral("Prova")})
                               .trimmed();
        runZolvent({QStringLiteral("--home"), home, QStringLiteral("--yes"), QStringLiteral("import"), id});
        runZolvent({QStringLiteral("--home"), home, QStringLiteral("select"), id, QStringLiteral("--all")});
        // A database without tables has nothing to publish: the run stops before writing.
        const bool empty = file == u"empty-v2000.mdb";
        const QString out = runZolvent({QStringLiteral("--home"), home, QStringLiteral("--quiet"),
                                        QStringLiteral("generate"), id, QStringLiteral("--no-aruba")},
                                       empty ? 1 : 0);
        if (empty) {
            EXPECT_FALSE(QFileInfo::exists(dest));
            continue;
        }
        ASSERT_TRUE(QFileInfo::exists(dest + QStringLiteral("/Default.asp"))) << out.toStdString();
        const CompileResult result = checkCompiles(dest);
        EXPECT_TRUE(result.ok()) << result.report().toStdString();
    }
}
