// The text of the two templates: values of the run in their places, every element, id,
// class, caption, message, session key and request parameter the pages rely on.

#include "generator/site/cnf_template.h"
#include "generator/site/table_template.h"
#include "site_builder.h"

#include "../site/site_fixture.h"

#include <QFile>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent;
using zolvent::site::testing::headerBlock;

namespace {

const QString kNeedsNomeTabella =
    QStringLiteral("Richiede che la variabile nomeTabella sia impostata prima dell'include.");

gen::Site sampleState() {
    gen::Site s;
    s.database = u"Esempio.mdb"_qs;
    s.author = u"Mario <Rossi>"_qs;
    s.gridNRow = 37;
    return s;
}

QStringList tableTemplateLines(gen::Site s, QDate today) {
    s.today = today;
    QStringList problems;
    return site::CreaTableTemplate(s, problems);
}

QStringList cnfTemplateLines(const gen::Site& s) {
    QStringList problems;
    return site::CreaCNFTemplate(s, problems);
}

QString joined(const QStringList& lines) { return lines.join(u'\n'); }

} // namespace

TEST(TableTemplateText, StartsWithTheHeaderBlockAndCarriesTheRunValues) {
    const QStringList lines = tableTemplateLines(sampleState(), QDate(2026, 12, 13));
    EXPECT_EQ(lines.mid(0, 8),
              QStringList{u"<% "_qs} + headerBlock(u"Table_Template.inc"_qs,
                                                  {u"Template comune per le pagine di gestione tabella (XXX.asp)."_qs,
                                                   kNeedsNomeTabella},
                                                  u"Mario <Rossi>"_qs));
    EXPECT_TRUE(lines.contains(u"pageSize = 37"_qs));
    EXPECT_TRUE(lines.contains(u"<div class=\"footer\">Procedura creata il 13/12/2026&copy; by Mario &lt;Rossi&gt;</div>"_qs));
}

TEST(TableTemplateText, AnAuthorCannotCloseTheScriptBlockOfTheHeader) {
    gen::Site s = sampleState();
    s.author = u"a%>b\r\nc"_qs;
    const QStringList lines = tableTemplateLines(s, QDate(2026, 1, 2));
    EXPECT_EQ(lines[2], u"' Programma creato con IA - Esempio.mdb - Autore:  a% >b c"_qs);
}

