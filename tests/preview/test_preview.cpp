// zolvent preview end to end: the Northwind fixture taken through init, project, import,
// select, generate and single by the real executable, then served by `zolvent preview` and
// used in headless Chromium (preview_browser.cjs). The source database stays byte for byte as
// it was, the scratch copy goes when Ctrl+C ends the preview, and a second preview on the same
// port is refused with a message.
#include "../support/process_run.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using zolvent::tests::runProcess;

QByteArray sha256(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

QProcessEnvironment previewEnvironment(const QString& scratch) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The Wine prefix of the engine tests (made once per build folder) and a temporary folder
    // of the test's own, where the scratch copy must be made.
    env.insert(QStringLiteral("ZOLVENT_WINEPREFIX"), QStringLiteral(ZOLVENT_TEST_WINEPREFIX));
    env.insert(QStringLiteral("TMPDIR"), scratch);
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        fixture = QStringLiteral(ZOLVENT_FIXTURES_DIR) + QStringLiteral("/northwind.mdb");
        if (!QFileInfo::exists(fixture))
            GTEST_SKIP() << "fixture " << fixture.toStdString() << " not found";
        ASSERT_TRUE(tmp.isValid());
        home = tmp.filePath(QStringLiteral("home"));
        dest = tmp.filePath(QStringLiteral("www/Northwind"));
        scratch = tmp.filePath(QStringLiteral("scratch"));
        QDir().mkpath(scratch);
        zolvent({QStringLiteral("init")});
        id = zolvent({QStringLiteral("project"), QStringLiteral("add"), QStringLiteral("--name"),
                      QStringLiteral("Northwind"), QStringLiteral("--source"), fixture,
                      QStringLiteral("--dest"), dest, QStringLiteral("--author"),
                      QStringLiteral("Prova")})
                 .trimmed();
        zolvent({QStringLiteral("--yes"), QStringLiteral("import"), id});
        zolvent({QStringLiteral("select"), id, QStringLiteral("--all")});
        zolvent({QStringLiteral("--quiet"), QStringLiteral("generate"), id,
                 QStringLiteral("--no-aruba")});
        zolvent({QStringLiteral("--quiet"), QStringLiteral("single"), id, QStringLiteral("--page"),
                 QStringLiteral("Vendite"), QStringLiteral("--no-aruba")});
        ASSERT_TRUE(QFileInfo::exists(dest + QStringLiteral("/Default.asp")));
        ASSERT_TRUE(QFileInfo::exists(dest + QStringLiteral("/Vendite.asp")));
        // A page that brings the engine down (Wine's engine crashes on TypeName(Nothing)).
        QFile crash(dest + QStringLiteral("/Crash.asp"));
        ASSERT_TRUE(crash.open(QIODevice::WriteOnly));
        crash.write("<% Dim x : x = TypeName(Nothing) %>\r\n");
    }

    QString zolvent(const QStringList& args, int expectedExit = 0) {
        const auto r = runProcess(QStringLiteral(ZOLVENT_EXE),
                                  QStringList{QStringLiteral("--home"), home} + args,
                                  {.timeoutMs = 180000, .mergeChannels = true});
        EXPECT_TRUE(r.finished()) << r.report();
        EXPECT_EQ(r.exitCode, expectedExit) << r.report();
        return r.text();
    }

    // The initial password init wrote into the program folder's settings.
    QString initialPassword() const {
        QFile f(home + QStringLiteral("/Zolvent.ini"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression line(QStringLiteral("^\\s*PasswordIniziale\\s*=\\s*(.*?)\\s*$"),
                                             QRegularExpression::MultilineOption);
        return line.match(QString::fromLatin1(f.readAll())).captured(1);
    }

    // Starts a preview and waits for its address (empty when it ended first: `output` says why).
    QString start(QProcess& p, const QString& port, QString* output) {
        p.setProcessEnvironment(previewEnvironment(scratch));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(ZOLVENT_EXE), {QStringLiteral("--home"), home,
                                              QStringLiteral("preview"), id,
                                              QStringLiteral("--port"), port});
        static const QRegularExpression address(QStringLiteral("http://127\\.0\\.0\\.1:\\d+/"));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300000) {
            p.waitForReadyRead(200);
            *output += QString::fromUtf8(p.readAll());
            if (const auto m = address.match(*output); m.hasMatch())
                return m.captured(0);
            if (p.state() == QProcess::NotRunning)
                break;
        }
        return {};
    }

    QTemporaryDir tmp;
    QString fixture, home, dest, scratch, id;
};

