// The generated site at work: its pages and include functions run under the VBScript engine
// (tests/vbscript runner), one visitor at a time.

#include "site_fixture.h"

#include "generator/site/common_inc.h"
#include "generator/site/run.h"

#include "core/text_file.h"

#include "asp_runner.h"

#include <QFile>

using namespace zolvent;
using namespace zolvent::asptest;
using namespace zolvent::site;
using namespace zolvent::site::testing;

namespace {

class SiteBehaviour : public SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addTable(u"Clienti"_qs, true,
                 {{u"ID"_qs, u"Long"_qs, 4, true}, {u"Nome"_qs, u"Testo"_qs, 50}, {u"Citta"_qs, u"Testo"_qs, 30}});
        addTable(u"Ordini"_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}, {u"Data"_qs, u"Date/Time"_qs, 8}});
        addTable(u"Strana"_qs, false, {{u"a|b"_qs, u"Long"_qs, 4}, {u"Il \"nome\""_qs, u"Testo"_qs, 5}});
        addTable(u"Elenco"_qs, true, {{u"Clienti.Nome"_qs, u""_qs, 1}}, u"SELECT Nome\r\nFROM \"Clienti\""_qs);
    }

    QString dest() const { return home.filePath(u"sito"_qs); }

    // Generates the site; the table templates come from their own writers, not part of this
    // build, so small stand-ins take their place.
    void generate() {
        const RunResult r = run();
        ASSERT_TRUE(r.ok()) << r.failures.join(u'\n').toStdString();
        for (const char* f : {"Include/Table_Template.inc", "Include/CNF_Template.inc"})
            addFile(QString::fromLatin1(f), "<% Response.Write \"modello \" & nomeTabella %>\r\n");
    }

    void addFile(const QString& rel, const QByteArray& bytes) {
        QFile f(core::resolvePath(dest(), rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A test page that includes both include files and runs `code`.
    void addPage(const QString& name, const QString& code) {
        addFile(name, core::toWindows1252(u"<!--#include file=\"include/Config.inc\"-->\r\n"
                                          u"<!--#include file=\"include/Common.inc\"-->\r\n<%\r\n"_qs +
                                          code + u"\r\n%>\r\n"_qs));
    }

    static void login(AspSite& site, const QString& user = u"admin"_qs, const QString& pwd = u"tavol589"_qs) {
        const AspResponse r = site.post(u"Login.asp"_qs, {{u"utente"_qs, user}, {u"password"_qs, pwd}});
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        ASSERT_EQ(r.redirect, u"Menu.asp"_qs) << r.text().toStdString();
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
    ASSERT_EQ(parts.size(), 6) << parts.join(u'|').toStdString();
    EXPECT_EQ(parts[0], encryptForSite(u"tavol589"_qs, u"Fagiolo1953?Zap"_qs));
    EXPECT_EQ(parts[1], u"True"_qs);
    EXPECT_EQ(parts[2], u"510"_qs);
    EXPECT_EQ(parts[3], u"True"_qs);
    EXPECT_EQ(parts[4], u"27"_qs);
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
    login(site, u"  ADMIN "_qs);
    EXPECT_EQ(site.session(u"Utente"_qs).toString(), u"ADMIN"_qs);

    site.newSession();
    r = site.post(u"Login.asp"_qs, {{u"utente"_qs, u"admin"_qs}, {u"password"_qs, u"TAVOL589"_qs}});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.text().contains(u"<div class=\"errore\">Utente o password non validi.</div>"_qs));
    EXPECT_FALSE(site.session(u"LoggedIn"_qs).isValid());

    r = site.post(u"Login.asp"_qs, {{u"utente"_qs, u"<b>"_qs}, {u"password"_qs, u"   "_qs}});
    EXPECT_TRUE(r.text().contains(u"<div class=\"errore\">Inserire utente e password.</div>"_qs));
    EXPECT_TRUE(r.text().contains(u"value=\"&lt;b&gt;\""_qs));
}

TEST_F(SiteBehaviour, UpdatePasswordChangesOrAppends) {
    generate();
    addPage(u"Utenti.asp"_qs,
            u"Call UpdatePassword(\"Admin\", \"nuova\")\r\n"
            u"Call UpdatePassword(\"mario\", \"pw\")\r\n"
            u"Call UpdatePassword(\"a:b\", \"pw\")\r\n"
            u"Response.Write Application(\"Users\") & \"|\" & ValidateUser(\"ADMIN\", \"nuova\") & \"|\" & "
            u"ValidateUser(\"admin\", \"tavol589\") & \"|\" & ValidateUser(\"Mario\", \"pw\")"_qs);
    AspSite site(dest());
    const QString key = u"Fagiolo1953?Zap"_qs;
    EXPECT_EQ(body(site, u"Utenti.asp"_qs), u"admin:"_qs + encryptForSite(u"nuova"_qs, key) + u"|mario:"_qs +
                                                encryptForSite(u"pw"_qs, key) + u"|True|False|True"_qs);
    // After a restart only the initial user exists.
    site.restartApplication();
    login(site);
}

TEST_F(SiteBehaviour, ProtectedPagesSendAnonymousVisitorsToLogin) {
    generate();
    AspSite site(dest());
    for (const QString& page : {u"Clienti.asp"_qs, u"ClientiCnf.asp"_qs, u"Registra.asp"_qs, u"Menu.asp"_qs}) {
        const AspResponse r = site.get(page);
        ASSERT_TRUE(r.ok()) << page.toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(r.redirect, u"Login.asp"_qs) << page.toStdString();
        EXPECT_FALSE(r.text().contains(u"modello"_qs));
    }
    for (const QString& page : {u"Default.asp"_qs, u"Index.asp"_qs})
        EXPECT_EQ(site.get(page).redirect, u"Login.asp"_qs) << page.toStdString();

    login(site);
    for (const QString& page : {u"Default.asp"_qs, u"Index.asp"_qs})
        EXPECT_EQ(site.get(page).redirect, u"Menu.asp"_qs) << page.toStdString();
    EXPECT_EQ(body(site, u"Clienti.asp"_qs).trimmed(), u"modello Clienti"_qs);
    EXPECT_EQ(body(site, u"OrdiniCnf.asp"_qs).trimmed(), u"modello Ordini"_qs);
    const QString menu = body(site, u"Menu.asp"_qs);
    EXPECT_TRUE(menu.contains(u"Utente: <b>admin</b>"_qs));
    EXPECT_TRUE(menu.contains(u"location.href='Elenco.asp';\">Elenco</button>"_qs));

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
    const Case cases[] = {
        {{{u"azione"_qs, u"nuovo"_qs}, {u"nuovoUtente"_qs, u""_qs}, {u"nuovaPwd"_qs, u"  "_qs}, {u"confermaPwd"_qs, u""_qs}},
         u"<div class=\"msg msg-err\">La password non può essere vuota.</div>"_qs},
        {{{u"azione"_qs, u"nuovo"_qs}, {u"nuovoUtente"_qs, u""_qs}, {u"nuovaPwd"_qs, u"a"_qs}, {u"confermaPwd"_qs, u"b"_qs}},
         u"<div class=\"msg msg-err\">Le due password non coincidono.</div>"_qs},
        {{{u"azione"_qs, u"nuovo"_qs}, {u"nuovoUtente"_qs, u" "_qs}, {u"nuovaPwd"_qs, u"a"_qs}, {u"confermaPwd"_qs, u"a"_qs}},
         u"<div class=\"msg msg-err\">Inserire il nome della nuova utenza.</div>"_qs},
        {{{u"azione"_qs, u"nuovo"_qs}, {u"nuovoUtente"_qs, u"a|b"_qs}, {u"nuovaPwd"_qs, u"a"_qs}, {u"confermaPwd"_qs, u"a"_qs}},
         u"<div class=\"msg msg-err\">Il nome della nuova utenza non può contenere i caratteri &quot;:&quot; e &quot;|&quot;.</div>"_qs},
        {{{u"azione"_qs, u"nuovo"_qs}, {u"nuovoUtente"_qs, u"<Mario>"_qs}, {u"nuovaPwd"_qs, u"pw1"_qs}, {u"confermaPwd"_qs, u"pw1"_qs}},
         u"<div class=\"msg msg-ok\">Nuova utenza &quot;&lt;Mario&gt;&quot; registrata correttamente.</div>"_qs},
        {{{u"azione"_qs, u"cambia"_qs}, {u"nuovaPwd"_qs, u"segreta"_qs}, {u"confermaPwd"_qs, u"segreta"_qs}},
         u"<div class=\"msg msg-ok\">Password aggiornata correttamente per l&#39;utente &quot;admin&quot;.</div>"_qs},
        {{{u"azione"_qs, u"altro"_qs}, {u"nuovaPwd"_qs, u"x"_qs}, {u"confermaPwd"_qs, u"x"_qs}}, u""_qs},
    };
    for (const Case& k : cases) {
        const AspResponse r = site.post(u"Registra.asp"_qs, k.form);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.codePage, 65001); // the page declares UTF-8 and writes it
        if (k.message.isEmpty())
            EXPECT_FALSE(r.text().contains(u"class=\"msg "_qs));
        else
            EXPECT_TRUE(r.text().contains(k.message)) << k.message.toStdString() << "\n" << r.text().toStdString();
    }
    // The page shows the user name just registered; the new password of admin works.
    const AspResponse r = site.post(u"Registra.asp"_qs, {{u"azione"_qs, u"nuovo"_qs}, {u"nuovoUtente"_qs, u"luca"_qs},
                                                          {u"nuovaPwd"_qs, u"p"_qs}, {u"confermaPwd"_qs, u"p"_qs}});
    EXPECT_TRUE(r.text().contains(u"value=\"luca\""_qs));
    site.newSession();
    login(site, u"admin"_qs, u"segreta"_qs);
    site.newSession();
    login(site, u"<mario>"_qs, u"pw1"_qs);
}

TEST_F(SiteBehaviour, FieldSelectionFileSavesTheTableLast) {
    generate();
    addFile(u"CampiSelezionati.ini"_qs, "[Clienti]\r\nID=1\r\nNome=0\r\nCitta=1\r\n[Ordini]\r\nID=1\r\nData=1\r\n"
                                        "[Elenco]\r\nNome=1\r\n");
    addPage(u"Salva.asp"_qs, u"Dim d\r\nSet d = Server.CreateObject(\"Scripting.Dictionary\")\r\n"
                             u"d.CompareMode = 1\r\nd(\"data\") = True\r\nd(\"ID\") = False\r\n"
                             u"Call SaveSelectedFields(\"Ordini\", d)"_qs);
    addPage(u"Leggi.asp"_qs, u"Dim d\r\nSet d = GetSelectedFields(Request.QueryString(\"t\"))\r\n"
                             u"Response.Write Join(d.Keys, \",\")"_qs);
    AspSite site(dest());
    EXPECT_EQ(body(site, u"Leggi.asp"_qs, u"t=Clienti"_qs), u"ID,Citta"_qs);
    ASSERT_TRUE(site.get(u"Salva.asp"_qs).ok());
    QFile f(site.root() + u"/CampiSelezionati.ini"_qs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Clienti]\r\nID=1\r\nNome=0\r\nCitta=1\r\n[Elenco]\r\nNome=1\r\n"
                                      "[Ordini]\r\nID=0\r\nData=1\r\n"));
    EXPECT_EQ(body(site, u"Leggi.asp"_qs, u"t=Ordini"_qs), u"Data"_qs);
    // No section for the table, or a section in other letter case: every field.
    EXPECT_EQ(body(site, u"Leggi.asp"_qs, u"t=clienti"_qs), u"ID,Nome,Citta"_qs);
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
    EXPECT_EQ(body(site, u"Catalogo.asp"_qs),
              u"Testo|Testo|Date|Testo|c|abc|[a.b].[c]|[Frequenza].[CItta]|[x]]y]|ID||True|False|-1|a|b,Il \"nome\"|"
              u"Long|SELECT Nome~FROM \"Clienti\"||Clienti,Ordini,Elenco|Esempio.mdb"_qs);
}

