// The generated site at work: its pages and include functions run under the VBScript engine
// (tests/vbscript runner), one visitor at a time.

#include "site_fixture.h"

#include "generator/site/common_inc.h"
#include "generator/site/run.h"

#include "core/text_file.h"

#include "asp_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace zolvent;
using namespace zolvent::asptest;
using namespace zolvent::site;
using namespace zolvent::site::testing;

namespace {

// Each test gets four tables: two selected ones with a key field, an unselected one whose field
// names hold '|' and quotes, and a selected query table whose SQL spans two lines.
class SiteBehaviour : public SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addTable(u"Clienti"_qs, true,
                 {{u"ID"_qs, u"Long"_qs, 4, true}, {u"Nome"_qs, u"Testo"_qs, 50}, {u"Citta"_qs, u"Testo"_qs, 30}});
        addTable(u"Ordini"_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}, {u"Data"_qs, u"Date/Time"_qs, 8}});
        // Strana is not selected, so it gets no page, but its fields still reach Config.inc, as
        // ConfigLookups shows.
        addTable(u"Strana"_qs, false, {{u"a|b"_qs, u"Long"_qs, 4}, {u"Il \"nome\""_qs, u"Testo"_qs, 5}});
        // Elenco is a query table, so its field "Clienti.Nome" appears to the site as Nome.
        addTable(u"Elenco"_qs, true, {{u"Clienti.Nome"_qs, u""_qs, 1}}, u"SELECT Nome\r\nFROM \"Clienti\""_qs);
    }

    QString dest() const { return home.filePath(u"sito"_qs); }

    // Generates the site; the table templates come from their own writers, not part of this
    // build, so small stand-ins take their place.
    void generate() {
        // run() generates into the project's destination, <home>/sito, which is the folder dest()
        // returns.
        const RunResult r = run();
        ASSERT_TRUE(r.ok()) << r.failures.join(u'\n').toStdString();
        // The table pages include these two templates. Each one written here only prints "modello"
        // and the table name, which ProtectedPagesSendAnonymousVisitorsToLogin checks.
        for (const char* f : {"Include/Table_Template.inc", "Include/CNF_Template.inc"})
            addFile(QString::fromLatin1(f), "<% Response.Write \"modello \" & nomeTabella %>\r\n");
    }

    void addFile(const QString& rel, const QByteArray& bytes) {
        // resolvePath maps the relative name inside dest, and opening WriteOnly replaces any
        // earlier contents.
        QFile f(core::resolvePath(dest(), rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A test page that includes both include files and runs `code`.
    void addPage(const QString& name, const QString& code) {
        // Code page 65001 is UTF-8, declared both for the page and for the response. Config.inc is
        // included before Common.inc.
        addFile(name, (u"<%@ CodePage=65001 %>\r\n<!--#include file=\"include/Config.inc\"-->\r\n"
                       u"<!--#include file=\"include/Common.inc\"-->\r\n<%\r\nResponse.CodePage = 65001\r\n"_qs +
                       code + u"\r\n%>\r\n"_qs)
                          .toUtf8());
    }

    // Logs in as a browser does: the login page first (it gives the form its token), then the post.
    static void login(AspSite& site, const QString& user = u"admin"_qs, const QString& pwd = u"tavol589"_qs) {
        // The GET gives the session its form token, which the post then carries back.
        const AspResponse form = site.get(u"Login.asp"_qs);
        ASSERT_TRUE(form.ok()) << form.error.toStdString();
        const AspResponse r =
            site.post(u"Login.asp"_qs, {{u"utente"_qs, user}, {u"password"_qs, pwd}, token(site)});
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // A successful login answers with a redirect to Menu.asp.
        ASSERT_EQ(r.redirect, u"Menu.asp"_qs) << r.text().toStdString();
    }

    // The form token of the visitor's session, as the pages put it into their forms.
    static std::pair<QString, QString> token(const AspSite& site) {
        // Read from the runner's session state, this is the same value the pages put into their
        // forms.
        return {u"token"_qs, site.session(u"Token"_qs).toString()};
    }

    // A post of a form of Registra.asp as the page sends it (token included).
    static AspResponse registra(AspSite& site, AspForm form) {
        // Without the token the page refuses the post, as
        // APostWithoutTheSessionTokenChangesNothing shows.
        form.push_back(token(site));
        const AspResponse r = site.post(u"Registra.asp"_qs, form);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r;
    }

    static QString fileText(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static QString body(AspSite& site, const QString& page, const QString& query = {}) {
        const AspResponse r = site.get(page, query);
        EXPECT_TRUE(r.ok()) << page.toStdString() << ": " << r.error.toStdString();
        return r.text().trimmed(); // the include files leave blank lines before the page's own text
    }
};

TEST_F(SiteBehaviour, CipherRoundTripAndTheSixteenthCharacter) {
    generate();
    addPage(u"Cifra.asp"_qs,
            u"Dim t, i, ok\r\n"
            u"Response.Write Encrypt(\"tavol589\") & \"|\"\r\n"
            u"t = \"\"\r\nFor i = 1 To 255\r\n t = t & Chr(i)\r\nNext\r\n"
            u"ok = (Decrypt(Encrypt(t)) = t)\r\n"
            u"Response.Write CStr(ok) & \"|\"\r\n"
            u"Response.Write Len(Encrypt(t)) & \"|\"\r\n"
            u"t = Encrypt(String(16, \"a\"))\r\n"
            u"ok = (Mid(t, 31, 2) = Left(t, 2))\r\n"
            u"Response.Write CStr(ok) & \"|\" & Left(t, 2) & \"|\"\r\n"
            u"Response.Write \"[\" & Encrypt(\"\") & Decrypt(\"\") & Encrypt(Null) & Decrypt(Null) & \"]\""_qs);
    AspSite site(dest());
    const QStringList parts = body(site, u"Cifra.asp"_qs).split(u'|');
    // The six parts are the cipher of the initial password, the round trip of characters 1 to 255,
    // that cipher's length, whether the 16th character enciphers like the first, the first pair of
    // the 16-'a' cipher, and the empty and Null cases.
    ASSERT_EQ(parts.size(), 6) << parts.join(u'|').toStdString();
    // The site's Encrypt must agree with the generator's encryptForSite under the site key, so
    // passwords written by the generator check on the site.
    EXPECT_EQ(parts[0], encryptForSite(u"tavol589"_qs, u"Fagiolo1953?Zap"_qs));
    EXPECT_EQ(parts[1], u"True"_qs);
    // 255 characters give 510, two output characters for each input character.
    EXPECT_EQ(parts[2], u"510"_qs);
    // Positions 31-32, the 16th 'a', equal positions 1-2, so the key repeats after 15 characters.
    EXPECT_EQ(parts[3], u"True"_qs);
    EXPECT_EQ(parts[4], u"27"_qs);
    // The empty string and Null both give empty output, in both directions.
    EXPECT_EQ(parts[5], u"[]"_qs);
}

TEST_F(SiteBehaviour, LoginAcceptsTheInitialUserInAnyCaseButNotAWrongCasePassword) {
    generate();
    AspSite site(dest());
    AspResponse r = site.get(u"Login.asp"_qs);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.text().contains(u"<form method=\"post\" action=\"Login.asp\""_qs));
    EXPECT_FALSE(r.text().contains(u"class=\"errore\""_qs));

    login(site);
    EXPECT_EQ(site.session(u"LoggedIn"_qs).toString(), u"1"_qs);
    EXPECT_EQ(site.session(u"Utente"_qs).toString(), u"admin"_qs);
    // Logged in: the login page sends to the menu whatever is posted.
    r = site.post(u"Login.asp"_qs, {{u"utente"_qs, u"x"_qs}, {u"password"_qs, u"y"_qs}});
    EXPECT_EQ(r.redirect, u"Menu.asp"_qs);

    site.newSession();
    // The user name is trimmed and matched in any letter case, but the session keeps it as typed,
    // ADMIN.
    login(site, u"  ADMIN "_qs);
    EXPECT_EQ(site.session(u"Utente"_qs).toString(), u"ADMIN"_qs);

    site.newSession();
    site.get(u"Login.asp"_qs);
    // The password is compared with its case: the right one in capitals fails with the generic
    // message and sets no LoggedIn.
    r = site.post(u"Login.asp"_qs,
                  {{u"utente"_qs, u"admin"_qs}, {u"password"_qs, u"TAVOL589"_qs}, token(site)});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.text().contains(u"<div class=\"errore\">Utente o password non validi.</div>"_qs));
    EXPECT_FALSE(site.session(u"LoggedIn"_qs).isValid());

    // A blank password gives the missing-fields message, and the typed name comes back
    // HTML-encoded in the field.
    r = site.post(u"Login.asp"_qs,
                  {{u"utente"_qs, u"<b>"_qs}, {u"password"_qs, u"   "_qs}, token(site)});
    EXPECT_TRUE(r.text().contains(u"<div class=\"errore\">Inserire utente e password.</div>"_qs));
    EXPECT_TRUE(r.text().contains(u"value=\"&lt;b&gt;\""_qs));
}

TEST_F(SiteBehaviour, UpdatePasswordChangesOrAppends) {
    generate();
    // "Admin" in another case updates the existing entry and mario is appended. "a:b" holds ':'
    // and does not enter the list, as the expected Users value shows.
    addPage(u"Utenti.asp"_qs,
            u"Call UpdatePassword(\"Admin\", \"nuova\")\r\n"
            u"Call UpdatePassword(\"mario\", \"pw\")\r\n"
            u"Call UpdatePassword(\"a:b\", \"pw\")\r\n"
            u"Response.Write Application(\"Users\") & \"|\" & ValidateUser(\"ADMIN\", \"nuova\") & \"|\" & "
            u"ValidateUser(\"admin\", \"tavol589\") & \"|\" & ValidateUser(\"Mario\", \"pw\")"_qs);
    AspSite site(dest());
    const QString key = u"Fagiolo1953?Zap"_qs;
    // Users holds "name:cipher" pairs joined by '|', and the admin entry keeps its stored
    // lower-case name.
    EXPECT_EQ(body(site, u"Utenti.asp"_qs), u"admin:"_qs + encryptForSite(u"nuova"_qs, key) + u"|mario:"_qs +
                                                encryptForSite(u"pw"_qs, key) + u"|True|False|True"_qs);
    // The users are kept in App_Data: after a restart they are all there, with their passwords.
    site.restartApplication();
    // After a restart Users is empty until it is read again from App_Data, which the two logins
    // rely on.
    EXPECT_FALSE(site.application(u"Users"_qs).isValid());
    login(site, u"mario"_qs, u"pw"_qs);
    site.newSession();
    login(site, u"admin"_qs, u"nuova"_qs);
}

TEST_F(SiteBehaviour, ProtectedPagesSendAnonymousVisitorsToLogin) {
    generate();
    AspSite site(dest());
    // Each protected page answers an anonymous visitor with a redirect and none of the template's
    // output.
    for (const QString& page : {u"Clienti.asp"_qs, u"ClientiCnf.asp"_qs, u"Registra.asp"_qs, u"Menu.asp"_qs}) {
        const AspResponse r = site.get(page);
        ASSERT_TRUE(r.ok()) << page.toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(r.redirect, u"Login.asp"_qs) << page.toStdString();
        EXPECT_FALSE(r.text().contains(u"modello"_qs));
    }
    // Default.asp and Index.asp redirect according to the login state: to Login before logging in
    // and to Menu after.
    for (const QString& page : {u"Default.asp"_qs, u"Index.asp"_qs})
        EXPECT_EQ(site.get(page).redirect, u"Login.asp"_qs) << page.toStdString();

    login(site);
    for (const QString& page : {u"Default.asp"_qs, u"Index.asp"_qs})
        EXPECT_EQ(site.get(page).redirect, u"Menu.asp"_qs) << page.toStdString();
    EXPECT_EQ(body(site, u"Clienti.asp"_qs).trimmed(), u"modello Clienti"_qs);
    EXPECT_EQ(body(site, u"OrdiniCnf.asp"_qs).trimmed(), u"modello Ordini"_qs);
    const QString menu = body(site, u"Menu.asp"_qs);
    EXPECT_TRUE(menu.contains(u"Utente: <b>admin</b>"_qs));
    // The menu has a button for Elenco, the selected query table.
    EXPECT_TRUE(menu.contains(u"location.href='Elenco.asp';\">Elenco</button>"_qs));

    // Logout clears LoggedIn, and the next protected page goes back to Login.
    const AspResponse out = site.get(u"Logout.asp"_qs);
    EXPECT_EQ(out.redirect, u"Login.asp"_qs);
    EXPECT_FALSE(site.session(u"LoggedIn"_qs).isValid());
    EXPECT_EQ(site.get(u"Clienti.asp"_qs).redirect, u"Login.asp"_qs);
}

TEST_F(SiteBehaviour, RegistrationMessagesInTheirOrder) {
    generate();
    AspSite site(dest());
    login(site);
    struct Case {
        AspForm form;
        QString message;
    };
    // Each case posts one form. The messages show the order of the checks: empty password,
    // mismatch, empty name and forbidden characters, then registration or a duplicate.
    const Case cases[] = {
        {{{u"azione"_qs, u"nuovo"_qs},
          {u"nuovoUtente"_qs, u""_qs},
          {u"nuovaPwd"_qs, u"  "_qs},
          {u"confermaPwd"_qs, u""_qs}},
         u"<div class=\"msg msg-err\">La password non può essere vuota.</div>"_qs},
        {{{u"azione"_qs, u"nuovo"_qs},
          {u"nuovoUtente"_qs, u""_qs},
          {u"nuovaPwd"_qs, u"a"_qs},
          {u"confermaPwd"_qs, u"b"_qs}},
         u"<div class=\"msg msg-err\">Le due password non coincidono.</div>"_qs},
        {{{u"azione"_qs, u"nuovo"_qs},
          {u"nuovoUtente"_qs, u" "_qs},
          {u"nuovaPwd"_qs, u"a"_qs},
          {u"confermaPwd"_qs, u"a"_qs}},
         u"<div class=\"msg msg-err\">Inserire il nome della nuova utenza.</div>"_qs},
        {{{u"azione"_qs, u"nuovo"_qs},
          {u"nuovoUtente"_qs, u"a|b"_qs},
          {u"nuovaPwd"_qs, u"a"_qs},
          {u"confermaPwd"_qs, u"a"_qs}},
         u"<div class=\"msg msg-err\">Il nome della nuova utenza non può contenere i caratteri &quot;:&quot; e &quot;|&quot;.</div>"_qs},
        {{{u"azione"_qs, u"nuovo"_qs},
          {u"nuovoUtente"_qs, u"<Mario>"_qs},
          {u"nuovaPwd"_qs, u"pw1"_qs},
          {u"confermaPwd"_qs, u"pw1"_qs}},
         u"<div class=\"msg msg-ok\">Nuova utenza &quot;&lt;Mario&gt;&quot; registrata correttamente.</div>"_qs},
        // An existing name, in any letter case, is never overwritten.
        {{{u"azione"_qs, u"nuovo"_qs},
          {u"nuovoUtente"_qs, u"<MARIO>"_qs},
          {u"nuovaPwd"_qs, u"x"_qs},
          {u"confermaPwd"_qs, u"x"_qs}},
         u"<div class=\"msg msg-err\">L&#39;utenza &quot;&lt;MARIO&gt;&quot; esiste già: scegliere un altro nome.</div>"_qs},
        {{{u"azione"_qs, u"cambia"_qs},
          {u"attualePwd"_qs, u"sbagliata"_qs},
          {u"nuovaPwd"_qs, u"segreta"_qs},
          {u"confermaPwd"_qs, u"segreta"_qs}},
         u"<div class=\"msg msg-err\">La password attuale non è corretta.</div>"_qs},
        {{{u"azione"_qs, u"cambia"_qs},
          {u"attualePwd"_qs, u"tavol589"_qs},
          {u"nuovaPwd"_qs, u"segreta"_qs},
          {u"confermaPwd"_qs, u"segreta"_qs}},
         u"<div class=\"msg msg-ok\">Password aggiornata correttamente per l&#39;utente &quot;admin&quot;.</div>"_qs},
        {{{u"azione"_qs, u"altro"_qs}, {u"nuovaPwd"_qs, u"x"_qs}, {u"confermaPwd"_qs, u"x"_qs}},
         u""_qs},
    };
    // Each response must be UTF-8. A case with an empty message, such as the unknown azione, must
    // show no message block at all.
    for (const Case& k : cases) {
        const AspResponse r = registra(site, k.form);
        EXPECT_EQ(r.codePage, 65001); // the page declares UTF-8 and writes it
        if (k.message.isEmpty())
            EXPECT_FALSE(r.text().contains(u"class=\"msg "_qs));
        else
            EXPECT_TRUE(r.text().contains(k.message)) << k.message.toStdString() << "\n" << r.text().toStdString();
    }
    // The page shows the user name just registered; the new password of admin works.
    const AspResponse r = registra(site, {{u"azione"_qs, u"nuovo"_qs},
                                          {u"nuovoUtente"_qs, u"luca"_qs},
                                          {u"nuovaPwd"_qs, u"p"_qs},
                                          {u"confermaPwd"_qs, u"p"_qs}});
    // The name just registered stays in the form field.
    EXPECT_TRUE(r.text().contains(u"value=\"luca\""_qs));
    site.newSession();
    login(site, u"admin"_qs, u"segreta"_qs);
    site.newSession();
    // The user registered as "<Mario>" logs in typed in lower case.
    login(site, u"<mario>"_qs, u"pw1"_qs);
}

TEST_F(SiteBehaviour, RegisteredUsersAndChangedPasswordsSurviveARestartOfTheWebApplication) {
    generate();
    AspSite site(dest());
    login(site);
    registra(site, {{u"azione"_qs, u"nuovo"_qs},
                    {u"nuovoUtente"_qs, u"Giulia"_qs},
                    {u"nuovaPwd"_qs, u"g1"_qs},
                    {u"confermaPwd"_qs, u"g1"_qs}});
    registra(site, {{u"azione"_qs, u"cambia"_qs},
                    {u"attualePwd"_qs, u"tavol589"_qs},
                    {u"nuovaPwd"_qs, u"nuova!"_qs},
                    {u"confermaPwd"_qs, u"nuova!"_qs}});
    // The list is written whole, no temporary or backup copy left behind.
    const QStringList data = QDir(site.root() + u"/App_Data"_qs).entryList(QDir::Files, QDir::Name);
    // Exactly two files remain in App_Data, the key and the user list, with nothing else left by
    // the rewrite.
    EXPECT_EQ(data, (QStringList{u"Chiave.txt"_qs, u"Utenti.txt"_qs}));

    // A new web application on the same folder (IIS recycled the pool).
    AspSite restarted(site.root());
    login(restarted, u"giulia"_qs, u"g1"_qs);
    restarted.newSession();
    login(restarted, u"admin"_qs, u"nuova!"_qs);
    restarted.newSession();
    restarted.get(u"Login.asp"_qs);
    const AspResponse old = restarted.post(
        u"Login.asp"_qs,
        {{u"utente"_qs, u"admin"_qs}, {u"password"_qs, u"tavol589"_qs}, token(restarted)});
    EXPECT_TRUE(old.text().contains(u"Utente o password non validi."_qs));
    // The stored passwords are enciphered, never in clear.
    const QString users = fileText(restarted.root() + u"/App_Data/Utenti.txt"_qs);
    // The file does not hold the new password in clear.
    EXPECT_FALSE(users.contains(u"nuova!"_qs));

    // Without the file only the initial user exists.
    QFile::remove(restarted.root() + u"/App_Data/Utenti.txt"_qs);
    restarted.restartApplication();
    login(restarted);
}

TEST_F(SiteBehaviour, ASecondUserCannotChangeTheAdministratorsPasswordByEitherRoute) {
    generate();
    AspSite site(dest());
    login(site);
    registra(site, {{u"azione"_qs, u"nuovo"_qs},
                    {u"nuovoUtente"_qs, u"mario"_qs},
                    {u"nuovaPwd"_qs, u"m1"_qs},
                    {u"confermaPwd"_qs, u"m1"_qs}});
    site.newSession();
    login(site, u"mario"_qs, u"m1"_qs);
    // "nuovo" with the administrator's name, in any case: refused.
    AspResponse r = registra(site, {{u"azione"_qs, u"nuovo"_qs},
                                    {u"nuovoUtente"_qs, u" ADMIN "_qs},
                                    {u"nuovaPwd"_qs, u"presa"_qs},
                                    {u"confermaPwd"_qs, u"presa"_qs}});
    EXPECT_TRUE(r.text().contains(u"esiste già"_qs)) << r.text().toStdString();
    // "cambia" changes the user of the session only, whatever else is posted, and wants the current
    // password.
    r = registra(site, {{u"azione"_qs, u"cambia"_qs},
                        {u"nuovoUtente"_qs, u"admin"_qs},
                        {u"utente"_qs, u"admin"_qs},
                        {u"attualePwd"_qs, u"tavol589"_qs},
                        {u"nuovaPwd"_qs, u"presa"_qs},
                        {u"confermaPwd"_qs, u"presa"_qs}});
    EXPECT_TRUE(r.text().contains(u"La password attuale non è corretta."_qs))
        << r.text().toStdString();
    // With mario's own current password, the change applies to mario only.
    r = registra(site, {{u"azione"_qs, u"cambia"_qs},
                        {u"nuovoUtente"_qs, u"admin"_qs},
                        {u"attualePwd"_qs, u"m1"_qs},
                        {u"nuovaPwd"_qs, u"m2"_qs},
                        {u"confermaPwd"_qs, u"m2"_qs}});
    EXPECT_TRUE(r.text().contains(
        u"Password aggiornata correttamente per l&#39;utente &quot;mario&quot;."_qs));

    site.newSession();
    // Afterwards admin still logs in with the unchanged password, and mario logs in with m2.
    login(site, u"admin"_qs, u"tavol589"_qs);
    site.newSession();
    login(site, u"mario"_qs, u"m2"_qs);
}

TEST_F(SiteBehaviour, APostWithoutTheSessionTokenChangesNothing) {
    generate();
    AspSite site(dest());
    // Login: right credentials, no token (or another session's token): no session, a message.
    site.get(u"Login.asp"_qs);
    // Two forms are posted: one with no token, and one whose token has the right length but is not
    // the session's.
    for (const AspForm& form :
         {AspForm{{u"utente"_qs, u"admin"_qs}, {u"password"_qs, u"tavol589"_qs}},
          AspForm{{u"utente"_qs, u"admin"_qs},
                  {u"password"_qs, u"tavol589"_qs},
                  {u"token"_qs, u"0123456789ABCDEF0123456789ABCDEF"_qs}}}) {
        const AspResponse r = site.post(u"Login.asp"_qs, form);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // There is no redirect; the login page shows the refusal and the session stays logged out.
        EXPECT_TRUE(r.redirect.isEmpty());
        EXPECT_TRUE(r.text().contains(u"Richiesta non valida o scaduta"_qs))
            << r.text().toStdString();
        EXPECT_FALSE(site.session(u"LoggedIn"_qs).isValid());
    }
    login(site);
    // The user list before the refused posts, which must be the same after them.
    const QString users = site.application(u"Users"_qs).toString();
    // Both actions of Registra.asp are refused, one with no token and one with an empty token.
    for (const AspForm& form : {AspForm{{u"azione"_qs, u"nuovo"_qs},
                                        {u"nuovoUtente"_qs, u"intruso"_qs},
                                        {u"nuovaPwd"_qs, u"x"_qs},
                                        {u"confermaPwd"_qs, u"x"_qs}},
                                AspForm{{u"azione"_qs, u"cambia"_qs},
                                        {u"attualePwd"_qs, u"tavol589"_qs},
                                        {u"nuovaPwd"_qs, u"x"_qs},
                                        {u"confermaPwd"_qs, u"x"_qs},
                                        {u"token"_qs, u""_qs}}}) {
        const AspResponse r = site.post(u"Registra.asp"_qs, form);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_TRUE(
            r.text().contains(u"<div class=\"msg msg-err\">Richiesta non valida o scaduta"_qs));
    }
    EXPECT_EQ(site.application(u"Users"_qs).toString(), users);
    // Nothing was written to the user file in App_Data either.
    EXPECT_FALSE(QFileInfo::exists(site.root() + u"/App_Data/Utenti.txt"_qs));
}

TEST_F(SiteBehaviour, LoginGivesANewSessionValueAndCookieAFixedSessionIsWorthNothing) {
    generate();
    AspSite site(dest());
    site.get(u"Login.asp"_qs);
    const QString before = site.session(u"Token"_qs).toString();
    // Tokens are 32 characters long.
    ASSERT_EQ(before.size(), 32);
    login(site);
    const QString token = site.session(u"Token"_qs).toString();
    const QString access = site.session(u"Accesso"_qs).toString();
    EXPECT_EQ(token.size(), 32);
    // The login issues a new token, so a value seen before the login no longer matches.
    EXPECT_NE(token, before);
    EXPECT_EQ(access.size(), 32);
    EXPECT_NE(access, token);
    // The access value differs from the token and is also sent as the ZolventAccesso cookie;
    // protected pages need both it and the session.
    EXPECT_EQ(site.cookie(u"ZolventAccesso"_qs), access);
    EXPECT_EQ(site.get(u"Menu.asp"_qs).status, 200);

    // Someone who shares the session identifier (fixed before the login) but lacks the cookie
    // is not logged in; a cookie of another login does not help either.
    site.setCookie(u"ZolventAccesso"_qs, {});
    EXPECT_EQ(site.get(u"Menu.asp"_qs).redirect, u"Login.asp"_qs);
    EXPECT_EQ(site.get(u"Registra.asp"_qs).redirect, u"Login.asp"_qs);
    site.setCookie(u"ZolventAccesso"_qs, u"0123456789ABCDEF0123456789ABCDEF"_qs);
    EXPECT_EQ(site.get(u"Menu.asp"_qs).redirect, u"Login.asp"_qs);
    // The login page answers 200 here instead of redirecting to the menu.
    EXPECT_EQ(site.get(u"Login.asp"_qs).status, 200);

    // Logout drops the session and the cookie.
    site.setCookie(u"ZolventAccesso"_qs, access);
    EXPECT_EQ(site.get(u"Menu.asp"_qs).status, 200);
    EXPECT_EQ(site.get(u"Logout.asp"_qs).redirect, u"Login.asp"_qs);
    // Logout empties the cookie, and the next request for the menu goes to Login.
    EXPECT_TRUE(site.cookie(u"ZolventAccesso"_qs).isEmpty());
    EXPECT_EQ(site.get(u"Menu.asp"_qs).redirect, u"Login.asp"_qs);
}

TEST_F(SiteBehaviour, AfterFiveWrongPasswordsTheSixthIsRefusedWithoutBeingChecked) {
    generate();
    // A page that tells the waits and moves the last wrong attempt 31 seconds back.
    addPage(u"Attese.asp"_qs,
            u"Response.Write AttesaTentativi(4) & \"|\" & AttesaTentativi(5) & \"|\" & "
            u"AttesaTentativi(6) & \"|\" & AttesaTentativi(30)\r\n"
            u"Application(\"Tentativi|admin\") = \"5|\" & (SecondiOra() - 31)"_qs);
    AspSite site(dest());
    site.get(u"Login.asp"_qs);
    auto attempt = [&](const QString& user, const QString& pwd) {
        const AspResponse r =
            site.post(u"Login.asp"_qs, {{u"utente"_qs, user}, {u"password"_qs, pwd}, token(site)});
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r;
    };
    // The same sequence runs for an existing name and an unknown one, so the responses cannot tell
    // the two apart.
    for (const QString& user : {u"admin"_qs, u"nessuno"_qs}) {
        for (int i = 1; i <= 5; ++i)
            EXPECT_TRUE(
                attempt(user, u"sbagliata"_qs).text().contains(u"Utente o password non validi."_qs))
                << i;
        // The sixth, even with the right password, is not checked; the message is the same
        // for a name that exists and one that does not.
        const AspResponse r = attempt(user, u"tavol589"_qs);
        EXPECT_TRUE(r.redirect.isEmpty());
        EXPECT_TRUE(
            r.text().contains(u"Troppi tentativi non riusciti per questo nome: riprovare fra "_qs))
            << r.text().toStdString();
        EXPECT_FALSE(site.session(u"LoggedIn"_qs).isValid());
    }
    // Another name is not held up. When the wait is over, the right password opens; one more
    // wrong one doubles the wait.
    EXPECT_EQ(attempt(u"ADMIN2"_qs, u"x"_qs).redirect, QString());
    const QString key = u"Tentativi|admin"_qs;
    // After five failures the application value starts with the count, "5|".
    ASSERT_TRUE(site.application(key).toString().startsWith(u"5|"_qs))
        << site.application(key).toString().toStdString();
    // Worked out: 4 failures give no wait, 5 give 30 seconds and 6 give 60, doubling, while 30
    // failures give 3600.
    EXPECT_EQ(body(site, u"Attese.asp"_qs), u"0|30|60|3600"_qs);
    // Attese.asp moved the last failure 31 seconds back, past the 30-second wait, so the right
    // password now logs in.
    login(site);
    // A successful login clears the record for that name.
    EXPECT_FALSE(site.application(key).isValid() && !site.application(key).toString().isEmpty());
}

TEST_F(SiteBehaviour, FailuresShowAReferenceNeverAPathOrSql) {
    generate();
    // A connection that cannot be opened: the physical path and the description go to the log only.
    addFile(u"Guasto.asp"_qs,
            "<%\r\nConst CONN_STRING = \"\"\r\nConst DB_PATH = \"C:\\Segreto\\Dati.mdb\"\r\n%>\r\n"
            "<!--#include file=\"include/Common.inc\"-->\r\n<%\r\nResponse.Write \"prima\"\r\n"
            "Dim c\r\nSet c = OpenConnection()\r\nResponse.Write \"dopo\"\r\n%>\r\n");
    AspSite site(dest());
    const AspResponse r = site.get(u"Guasto.asp"_qs);
    // The runner may report the provider as absent; either way only the page text is checked.
    ASSERT_TRUE(r.error.isEmpty() || r.error.contains(u"Provider cannot be found"_qs))
        << r.error.toStdString();
    const QString page = r.text();
    EXPECT_FALSE(page.contains(u"Segreto"_qs)) << page.toStdString();
    EXPECT_FALSE(page.contains(u"Provider"_qs));
    // The failure stops the page, so "dopo", written after OpenConnection, never appears.
    EXPECT_FALSE(page.contains(u"dopo"_qs));
    // The reference shown has the form 8 digits, 6 digits and 4 digits joined by hyphens, and the
    // same reference must appear in the log.
    const QRegularExpression ref(u"Riferimento: (\\d{8}-\\d{6}-\\d{4})"_qs);
    const QRegularExpressionMatch m = ref.match(page);
    ASSERT_TRUE(m.hasMatch()) << page.toStdString();
    QFile logFile(site.root() + u"/App_Data/Errori.log"_qs);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = logFile.readAll();
    // The log is UTF-16, and its first two bytes, the byte-order mark, are skipped before
    // decoding.
    const QString logText = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(logText.contains(m.captured(1))) << logText.toStdString();
    EXPECT_TRUE(logText.contains(u"C:\\Segreto\\Dati.mdb"_qs)) << logText.toStdString();
    EXPECT_TRUE(logText.contains(u"/Guasto.asp"_qs));
}

TEST_F(SiteBehaviour, FieldSelectionFileSavesTheTableLast) {
    generate();
    // A single-byte file with the Ordini section in the middle, in which Clienti hides Nome.
    addFile(u"CampiSelezionati.ini"_qs, "[Clienti]\r\nID=1\r\nNome=0\r\nCitta=1\r\n[Ordini]\r\nID=1\r\nData=1\r\n"
                                        "[Elenco]\r\nNome=1\r\n");
    // CompareMode 1 makes the dictionary ignore case, so "data" matches the field Data, while ID
    // set to False is written as ID=0.
    addPage(u"Salva.asp"_qs, u"Dim d\r\nSet d = Server.CreateObject(\"Scripting.Dictionary\")\r\n"
                             u"d.CompareMode = 1\r\nd(\"data\") = True\r\nd(\"ID\") = False\r\n"
                             u"Call SaveSelectedFields(\"Ordini\", d)"_qs);
    addPage(u"Leggi.asp"_qs, u"Dim d\r\nSet d = GetSelectedFields(Request.QueryString(\"t\"))\r\n"
                             u"Response.Write Join(d.Keys, \",\")"_qs);
    AspSite site(dest());
    // Only the fields marked 1 come back, in the catalogue's order.
    EXPECT_EQ(body(site, u"Leggi.asp"_qs, u"t=Clienti"_qs), u"ID,Citta"_qs);
    ASSERT_TRUE(site.get(u"Salva.asp"_qs).ok());
    QFile f(site.root() + u"/CampiSelezionati.ini"_qs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Rewritten in UTF-16 with its byte-order mark, so that any field name fits; the old
    // single-byte file was read all the same.
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // The saved table's section moves to the end, after Elenco; the other sections keep their
    // order and values.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2),
              u"[Clienti]\r\nID=1\r\nNome=0\r\nCitta=1\r\n[Elenco]\r\nNome=1\r\n[Ordini]\r\nID=0\r\nData=1\r\n"_qs);
    EXPECT_EQ(body(site, u"Leggi.asp"_qs, u"t=Ordini"_qs), u"Data"_qs);
    // No section for the table, or a section in other letter case: every field.
    EXPECT_EQ(body(site, u"Leggi.asp"_qs, u"t=clienti"_qs), u"ID,Nome,Citta"_qs);
    // Strana has no section, so its field names come back whole, '|' and quotes included.
    EXPECT_EQ(body(site, u"Leggi.asp"_qs, u"t=Strana"_qs), u"a|b,Il \"nome\""_qs);
}

TEST_F(SiteBehaviour, ConfigLookups) {
    generate();
    addPage(u"Catalogo.asp"_qs,
            u"Response.Write GetTipoCampo(\"Clienti\", \"nome\") & \"|\" & GetTipoCampo(\"Clienti\", \"manca\") & \"|\" & "
            u"GetTipoCampo(\"ORDINI\", \"data\") & \"|\" & GetTipoCampo(\"Nessuna\", \"x\") & \"|\" & "
            u"GetNomeCampoBreve(\"a.b.c\") & \"|\" & GetNomeCampoBreve(\"abc\") & \"|\" & "
            u"GetCampoSQLFiltro(\"a.b.c\") & \"|\" & GetCampoSQLFiltro(\"Frequenza.CItta\") & \"|\" & "
            u"GetCampoSQLFiltro(\"x]y\") & \"|\" & GetPrimaryKey(\"clienti\") & \"|\" & GetPrimaryKey(\"Elenco\") & \"|\" & "
            u"TabellaEsiste(\"Strana\") & \"|\" & TabellaEsiste(\"Nessuna\") & \"|\" & "
            u"UBound(GetNomiCampi(\"Nessuna\")) & \"|\" & Join(GetNomiCampi(\"Strana\"), \",\") & \"|\" & "
            u"GetTipoCampo(\"Strana\", \"A|B\") & \"|\" & Replace(GetQuerySQL(\"elenco\"), vbCrLf, \"~\") & \"|\" & "
            u"GetQuerySQL(\"Nessuna\") & \"|\" & Join(arrTabelle, \",\") & \"|\" & APP_NAME"_qs);
    AspSite site(dest());
    // Worked through: GetNomeCampoBreve keeps what follows the last dot. GetCampoSQLFiltro
    // brackets the parts before and after the last dot and doubles ']'. "A|B" finds Strana's field
    // in any case. Elenco has no key. An unknown table gives UBound -1 and empty SQL. arrTabelle
    // lists only selected tables, and APP_NAME is the database name.
    EXPECT_EQ(body(site, u"Catalogo.asp"_qs),
              u"Testo|Testo|Date|Testo|c|abc|[a.b].[c]|[Frequenza].[CItta]|[x]]y]|ID||True|False|-1|a|b,Il \"nome\"|"
              u"Long|SELECT Nome~FROM \"Clienti\"||Clienti,Ordini,Elenco|Esempio.mdb"_qs);
}

// A table's field names are carried whole through Config.inc, "|" and "." included, key
// fields too (a query's column still drops its table: "Clienti.Nome" is "Nome").
TEST_F(SiteBehaviour, FieldNamesWithBarsAndDotsAreCarriedWhole) {
    // Two key fields whose names hold '|' and '%', a dotted name, and a name with two bars.
    addTable(u"Pezzi"_qs, true,
             {{u"cod|ice"_qs, u"Long"_qs, 4, true}, {u"50%|x"_qs, u"Long"_qs, 4, true},
              {u"peso.kg"_qs, u"Double"_qs, 8}, {u"a|b|c"_qs, u"Memo"_qs, 0}});
    generate();
    addPage(u"Pezzi.asp"_qs,
            u"Response.Write Join(GetNomiCampi(\"Pezzi\"), \",\") & \"/\" & Join(GetCampiChiave(\"Pezzi\"), \",\") & "
            u"\"/\" & GetTipoCampo(\"Pezzi\", \"peso.kg\") & \"/\" & GetTipoCampo(\"Pezzi\", \"a|b|c\") & \"/\" & "
            u"Join(GetNomiCampi(\"Elenco\"), \",\")"_qs);
    AspSite site(dest());
    // Names come back whole and in order, the key list holds only the two key fields, and Elenco's
    // "Clienti.Nome" appears as Nome.
    EXPECT_EQ(body(site, u"Pezzi.asp"_qs), u"cod|ice,50%|x,peso.kg,a|b|c/cod|ice,50%|x/Double/Memo/Nome"_qs);
}

TEST_F(SiteBehaviour, FormatValueAndNz) {
    generate();
    // Booleans give Si and No for the type in any case, and Null gives empty. Dates print day
    // first, a non-date passes through, decimals take a comma, and date-times add seconds. Nz
    // replaces Null and the empty string, and HtmlEncode(Null) is empty.
    addPage(u"Formati.asp"_qs,
            u"Response.Write FormatValue(True, \"Boolean\") & \"|\" & FormatValue(False, \"boolean\") & \"|\" & "
            u"FormatValue(Null, \"Long\") & \"|\" & FormatValue(DateSerial(2026, 3, 5), \"DATE\") & \"|\" & "
            u"FormatValue(\"x\", \"date\") & \"|\" & FormatValue(12, \"Long\") & \"|\" & FormatValue(-1032.5, \"Double\") & \"|\" & "
            u"FormatValue(DateSerial(2026, 3, 5) + TimeSerial(14, 5, 0), \"Date\") & \"|\" & Nz(Null, \"d\") & Nz(\"\", \"e\") & Nz(\"v\", \"f\") & \"|\" & "
            u"HtmlEncode(\"<a href='x'>&\"\"\") & \"|\" & HtmlEncode(Null)"_qs);
    AspSite site(dest());
    // Dates gg/mm/aaaa and a decimal comma, whatever the server's locale (the runner's is en-US).
    EXPECT_EQ(body(site, u"Formati.asp"_qs),
              u"Si|No||05/03/2026|x|12|-1032,5|05/03/2026 14:05:00|dev|&lt;a href=&#39;x&#39;&gt;&amp;&quot;|"_qs);
}

TEST_F(SiteBehaviour, HostileCatalogueStillGivesASiteThatCompiles) {
    // Quotes, ampersands, script-closing text, line breaks and "%>" appear in table names, field
    // names, SQL, the database name and the author.
    addTable(u"O'Brien & Co"_qs, true,
                               {{u"Campo \"uno\""_qs, u"Testo"_qs, 5, true}, {u"x|y"_qs, u""_qs, 1},
                                {u"</script><!--"_qs, u"Memo"_qs, 0}});
    addTable(u"<Tag>"_qs, true);
    addTable(u"Nome \"doppio\""_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}});
    addTable(u"Riga\r\nnuova"_qs, true, {{u"a\r\nb"_qs, u"Testo"_qs, 1}}, u"SELECT \"x\"\r\n & 'y' | <z>"_qs);
    // Two query names that differ only by a space versus an underscore.
    addTable(u"Query 1"_qs, true, {}, u"SELECT 1"_qs);
    addTable(u"Query_1"_qs, true, {}, u"SELECT 2"_qs);
    addTable(u"%Totale #1"_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}, {u"Sconto %>"_qs, u"Double"_qs, 8}});
    changeProject([](repo::Progetto& p) {
        p.Database = u"Db \"strano\" & <x>.mdb"_qs;
        p.Autore = u"D'Amico */ --> %>"_qs;
    });

    // The three names no file can hold are reported by the table writer; nothing else fails.
    const QStringList failures = run().failures;
    // Exactly three failures, all from the table step; the compile check below covers everything
    // else that was written.
    EXPECT_EQ(failures.size(), 3) << failures.join(u'\n').toStdString();
    for (const QString& f : failures)
        EXPECT_TRUE(f.startsWith(u"Procedura CreaTabella - "_qs)) << f.toStdString();
    const CompileResult c = checkCompiles(dest());
    EXPECT_TRUE(c.ok()) << c.report().toStdString();
    // At least twelve generated files must compile.
    EXPECT_GE(c.filesChecked, 12);

    AspSite site(dest());
    login(site);
    const QString menu = body(site, u"Menu.asp"_qs);
    // In the link the apostrophe is escaped for the script string and then HTML-encoded, and '&'
    // becomes \x26; the label is only HTML-encoded.
    EXPECT_TRUE(menu.contains(u"location.href='O\\&#39;Brien \\x26 Co.asp';\">O'Brien &amp; Co</button>"_qs))
        << menu.toStdString();
    // The tables whose page could not be written get no button (it would lead nowhere).
    EXPECT_FALSE(menu.contains(u"Tag"_qs));
    EXPECT_FALSE(menu.contains(u"doppio"_qs));
    for (const QString& f : failures)
        EXPECT_TRUE(f.contains(u"esclusa dal menu"_qs)) << f.toStdString();
    // '%' and '#' in the page name are percent-encoded in the link.
    EXPECT_TRUE(menu.contains(u"location.href='%25Totale %231.asp';"_qs));
    // The table pages run on the real templates over stand-in tables with the hostile names.
    site.setTable(u"O'Brien & Co"_qs, {{u"Campo \"uno\""_qs, u"Text"_qs}, {u"x|y"_qs, u"Text"_qs},
                                       {u"</script><!--"_qs, u"Memo"_qs}},
                  {{u"k'1"_qs, u"a|b"_qs, u"<x-evil>"_qs}});
    site.setTable(u"%Totale #1"_qs, {{u"ID"_qs, u"Long"_qs}, {u"Sconto %>"_qs, u"Double"_qs}}, {{1, 2.5}});
    for (const QString& page : {u"O'Brien & Co.asp"_qs, u"%Totale #1.asp"_qs}) {
        const AspResponse r = site.get(page);
        EXPECT_TRUE(r.ok()) << page.toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(r.status, 200) << page.toStdString();
        EXPECT_FALSE(r.text().contains(u"<x-evil>"_qs)) << "unescaped value on " << page.toStdString();
    }
    EXPECT_TRUE(site.get(u"O'Brien & Co.asp"_qs).text().contains(u"&lt;x-evil&gt;"_qs));
}