TEST_F(Preview, ServesTheSiteInABrowserOnACopyAndLeavesTheSourceUntouched) {
    const QByteArray sourceBefore = sha256(fixture);
    const QString password = initialPassword();
    ASSERT_FALSE(password.isEmpty());

    QProcess preview;
    QString output;
    const QString base = start(preview, QStringLiteral("0"), &output);
    ASSERT_FALSE(base.isEmpty()) << output.toStdString();
    // The single page is what "LocalHost ..." opens: the address printed names it.
    EXPECT_TRUE(output.contains(base + QStringLiteral("Vendite.asp"))) << output.toStdString();
    static const QRegularExpression copyLine(QStringLiteral("Copia di lavoro: ([^\\n]+)"));
    const QString copy = copyLine.match(output).captured(1).trimmed();
    ASSERT_TRUE(copy.startsWith(scratch)) << output.toStdString();
    ASSERT_TRUE(QFileInfo(copy).isDir());

    // A second preview on the same port says so and ends.
    {
        QProcess second;
        QString secondOutput;
        const QString port = base.section(u':', 2).section(u'/', 0, 0);
        EXPECT_TRUE(start(second, port, &secondOutput).isEmpty());
        second.waitForFinished(60000);
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_TRUE(secondOutput.contains(QStringLiteral("la porta %1 è già in uso").arg(port)))
            << secondOutput.toStdString();
    }

    const auto browser = runProcess(
        QStringLiteral("node"),
        {QStringLiteral(PREVIEW_BROWSER_SCRIPT), QStringLiteral(PREVIEW_PLAYWRIGHT), base,
         QStringLiteral("admin"), password, QStringLiteral("Vendite.asp")},
        {.timeoutMs = 300000, .mergeChannels = true});
    EXPECT_TRUE(browser.finished() && browser.exitCode == 0) << browser.report();

    // Ctrl+C: the preview ends by itself and takes its scratch copy with it.
    ::kill(static_cast<pid_t>(preview.processId()), SIGINT);
    ASSERT_TRUE(preview.waitForFinished(60000));
    output += QString::fromUtf8(preview.readAll());
    EXPECT_EQ(preview.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(preview.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    EXPECT_EQ(sha256(fixture), sourceBefore);
}

TEST_F(Preview, RefusesWhatItCannotServe) {
    // A project whose site is not generated, and a port that is no number.
    const QString other =
        zolvent({QStringLiteral("project"), QStringLiteral("add"), QStringLiteral("--name"),
                 QStringLiteral("Vuoto"), QStringLiteral("--source"), fixture,
                 QStringLiteral("--dest"), tmp.filePath(QStringLiteral("www/Vuoto")),
                 QStringLiteral("--author"), QStringLiteral("Prova")})
            .trimmed();
    QFile::remove(home + QStringLiteral("/LOG/PaginaUnica.ini"));
    EXPECT_TRUE(zolvent({QStringLiteral("preview"), other}, 1)
                    .contains(QStringLiteral("non è ancora generato")));
    EXPECT_TRUE(zolvent({QStringLiteral("preview"), id, QStringLiteral("--port"),
                         QStringLiteral("x")},
                        2)
                    .contains(QStringLiteral("porta non valida")));
}

} // namespace