TEST(TableTemplateText, NamesThePagesRelyOn) {
    const QString t = joined(tableTemplateLines(sampleState(), QDate(2026, 12, 13)));
    const QStringList expected = {
        // session keys and request parameters
        u"Session(\"VistaGriglia\")"_qs, u"Session(\"GrigliaPage\")"_qs, u"Session(\"GrigliaRighe\")"_qs,
        u"Session(\"ModoEdit\")"_qs, u"Session(\"PosRecord_\" & nomeTabella)"_qs,
        u"ParametroRichiesta(\"toggleGriglia\")"_qs, u"ParametroRichiesta(\"page\")"_qs,
        u"ParametroRichiesta(\"righe\")"_qs, u"ParametroRichiesta(\"campoRicerca\")"_qs,
        u"ParametroRichiesta(\"valoreRicerca\")"_qs, u"Request.Form(\"azione\")"_qs, u"Request.Form(\"nav\")"_qs,
        u"Request.QueryString(\"nav\")"_qs, u"Request.Form(\"isNew\")"_qs, u"Request.Form(\"fld_\" & nomeCampo)"_qs,
        // messages
        u"\"Tabella non configurata: \""_qs, u"\"Errore salvataggio: \""_qs, u"\"Record salvato correttamente.\""_qs,
        u"\"Errore cancellazione: \""_qs, u"\"Record cancellato.\""_qs,
        // a failed query: a reference for the visitor, the SQL text for the error log only
        u"Call ErroreServer(\"lettura della tabella\", Err.Number, Err.Description & \" - SQL: \" & sql)"_qs,
        // posts that change data carry the session's form token
        u"If TokenMancante() Then"_qs, u"<%= CampoToken() %>"_qs,
        // the page
        u"<!DOCTYPE html>"_qs, u"<html lang=\"it\">"_qs, u"<!-scritto da -  include/Table_template.Inc -->"_qs,
        u"<meta charset=\"UTF-8\">"_qs, u"content=\"width=device-width, initial-scale=1.0\""_qs,
        u"<title>Gestione <%= HtmlEncode(nomeTabella) %> - <%= HtmlEncode(APP_NAME) %></title>"_qs,
        u"class=\"header-fixed\""_qs, u"onclick=\"location.href='menu.asp'\">HOME</button>"_qs,
        u"class=\"btn-header btn-danger\" onclick=\"logoutApp()\"><b>Logout</b>"_qs,
        u"<h1>Gestione <%= HtmlEncode(nomeTabella) %></h1>"_qs, u"<div class=\"msg\">"_qs,
        u"name=\"frm<%= HtmlAttr(nomeTabella) %>\" id=\"frmMain\" method=\"post\""_qs,
        u"name=\"azione\" id=\"azione\""_qs, u"name=\"nav\" id=\"nav\""_qs, u"name=\"isNew\" id=\"isNew\""_qs,
        u"<div class=\"actions\">"_qs, u"class=\"btn-primary\" onclick=\"inviaAzione('new')\">New</button>"_qs,
        u"class=\"btn-success\""_qs, u"title=\"Passa alla vista form o premi New per modificare\""_qs,
        u"confirm('Cancellare il record?')"_qs, u">Cancella</button>"_qs, u"class=\"btn-secondary\""_qs,
        u"\"CNF.asp\""_qs, u">Campi</button>"_qs, u"id=\"btnVistaGriglia\" class=\"chk-vista-wrap\""_qs,
        u"background:#1e7e34\" aria-pressed=\"true\""_qs, u"background:#00F\" aria-pressed=\"false\""_qs,
        u"title=\"Clicca per passare dalla vista form singolo alla griglia e viceversa\""_qs,
        u">Vista griglia: ATTIVA (clic per form)</button>"_qs, u">Attiva Vista Griglia</button>"_qs,
        u"src=\"Picture/Primo.jpg\" alt=\"Primo\" title=\"Primo\""_qs,
        u"src=\"Picture/Precedente.jpg\" alt=\"Precedente\" title=\"Precedente\""_qs,
        u"src=\"Picture/Avanti.jpg\" alt=\"Avanti\" title=\"Avanti\""_qs,
        u"src=\"Picture/Ultimo.jpg\" alt=\"Ultimo\" title=\"Ultimo\""_qs, u"inviaNav('first')"_qs,
        u"inviaNav('prev')"_qs, u"inviaNav('next')"_qs, u"inviaNav('last')"_qs,
        u"<label for=\"txtRighe\">Righe:</label>"_qs, u"id=\"txtRighe\" name=\"righe\""_qs, u"maxlength=\"3\""_qs,
        u"title=\"Da 1 a 500 righe per pagina\""_qs, u">Righe da visualizzare</button>"_qs,
        u"<div class=\"record-counter\"><img src=\"Picture/opzioni.jpg\" style=\"height:20px\""_qs,
        u" Record <b><%= posRecord %></b> di <b><%= totRecord %></b>"_qs,
        u"<span style=\"color:#c60\">(modifica)</span>"_qs, u"<div class=\"search-box\">"_qs,
        u"<label for=\"campoRicerca\">Cerca in:</label>"_qs, u"name=\"campoRicerca\" id=\"campoRicerca\""_qs,
        u"<option value=\"\">-- seleziona campo --</option>"_qs, u"name=\"valoreRicerca\" id=\"valoreRicerca\""_qs,
        u"placeholder=\"Valore da cercare...\""_qs, u"min-width:200px"_qs,
        u"src=\"Picture/Ricerca.jpg\" style=\"height:18px\""_qs, u" Cerca</button>"_qs,
        u"class=\"btn-cancella-ricerca\" title=\"Rimuove i filtri e torna al primo record\""_qs,
        u">Cancella ricerca</button>"_qs, u"<div class=\"griglia-wrap\">"_qs,
        u"Nessun record da visualizzare."_qs, u"<div class=\"paginazione\">Record <b><%= recDa %></b>-<b><%= recA %></b> di <b><%= totRecord %></b> | Pagina <b><%= pageNum %></b> di <b><%= totPagine %></b>"_qs,
        u"(<%= pageSize %> per pagina)"_qs, u"\"<< Prima\""_qs, u"\"< Prec\""_qs, u"\"Succ >\""_qs,
        u"\"Ultima >>\""_qs, u"\"Prima pagina\""_qs, u"\"Pagina precedente\""_qs, u"\"Pagina successiva\""_qs,
        u"\"Ultima pagina\""_qs, u"btn-pag-curr"_qs, u"class=\"\"btn-pag"_qs, u"<table class=\"griglia\">"_qs,
        u"title=\"\"Clic per aprire questo record in modalit&agrave; form\"\""_qs, u"selezionaRiga('"_qs,
        u"TruncateText(testoRiga, 120)"_qs, u"TruncateText(testoRiga, 80)"_qs, u"Mod 25 = 0 Then Response.Flush"_qs,
        u"<div class=\"form-container\">"_qs, u"name=\"frmDati\" id=\"frmDati\" method=\"post\""_qs,
        u"<input type=\"hidden\" name=\"azione\" value=\"salva\">"_qs, u"<div class=\"campi-3col\">"_qs,
        u"<div class=\"\"campo-row\"\">"_qs, u">No</option>"_qs, u">Si</option>"_qs, u"rows=\"\"3\"\""_qs,
        u"readonly style=\"\"background:#eee\"\""_qs,
        u"<div class=\"form-container\" style=\"background:#E6F7F7;font-weight:bold\">"_qs,
        u"<p class=\"info\">"_qs,
        u"Vista griglia: record del filtro caricati a pagine di max <b><%= pageSize %></b> record.<br>"_qs,
        u"Usa i pulsanti di paginazione (Prima / Prec / numeri / Succ / Ultima) per scorrere le pagine.<br>"_qs,
        u"Clic su una riga: si disattiva la griglia e si apre il record singolo in form.<br>"_qs,
        u"Descrizione lunga: scorri orizzontalmente nella cella per leggere tutto.<br>"_qs,
        u"Dopo <b>Salva</b> il record resta aperto. Premi di nuovo il bottone griglia per tornare alla lista, oppure <b>New</b> per inserire un nuovo record."_qs,
        u"function cambiaRighe()"_qs, u"alert('Inserire un numero di righe compreso tra 1 e 500.')"_qs,
        u"'?righe=' + n + '&page=1'"_qs, u"function logoutApp()"_qs,
        u"confirm('Vuoi davvero uscire dall\\'applicazione?')) location.href = 'Logout.asp'"_qs,
        u"function cancellaRicerca()"_qs, u"function toggleVistaGriglia()"_qs, u"'?toggleGriglia=1'"_qs,
        u"function selezionaRiga(chiave)"_qs, u"'?toggleGriglia=1&riga='"_qs,
        // the style sheet
        u"url('Picture/Rettangolo.jpg')"_qs, u"background-size: cover"_qs, u"padding-top: 70px"_qs,
        u"border-bottom: 2px solid #2a5db0"_qs, u"color: #1a3a6e"_qs, u"max-width: 1100px"_qs,
        u"border-radius: 8px"_qs, u"#3a6dc0, #2a5db0"_qs, u"#1e7e34, #186a2c"_qs, u"#dc3545, #a71d2a"_qs,
        u"#6c757d, #545b62"_qs, u"#117a8b, #0d6676"_qs, u"translateY(-2px)"_qs, u"translateY(1px)"_qs,
        u"grid-template-columns: repeat(3, 1fr)"_qs, u".campi-2col"_qs, u"@media (max-width: 900px)"_qs,
        u"@media (max-width: 600px)"_qs, u"background: #2a5db0; color: #fff; white-space: nowrap"_qs,
        u"max-width: 180px"_qs, u"text-overflow: ellipsis"_qs, u"background: #f0f7ff"_qs, u"tr.sel { background: #d0e4ff; }"_qs,
        u"min-width: 36px"_qs, u".msg-err"_qs, u"width: 36px; height: 36px"_qs,
    };
    for (const QString& s : expected)
        EXPECT_TRUE(t.contains(s)) << s.toStdString();
}

