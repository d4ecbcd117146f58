// The runner itself: one visitor's requests against hand-written pages.
#include "asp_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent::asptest;

namespace {

QString samples(const char* site) {
    return QStringLiteral(ZOLVENT_VBS_SAMPLES "/") + QLatin1String(site);
}

} // namespace

TEST(AspRunner, SessionSurvivesRedirectAndApplicationCounts) {
    AspSite site(samples("basic"));
    AspResponse r = site.get("SetSession.asp");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.redirect, QStringLiteral("Read.asp"));
    EXPECT_FALSE(r.text().contains(QStringLiteral("never written")));

    r = site.get("read.asp", "nome=Anna+%26+Bob");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    const QString body = r.text();
    EXPECT_TRUE(body.contains(QStringLiteral("Utente: mario"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Visite: 4"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Contatore: 1"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Saluto: Ciao Anna &amp; Bob"))) << body.toStdString();
    EXPECT_EQ(site.session("Utente").toString(), QStringLiteral("mario"));

    // A second visitor has a session of its own but the same application.
    site.newSession();
    ASSERT_TRUE(site.get("SetSession.asp").ok());
    EXPECT_EQ(site.application("Contatore").toInt(), 2);
    site.restartApplication();
    r = site.get("Read.asp");
    EXPECT_TRUE(r.text().contains(QStringLiteral("Utente: </p>"))) << r.text().toStdString();
    EXPECT_TRUE(r.text().contains(QStringLiteral("Contatore: </p>"))) << r.text().toStdString();
}

TEST(AspRunner, FormPostJoinsRepeatedNames) {
    AspSite site(samples("basic"));
    // The sample page declares no charset: the browser posts in Windows-1252, as the server reads.
    site.setRequestCodePage(1252);
    // A check box and its hidden twin post the same name twice.
    const AspResponse r =
        site.post("Form.asp", {{"attivo", "1"}, {"attivo", "0"}, {"nome", "Zoë"}}, "pagina=2&x=");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString body = r.text();
    EXPECT_TRUE(body.contains(QStringLiteral("metodo=POST;"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("attivo=1, 0;"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("nome=Zoë;"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("assente=True;"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("q:pagina=2;q:x=;"))) << body.toStdString();
}

TEST(AspRunner, ResponseEndStopsThePageEvenUnderOnErrorResumeNext) {
    AspSite site(samples("basic"));
    const AspResponse r = site.get("EndResume.asp");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.text(), QStringLiteral("prima"));
    EXPECT_EQ(site.session("prima").toString(), QStringLiteral("si"));
    EXPECT_FALSE(site.session("dopo").isValid());
}

TEST(AspRunner, RunTimeErrorNamesIncludeFileAndLine) {
    AspSite site(samples("basic"));
    const AspResponse r = site.get("Error.asp");
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Include/Common.inc line 8: Division by zero")))
        << r.error.toStdString();
    // What the page did before the error stays, as on IIS.
    EXPECT_EQ(site.session("prima").toString(), QStringLiteral("si"));
    EXPECT_FALSE(r.text().contains(QStringLiteral("mai")));
}

TEST(AspRunner, BodyKeepsTheBytesOfEachCodePage) {
    AspSite site(samples("basic"));
    AspResponse r = site.get("Latin.asp");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Literal text as stored (Windows-1252), written text in Response.CodePage (1252: '?' when
    // absent).
    EXPECT_EQ(r.body, QByteArray("<p>citt\xE0 \x80</p>perch\xE9 \x80 ? \xE0"
                                 "b\xC8True"));

    // As on IIS: @CodePage says how the literal text is stored; written values follow
    // Response.CodePage, which @CodePage does not set (the server's 1252 here).
    r = site.get("Utf8.asp");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.codePage, 1252);
    EXPECT_EQ(r.body, QByteArray("<p>citt\xC3\xA0</p>perch\xE9"));
    EXPECT_EQ(r.headers["Content-Type"], QStringLiteral("text/html; charset=utf-8"));
}

TEST(AspRunner, PostedAndQueryValuesAreDecodedWithTheResponseCodePageOfTheirFirstRead) {
    AspSite site(samples("basic"));
    const QString text =
        QString::fromUtf8("Lule\xC3\xA5 \xE2\x82\xAC "
                          "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC");
    // The browser sends UTF-8 (the page's charset); the page reads after setting 65001.
    AspResponse r =
        site.post("Utf8Echo.asp", {{QStringLiteral("x"), text}}, QStringLiteral("q=%C3%A0"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.text(), text + QString::fromUtf8("|\xC3\xA0|") + text);
    // Read before Response.CodePage is set: the bytes are taken as Windows-1252.
    r = site.post("Utf8Late.asp", {{QStringLiteral("x"), QString::fromUtf8("\xC3\xA5")}});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.text(), QString::fromUtf8("\xC3\x83\xC2\xA5"));
}

TEST(AspRunner, AbandonedSessionIsEmptyOnTheNextRequest) {
    AspSite site(samples("basic"));
    ASSERT_TRUE(site.get("SetSession.asp").ok());
    const AspResponse r = site.get("Logout.asp");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Contents stay readable until the page ends.
    EXPECT_EQ(r.text(), QStringLiteral("ciao mario"));
    EXPECT_FALSE(site.session("Utente").isValid());
}

TEST(AspRunner, MapPathAndServerVariablesFollowThePage) {
    AspSite site(samples("basic"));
    const AspResponse r = site.get("SUB/path.asp");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QStringList parts = r.text().split(u'|');
    ASSERT_EQ(parts.size(), 4) << r.text().toStdString();
    QString root = site.root();
    root.replace(u'/', u'\\');
    EXPECT_EQ(parts[0], QStringLiteral("Z:") + root + QStringLiteral("\\sub\\x.ini"));
    EXPECT_EQ(parts[1], QStringLiteral("Z:") + root + QStringLiteral("\\y.ini"));
    EXPECT_EQ(parts[2], QStringLiteral("/sub/Path.asp"));
    EXPECT_EQ(parts[3], QStringLiteral("a+b%26%E8"));
}

TEST(AspRunner, MissingPageIs404) {
    AspSite site(samples("basic"));
    const AspResponse r = site.get("Nessuna.asp");
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(r.ok());
}

TEST(AspRunner, FilesThePagesWriteStayInTheSiteCopy) {
    AspSite site(samples("basic"));
    EXPECT_EQ(site.get("Campi.asp").text(), QStringLiteral("nessun file"));
    AspResponse r = site.post("Campi.asp", {{"citta", "1"}});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.text(), QStringLiteral("[Clienti]|Città=1|"));
    EXPECT_EQ(r.headers["Set-Cookie"], QStringLiteral("ultimo=Clienti;"));
    // The browser keeps the cookie for the next requests of this visitor only.
    EXPECT_EQ(site.cookie("ultimo"), QStringLiteral("Clienti"));
    EXPECT_EQ(site.get("Campi.asp").text(), QStringLiteral("[Clienti]|Città=1|"));
    EXPECT_EQ(site.session("salvato").toInt(), 1);
    site.newSession();
    EXPECT_TRUE(site.cookie("ultimo").isEmpty());
    // Written by the engine in the server's code page, with CR LF.
    QFile f(site.root() + QStringLiteral("/CampiSelezionati.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Clienti]\r\nCitt\xE0=1\r\n"));
    // The sample folder itself is untouched.
    EXPECT_FALSE(QFileInfo::exists(samples("basic") + QStringLiteral("/CampiSelezionati.ini")));
}

TEST(AspRunner, ClassesWithSeveralMembersPerLineRun) {
    AspSite site(samples("basic"));
    const AspResponse r = site.get("Classe.asp");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.text(), QStringLiteral("conta=4"));
}

TEST(AspRunner, IndexedCallResultsGiveTheirItems) {
    // Wine's engine returns Empty for Split(...)(i); the runner rewrites such reads.
    AspSite site(samples("basic"));
    const AspResponse r = site.get("Indici.asp");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.text(), QStringLiteral("ID=Long;Nome=Testo;if;Nome|Testo|50;b;x(1);2"));
}

// Names match without regard to case, as in VBScript on IIS: variables, the page's own
// functions and the built-in ones, however a page spells them.
TEST(AspRunner, NamesMatchWithoutRegardToCase) {
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("Nomi.asp")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<%\r\nDim Conto, Zzz\r\nconto = 1\r\nFunction Doppio(x)\r\n    DOPPIO = x * 2\r\n"
               "End Function\r\nZZZ = REPLACE(\"ab\", \"A\", \"x\", 1, -1, 1)\r\n"
               "response.write CONTO & \"|\" & doppio(conto) & \"|\" & zzz & \"|\" & "
               "Ucase(\"q\") & \"|\" & typename(CONTO)\r\n%>");
    page.close();
    AspSite site(dir.path());
    const AspResponse r = site.get(QStringLiteral("nomi.asp"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.text(), QStringLiteral("1|2|xb|Q|Integer"));
}
