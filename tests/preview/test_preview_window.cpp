// "LocalHost ..." in the main window when no web server answers at localhost: it starts the
// preview (the real zolvent) and opens the browser on it; with the preview's port taken it
// says so and opens nothing; closing the window ends the preview.
#include "../app/app_fixture.h"

#include "app/main_commands.h"
#include "app/main_window.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

using namespace zolvent;

namespace {

// The status line and body of a GET, or empty when nothing answers.
QByteArray httpGet(quint16 port, const QByteArray& path) {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(5000))
        return {};
    s.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray out;
    while (s.waitForReadyRead(60000))
        out += s.readAll();
    return out + s.readAll();
}

bool portFree(quint16 port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

class LocalHostPreview : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        fixture = QStringLiteral(ZOLVENT_FIXTURES_DIR) + QStringLiteral("/northwind.mdb");
        if (!QFileInfo::exists(fixture))
            GTEST_SKIP() << "fixture " << fixture.toStdString() << " not found";
        id = addProject(QStringLiteral("Sito"));
        auto p = *repo.progetto(id);
        p.DirDBLocale = fixture;
        repo.updateProgetto(p);
        writeFile(QStringLiteral("wwwroot/Sito/Default.asp"),
                  {QStringLiteral("<html><body><%= \"Pagina \" & (1 + 1) %></body></html>")});
        app::localWebServerAnswers = [](const QUrl&) { return false; };
        app::previewProgram = QStringLiteral(ZOLVENT_EXE);
        qputenv("ZOLVENT_WINEPREFIX", ZOLVENT_TEST_WINEPREFIX);
    }
    void TearDown() override { app::previewProgram.clear(); }

    QString fixture;
    int id = 0;
};

TEST_F(LocalHostPreview, StartsThePreviewAndOpensTheBrowserOnIt) {
    constexpr quint16 port = 8088;
    if (!portFree(port))
        GTEST_SKIP() << "port " << port << " is taken on this machine";
    {
        auto w = openMainWindow(id);
        child<QPushButton>(*w, "Command3")->click();
        ASSERT_EQ(ui.opened, QStringList{QStringLiteral("http://127.0.0.1:8088/Default.asp")})
            << ui.messages.size();
        const QByteArray page = httpGet(port, "/Default.asp");
        EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.toStdString();
        EXPECT_TRUE(page.contains("Pagina 2")) << page.toStdString();
        EXPECT_TRUE(page.contains("Anteprima: le modifiche non toccano il database"));
        // A second click opens the running preview again.
        ui.opened.clear();
        child<QPushButton>(*w, "Command3")->click();
        EXPECT_EQ(ui.opened, QStringList{QStringLiteral("http://127.0.0.1:8088/Default.asp")});
    }
    // The window is gone: so is the preview.
    QElapsedTimer clock;
    clock.start();
    while (!portFree(port) && clock.elapsed() < 20000)
        QThread::msleep(200);
    EXPECT_TRUE(portFree(port));
}

TEST_F(LocalHostPreview, SaysWhyWhenThePortIsTaken) {
    QTcpServer other;
    if (!other.listen(QHostAddress::LocalHost, 8088) && portFree(8088))
        GTEST_SKIP() << "cannot take port 8088";
    auto w = openMainWindow(id);
    child<QPushButton>(*w, "Command3")->click();
    EXPECT_TRUE(ui.opened.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("la porta 8088 è già in uso")))
        << ui.messages[0].text.toStdString();
}

} // namespace