TEST_F(SiteBehaviour, FormatValueAndNz) {
    generate();
    addPage(u"Formati.asp"_qs,
            u"Response.Write FormatValue(True, \"Boolean\") & \"|\" & FormatValue(False, \"boolean\") & \"|\" & "
            u"FormatValue(Null, \"Long\") & \"|\" & CStr(FormatValue(DateSerial(2026, 3, 5), \"DATE\") = FormatDateTime(DateSerial(2026, 3, 5), 2)) & \"|\" & "
            u"FormatValue(\"x\", \"date\") & \"|\" & FormatValue(12, \"Long\") & \"|\" & Nz(Null, \"d\") & Nz(\"\", \"e\") & Nz(\"v\", \"f\") & \"|\" & "
            u"HtmlEncode(\"<a href='x'>&\"\"\") & \"|\" & HtmlEncode(Null)"_qs);
    AspSite site(dest());
    EXPECT_EQ(body(site, u"Formati.asp"_qs), u"Si|No||True|x|12|dev|&lt;a href=&#39;x&#39;&gt;&amp;&quot;|"_qs);
}

TEST_F(SiteBehaviour, HostileCatalogueStillGivesASiteThatCompiles) {
    addTable(u"O'Brien & Co"_qs, true,
                               {{u"Campo \"uno\""_qs, u"Testo"_qs, 5, true}, {u"x|y"_qs, u""_qs, 1},
                                {u"</script><!--"_qs, u"Memo"_qs, 0}});
    addTable(u"<Tag>"_qs, true);
    addTable(u"Nome \"doppio\""_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}});
    addTable(u"Riga\r\nnuova"_qs, true, {{u"a\r\nb"_qs, u"Testo"_qs, 1}}, u"SELECT \"x\"\r\n & 'y' | <z>"_qs);
    addTable(u"Query 1"_qs, true, {}, u"SELECT 1"_qs);
    addTable(u"Query_1"_qs, true, {}, u"SELECT 2"_qs);
    addTable(u"%Totale #1"_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}, {u"Sconto %>"_qs, u"Double"_qs, 8}});
    changeProject([](repo::Progetto& p) {
        p.Database = u"Db \"strano\" & <x>.mdb"_qs;
        p.Autore = u"D'Amico */ --> %>"_qs;
    });

    // The three names no file can hold are reported by the table writer; nothing else fails.
    const QStringList failures = run().failures;
    EXPECT_EQ(failures.size(), 3) << failures.join(u'\n').toStdString();
    for (const QString& f : failures)
        EXPECT_TRUE(f.startsWith(u"Procedura CreaTabella - "_qs)) << f.toStdString();
    const CompileResult c = checkCompiles(dest());
    EXPECT_TRUE(c.ok()) << c.report().toStdString();
    EXPECT_GE(c.filesChecked, 12);

    AspSite site(dest());
    login(site);
    const QString menu = body(site, u"Menu.asp"_qs);
    EXPECT_TRUE(menu.contains(u"location.href='O\\&#39;Brien \\x26 Co.asp';\">O'Brien &amp; Co</button>"_qs))
        << menu.toStdString();
    EXPECT_TRUE(menu.contains(u">&lt;Tag&gt;</button>"_qs));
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

} // namespace