// Tables whose pages would take another page's name (the site's own pages, a "...Cnf" twin, a
// twin differing in case, a Windows device name) get pages of their own, said in the run and
// linked from the menu; every page of the site is still there, and the renamed ones work.
TEST_F(SiteBehaviour, TablesNamedLikeOtherPagesKeepEveryPage) {
    // Every table has a key and a text field, so each page has something to show.
    const std::vector<FieldSpec> fields{{u"ID"_qs, u"Long"_qs, 4, true}, {u"Testo"_qs, u"Testo"_qs, 20}};
    // Menu and Login clash with the site's own pages, TabellaCnf with Tabella's field page,
    // clienti with SetUp's Clienti by case only, and CON is a device name.
    for (const QString& t : {u"Menu"_qs, u"Login"_qs, u"Tabella"_qs, u"TabellaCnf"_qs, u"clienti"_qs, u"CON"_qs})
        addTable(t, true, fields);
    const RunResult r = run();
    ASSERT_TRUE(r.ok()) << r.failures.join(u'\n').toStdString();
    // These are the run's information messages; the one listing the renames is picked out by its
    // Menu line.
    const QStringList said = ui.texts(core::Icon::Information);
    const QString renamed = said.filter(u"Menu -> Menu_1.asp"_qs).join(QString());
    for (const QString& line : {u"Menu -> Menu_1.asp"_qs, u"Login -> Login_1.asp"_qs,
                                u"TabellaCnf -> TabellaCnf_1.asp"_qs, u"clienti -> clienti_1.asp"_qs,
                                u"CON -> CON_1.asp"_qs})
        EXPECT_TRUE(renamed.contains(line)) << line.toStdString() << " in " << said.join(u'\n').toStdString();
    // Tabella clashes with nothing and keeps its name, so TabellaCnf.asp is Tabella's field page
    // and the table TabellaCnf moves to TabellaCnf_1.asp.
    EXPECT_FALSE(renamed.contains(u"Tabella -> "_qs));

    // Each page file is one table's page or the site's own page, never two at once.
    const struct {
        const char16_t* file;
        const char16_t* holds;
    } pages[] = {
        {u"Menu.asp", u"<button class=\"btn\""},     {u"Login.asp", u"name=\"password\""},
        {u"Menu_1.asp", u"nomeTabella = \"Menu\""},  {u"Menu_1Cnf.asp", u"nomeTabella = \"Menu\""},
        {u"Login_1.asp", u"nomeTabella = \"Login\""}, {u"Tabella.asp", u"nomeTabella = \"Tabella\""},
        {u"TabellaCnf.asp", u"nomeTabella = \"Tabella\""},
        {u"TabellaCnf_1.asp", u"nomeTabella = \"TabellaCnf\""},
        {u"TabellaCnf_1Cnf.asp", u"nomeTabella = \"TabellaCnf\""},
        {u"Clienti.asp", u"nomeTabella = \"Clienti\""}, {u"clienti_1.asp", u"nomeTabella = \"clienti\""},
        {u"CON_1.asp", u"nomeTabella = \"CON\""},
    };
    // Each file must hold its owner's marker: the menu's buttons, the login's password field, or
    // the nomeTabella line of the table it serves.
    for (const auto& p : pages) {
        const QString text = fileText(core::joinPath(dest(), QStringView(p.file)));
        EXPECT_TRUE(text.contains(QStringView(p.holds))) << QString::fromUtf16(p.file).toStdString();
    }
    // No CON.asp is written at all.
    EXPECT_FALSE(QFileInfo::exists(core::joinPath(dest(), u"CON.asp")));

    AspSite site(dest());
    login(site);
    const QString menu = body(site, u"Menu.asp"_qs);
    // The opening quote in "'Tabella.asp" and "'Clienti.asp" pins the start of the link, so a
    // longer name that ends the same way cannot match.
    for (const QString& link : {u"Menu_1.asp"_qs, u"Login_1.asp"_qs, u"TabellaCnf_1.asp"_qs, u"clienti_1.asp"_qs,
                                u"CON_1.asp"_qs, u"'Tabella.asp"_qs, u"'Clienti.asp"_qs})
        EXPECT_TRUE(menu.contains(link)) << link.toStdString() << " not in " << menu.toStdString();
    // A renamed page runs on the real template and links to its own field page and back.
    site.setTable(u"Menu"_qs, {{u"ID"_qs, u"Long"_qs}, {u"Testo"_qs, u"Text"_qs}}, {{1, u"uno"_qs}});
    const AspResponse page = site.get(u"Menu_1.asp"_qs);
    ASSERT_TRUE(page.ok()) << page.error.toStdString();
    EXPECT_EQ(page.status, 200);
    // The renamed page links to its field page as Menu_1CNF.asp, and the field page links back to
    // Menu_1.asp.
    EXPECT_TRUE(page.text().contains(u"Menu_1CNF.asp"_qs)) << page.text().toStdString();
    const AspResponse cnf = site.get(u"Menu_1Cnf.asp"_qs);
    ASSERT_TRUE(cnf.ok()) << cnf.error.toStdString();
    EXPECT_TRUE(cnf.text().contains(u"Menu_1.asp"_qs)) << cnf.text().toStdString();
}

} // namespace