TEST(TableTemplateText, NoRequestValueIsPastedIntoSql) {
    const QString t = joined(tableTemplateLines(sampleState(), QDate(2026, 12, 13)));
    // The search value reaches the database only as a bound parameter of an ADO command.
    EXPECT_TRUE(t.contains(u"Server.CreateObject(\"ADODB.Command\")"_qs));
    EXPECT_TRUE(t.contains(u"\" LIKE ?\""_qs));
    EXPECT_TRUE(t.contains(u"cmd.CreateParameter(\"p\" & k"_qs));
    EXPECT_FALSE(t.contains(u"& valoreRicerca &"_qs));
    EXPECT_FALSE(t.contains(u"Replace(valoreRicerca, \"'\", \"''\")"_qs));
    // The searched field is the catalogue's name, never the request's text.
    EXPECT_TRUE(t.contains(u"campoFiltro = CampoCatalogo(campoRicerca)"_qs));
    EXPECT_FALSE(t.contains(u"NomeSQL(campoRicerca)"_qs));
}

TEST(CnfTemplateText, HeaderAndNamesThePageRelyOn) {
    const QStringList lines = cnfTemplateLines(sampleState());
    EXPECT_EQ(lines.mid(0, 8),
              QStringList{u"<% "_qs} +
                  headerBlock(u"CNF_Template.inc"_qs,
                              {u"Template comune per le pagine di configurazione campi (XXXCNF.asp)."_qs,
                               kNeedsNomeTabella},
                              u"Mario <Rossi>"_qs));
    const QString t = joined(lines);
    const QStringList expected = {
        u"\"Tabella non configurata: \""_qs, u"Request.Form(\"azioneCNF\")"_qs, u"azioneCNF = \"salva\""_qs,
        u"azioneCNF = \"salvaelancia\""_qs, u"Request.Form(\"chk_\" & nomiCampi(i))"_qs,
        u"SaveSelectedFields nomeTabella, dictSel"_qs, u"\"Selezione campi registrata.\""_qs,
        u"<html lang=\"it\">"_qs, u"<!-- scritto da include/CNF-Template.inc -->"_qs, u"wCNF_Templ"_qs,
        u"<title>Configura campi - <%= HtmlEncode(nomeTabella) %></title>"_qs, u"class=\"header-fixed\""_qs,
        u"class=\"btn-primary\" onclick=\"history.back()\">HOME</button>"_qs,
        u"class=\"btn-header btn-danger\" onclick=\"logoutApp()\"><b>Logout</b>"_qs,
        u"src=\"Picture/opzioni.jpg\" style=\"height:20px\""_qs,
        u"Seleziona i campi da visualizzare : Tabella : <%= HtmlEncode(nomeTabella) %></h2>"_qs,
        u"<span class=\"version\">Versione: <%= HtmlEncode(APP_VERSION) %></span>"_qs, u"<div class=\"main\">"_qs,
        u"<div class=\"msg\">"_qs, u"\"CNF.asp\")) %>\" id=\"frmCNF\""_qs,
        u"name=\"azioneCNF\" id=\"azioneCNF\" value=\"\""_qs, u"<div class=\"campi-grid\">"_qs,
        u"<div class=\"\"campo-item\"\"><input type=\"\"checkbox\"\" name=\"\"chk_\""_qs, u"value=\"\"1\"\""_qs,
        u"<div class=\"azioni\">"_qs, u"class=\"btn btn-sel\" onclick=\"selezionaTutti(true)\">Seleziona tutto<"_qs,
        u"class=\"btn btn-desel\" onclick=\"selezionaTutti(false)\">Deseleziona Tutto<"_qs,
        u"class=\"btn btn-reg\""_qs, u"'salva'"_qs, u">Registra</button>"_qs, u"'salvaelancia'"_qs,
        u">Registra e Avvia <%= HtmlEncode(nomeTabella) %></button>"_qs,
        u"background:linear-gradient(to bottom, #3a6dc0, #2a5db0)"_qs, u">Avvia <%= HtmlEncode(nomeTabella) %></button>"_qs,
        u"function logoutApp()"_qs, u"function selezionaTutti(stato)"_qs,
        u"padding-top: 90px"_qs, u"border-radius: 10px"_qs, u"width: 18px; height: 18px"_qs,
        u"#117a8b, #0d6676"_qs, u"#6c757d, #545b62"_qs, u"#1e7e34, #186a2c"_qs, u"#b03a00, #8f2f00"_qs,
        u".campo-item:hover { background: #f0f7ff; }"_qs,
    };
    for (const QString& s : expected)
        EXPECT_TRUE(t.contains(s)) << s.toStdString();
}

TEST(TemplateWriters, TheSampleSiteOfTheBehaviourTestsIsWrittenWithoutMessages) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Sito"_qs);
    EXPECT_EQ(tabletpl::buildSampleSite(folder), QString());
    for (const char16_t* f : {u"Include/Table_template.inc", u"Include/CNF_Template.inc", u"Include/Config.inc",
                              u"Include/Common.inc", u"Clienti.asp", u"ClientiCnf.asp"})
        EXPECT_TRUE(QFile::exists(folder + u'/' + QString::fromUtf16(f))) << QString::fromUtf16(f).toStdString();
    // UTF-8 with CR LF, as every generated page.
    QFile t(folder + u"/Include/Table_template.inc"_qs);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray bytes = t.readAll();
    EXPECT_TRUE(bytes.startsWith("<% \r\n'===="));
    EXPECT_TRUE(bytes.endsWith("%>\r\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
}
