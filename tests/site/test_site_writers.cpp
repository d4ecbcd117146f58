// The writers of the multi-page site, one file at a time, against the texts they must produce.

#include "site_fixture.h"

#include "generator/site/common_inc.h"
#include "generator/site/config_inc.h"
#include "generator/site/menu.h"
#include "generator/site/site_common.h"
#include "generator/site/writers.h"

#include "core/error.h"

#include <QDir>
#include <QFile>

using namespace zolvent;
using namespace zolvent::site;
using namespace zolvent::site::testing;

namespace {

// Closing marker written after each table's block in the Config.inc field catalogue; its trailing
// blank is part of the text. The expected lists show that section() returns the lines from its
// start line through its end line, both included.
const QString kFineCampi = u"'------------- Fine ScrividictCampi (RsTabella!NomeTabella) -------------------- "_qs;
// Opening marker of the field catalogue. The tests cut the catalogue out of the config between
// this line and kMarkerQuery.
const QString kMarkerCampi = u"'------------- scritto da ScrividictCampi (RsTabella!NomeTabella) -------------------- "_qs;
// Written twice in Config.inc, before and after the query section. Because of this, section(c,
// kMarkerQuery, kMarkerQuery) yields everything between the two, markers included.
const QString kMarkerQuery = u"'------------- scritto da ScrividictQuery  -------------------- "_qs;

// Adds a shortcut to the fixture for the generated Include/Config.inc, split into lines by the
// fixture's text().
class SiteWriters : public SiteFixture {
protected:
    QStringList config() { return text(u"Include/Config.inc"_qs); }
};

// Default.asp and Index.asp must be the same eleven lines, each ending in two blanks. The rule
// line is an apostrophe, 69 '=' and two blanks, for 72 characters.
TEST_F(SiteWriters, HomePagesAreTheElevenLinesBothTimes) {
    const QString rule = u"'"_qs + QString(69, u'=') + u"  "_qs;
    const QStringList expected = {u"<%@ Language=\"VBScript\" CodePage=65001 %>  "_qs,
                                  u"<%  "_qs,
                                  rule,
                                  u"'  Default.asp   -   pagina di ingresso  "_qs,
                                  rule,
                                  u"If Session(\"Utente\") & \"\" = \"\" Then  "_qs,
                                  u"    Response.Redirect \"Login.asp\"  "_qs,
                                  u"Else  "_qs,
                                  u"    Response.Redirect \"Menu.asp\"  "_qs,
                                  u"End If  "_qs,
                                  u"%>  "_qs};
    EXPECT_EQ(text(u"Default.asp"_qs), expected);
    EXPECT_EQ(text(u"Index.asp"_qs), expected);
}

// The table page is two opening lines, the header block, the includes, the UTF-8 settings and
// nomeTabella, then Table_Template.inc. The configuration page differs in exactly three places.
TEST_F(SiteWriters, TablePageAndItsConfigurationPage) {
    const Site s = site();
    QStringList page = {u"<%@ Language=\"VBScript\" CodePage=65001 %> "_qs, u"<% "_qs};
    page << headerBlock(u"Clienti.asp"_qs, {u"Gestione completa (CRUD + navigazione + ricerca + griglia) tabella CLIENTI."_qs})
         << u"%> "_qs << u"<!--#include file=\"include/Config.inc\"--> "_qs
         << u"<!--#include file=\"include/Common.inc\"--> "_qs << u"<% "_qs
         << u"' Testo della pagina, valori scritti e campi ricevuti: tutti in UTF-8"_qs << u"Response.CodePage = 65001 "_qs
         << u"Response.CharSet = \"utf-8\" "_qs << u"Call CheckLogin() "_qs
         << u"Dim nomeTabella "_qs << u"nomeTabella = \"Clienti\""_qs << u"%> "_qs
         << u"<!--#include file=\"include/Table_Template.inc\"--> "_qs;
    EXPECT_EQ(CreaTabella(s, u"Clienti"_qs), page);

    QStringList cnf = page;
    // The header block starts at index 2, after the language line and "<% ". So indexes 5 and 6
    // are its File and Descrizione lines, the only header lines that name the page.
    cnf[5] = u"' File: ClientiCNF.asp "_qs;
    cnf[6] = u"' Descrizione: Configurazione campi visualizzabili per la tabella CLIENTI. "_qs;
    cnf.last() = u"<!--#include file=\"include/CNF_Template.inc\"--> "_qs;
    EXPECT_EQ(CreaTabellaCnf(s, u"Clienti"_qs), cnf);
}

// The table name is trimmed in the nomeTabella assignment at index 17, but kept whole in the File
// line at index 5. " Ordini " gives "' File:  Ordini .asp ". An apostrophe and an ampersand pass
// into the VBScript string unchanged.
TEST_F(SiteWriters, TablePageNamesKeepTheirBlanksAndQuotesAreEscaped) {
    const Site s = site();
    EXPECT_EQ(CreaTabella(s, u" Ordini "_qs)[17], u"nomeTabella = \"Ordini\""_qs);
    EXPECT_EQ(CreaTabellaCnf(s, u" Ordini "_qs)[17], u"nomeTabella = \"Ordini\""_qs);
    EXPECT_EQ(CreaTabella(s, u" Ordini "_qs)[5], u"' File:  Ordini .asp "_qs);
    EXPECT_EQ(CreaTabella(s, u"L'anno & mese"_qs)[17], u"nomeTabella = \"L'anno & mese\""_qs);
}

// Config.inc's first eight lines are "<% " plus a header block built with an author and an
// explicit creation-date line. Common.inc's header is checked against headerBlock's default author
// and date arguments.
TEST_F(SiteWriters, ConfigHeaderCarriesTodayAndCommonHeaderTheFixedDate) {
    const QStringList c = config();
    EXPECT_EQ(c.mid(0, 8), QStringList{u"<% "_qs} +
                               headerBlock(u"Config.inc"_qs,
                                           {u"Configurazione centralizzata di tabelle, campi e Primary Key."_qs,
                                            u"Tutte le pagine utilizzano SOLO questi array, mai nomi hard-coded."_qs},
                                           u"Mario Rossi"_qs, u"' Data creazione:  05/03/2026"_qs));
    EXPECT_EQ(text(u"Include/Common.inc"_qs).mid(0, 8),
              QStringList{u"<% "_qs} +
                  headerBlock(u"Common.inc"_qs, {u"Funzioni comuni: connessione DB, cifratura, gestione sessioni,"_qs,
                                                 u"salvataggio/caricamento campi selezionati, utilità varie."_qs}));
}

// Each variant's block is found by the index of its first expected line and compared slice for
// slice. The test then checks that the other variant's telltale text is absent. A local site uses
// Const with a full path; an aruba site uses Dim plus Server.MapPath.
TEST_F(SiteWriters, ConfigDatabaseLocationHasExactlyOneVariant) {
    const QStringList local = config();
    const QStringList localExpected = {
        u"Const APP_NAME             = \"Esempio.mdb\" "_qs, u"Const APP_VERSION        = \"1.0.0\" "_qs,
        u"  Const DB_PATH  = \"C:\\inetpub\\wwwroot\\mdb-database\\Esempio.mdb\""_qs,
        u"  Const CONN_STRING     = \"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\inetpub\\wwwroot\\mdb-database\\Esempio.mdb;Persist Security Info=False;\" "_qs,
        dashRule(), dashRule(),
        u"' Percorso file per salvare campi selezionati (persistenza tra sessioni) "_qs,
        u"Const FILE_CAMPI_SEL    = \"CampiSelezionati.ini\" "_qs, dashRule()};
    EXPECT_EQ(local.mid(local.indexOf(localExpected[0]), localExpected.size()), localExpected);
    EXPECT_FALSE(local.join(u'\n').contains(u"Server.MapPath"_qs));

    // Only options.aruba changes between the two runs, so the difference in the database lines
    // comes from that flag alone.
    Site s = site();
    s.options.aruba = true;
    const QStringList aruba = text(s, u"Include/Config.inc"_qs);
    const QStringList arubaExpected = {
        u"Const APP_VERSION        = \"1.0.0\" "_qs, u"' per utenza sul sito:  "_qs, u"Dim DB_PATH "_qs,
        u"DB_PATH = Server.MapPath(\"/mdb-database/Esempio.mdb\") "_qs, u"Dim CONN_STRING "_qs,
        u"CONN_STRING = \"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\" & DB_PATH & \";Persist Security Info=False;\" "_qs,
        dashRule(), u"' Percorso file per salvare campi selezionati (persistenza tra sessioni) "_qs};
    EXPECT_EQ(aruba.mid(aruba.indexOf(arubaExpected[0]), arubaExpected.size()), arubaExpected);
    EXPECT_FALSE(aruba.join(u'\n').contains(u"Const DB_PATH"_qs));
}

// With one table, its line ends in " _" with no comma and no trailing blank. With several, every
// entry but the last ends in ", _ " and the last keeps the lone " _".
TEST_F(SiteWriters, ConfigTableListForOneAndSeveralTables) {
    addTable(u"Clienti"_qs, true);
    const QStringList one = config();
    EXPECT_EQ(section(one, u"arrTabelle = Array( _ "_qs, u") "_qs),
              (QStringList{u"arrTabelle = Array( _ "_qs, u"    \"Clienti\" _"_qs, u") "_qs}));

    // Repository order, selected rows only, names trimmed; a quote is doubled.
    addTable(u"Altro"_qs, false);
    // " Ordini " shows that names are trimmed. The unselected "Altro" added before it must not
    // appear, while repository order is kept among the rest.
    addTable(u" Ordini "_qs, true);
    // A double quote inside a table name is doubled in the VBScript string: Vista "A" becomes
    // "Vista ""A""".
    addTable(u"Vista \"A\""_qs, true, {}, u"SELECT 1"_qs);
    EXPECT_EQ(section(config(), u"arrTabelle = Array( _ "_qs, u") "_qs),
              (QStringList{u"arrTabelle = Array( _ "_qs, u"    \"Clienti\", _ "_qs, u"    \"Ordini\", _ "_qs,
                           u"    \"Vista \"\"A\"\"\" _"_qs, u") "_qs}));
}

// dictPK lists every table that has a key field, selected or not, sorted by name. Articoli comes
// first although Clienti was added first.
TEST_F(SiteWriters, ConfigPrimaryKeysHoldEveryKeyFieldInOrder) {
    addTable(u"Clienti"_qs, false, {{u"ID"_qs, u"Long"_qs, 4, true}, {u"Nome"_qs, u"Testo"_qs, 50}});
    // The key field of Note is its second field, so the key is found by its flag, not by its
    // position.
    addTable(u"Note"_qs, true, {{u"Testo"_qs, u"Memo"_qs, 0}, {u"ID"_qs, u"Long"_qs, 4, true}});
    addTable(u"Articoli"_qs, true, {{u"Codice"_qs, u"Testo"_qs, 10, true}});
    // A composite key joins its fields with "|" in field order, giving "OrderID|ProductID". Vuota
    // has no key field and gets no entry.
    addTable(u"Order Details"_qs, true,
             {{u"OrderID"_qs, u"Long"_qs, 4, true}, {u"ProductID"_qs, u"Long"_qs, 4, true}, {u"Quantity"_qs, u"Integer"_qs, 2}});
    addTable(u"Vuota"_qs, true);
    const QStringList c = config();
    EXPECT_EQ(section(c, u"dictPK.CompareMode = 1 ' TextCompare "_qs, dashRule()),
              (QStringList{u"dictPK.CompareMode = 1 ' TextCompare "_qs, u"dictPK.Add \"Articoli\", \"Codice\" "_qs,
                           u"dictPK.Add \"Clienti\", \"ID\" "_qs, u"dictPK.Add \"Note\", \"ID\" "_qs,
                           u"dictPK.Add \"Order Details\", \"OrderID|ProductID\" "_qs, dashRule()}));
}

// A "Source.*" column expands into its source table's fields with their own types and sizes. A
// named column such as Categories.CategoryName keeps its own entry: empty type becomes Testo, size
// 1, not the source's 15.
TEST_F(SiteWriters, ConfigQueryColumnStarStandsForTheFieldsOfItsSource) {
    addTable(u"Products"_qs, false, {{u"ProductID"_qs, u"Long"_qs, 4, true}, {u"ProductName"_qs, u"Testo"_qs, 40}});
    addTable(u"Categories"_qs, false, {{u"CategoryName"_qs, u"Testo"_qs, 15}});
    // The expected list holds ProductID and ProductName once only. So "[Products].*" adds nothing
    // further, and "Sconosciuta.*", with no such table, adds nothing at all.
    addTable(u"Vista"_qs, true,
             {{u"Products.*"_qs, u""_qs, 1}, {u"Categories.CategoryName"_qs, u""_qs, 1}, {u"[Products].*"_qs, u""_qs, 1},
              {u"Sconosciuta.*"_qs, u""_qs, 1}},
             u"SELECT Products.*, Categories.CategoryName FROM ..."_qs);
    // Sopra selects Vista.*, so its entries are Vista's already expanded list. A star never
    // survives into the output, which the loop below checks on every line.
    addTable(u"Sopra"_qs, true, {{u"Vista.*"_qs, u""_qs, 1}}, u"SELECT Vista.* FROM Vista"_qs);
    const QStringList c = config();
    EXPECT_EQ(section(c, u"dictCampi.Add \"Vista\", Array( _ "_qs, u") "_qs),
              (QStringList{u"dictCampi.Add \"Vista\", Array( _ "_qs, u"    \"ProductID|Long|4\", _ "_qs,
                           u"    \"ProductName|Testo|40\", _ "_qs, u"    \"CategoryName|Testo|1\" _ "_qs, u") "_qs}));
    EXPECT_EQ(section(c, u"dictCampi.Add \"Sopra\", Array( _ "_qs, u") "_qs),
              (QStringList{u"dictCampi.Add \"Sopra\", Array( _ "_qs, u"    \"ProductID|Long|4\", _ "_qs,
                           u"    \"ProductName|Testo|40\", _ "_qs, u"    \"CategoryName|Testo|1\" _ "_qs, u") "_qs}));
    for (const QString& line : c)
        EXPECT_FALSE(line.contains(u"\"*|"_qs)) << line.toStdString();
}

// "a/b" cannot be a file name, so it gets no page and no menu button. The run's failures must hold
// exactly one message, quoting the name and saying it was left out of the menu.
TEST_F(SiteWriters, MenuOffersOnlyTablesWhosePageIsWritten) {
    addTable(u"Clienti"_qs, true);
    addTable(u"a/b"_qs, true);
    addTable(u"Ordini"_qs, true);
    const QString m = text(u"Menu.asp"_qs).join(u'\n');
    EXPECT_TRUE(m.contains(u">Clienti</button>"_qs));
    EXPECT_TRUE(m.contains(u">Ordini</button>"_qs));
    EXPECT_FALSE(m.contains(u"a/b"_qs));
    // The run's message names the table left out.
    const RunResult r = run();
    ASSERT_EQ(r.failures.size(), 1) << r.failures.join(u'\n').toStdString();
    EXPECT_TRUE(r.failures[0].contains(u"\"a/b\""_qs));
    EXPECT_TRUE(r.failures[0].contains(u"esclusa dal menu"_qs));
}

// Each table's block is a comment line, the Add line, its entries and ") ", then kFineCampi.
// Blocks come in name order whether the table is selected or not, so unselected Clienti comes
// first.
TEST_F(SiteWriters, ConfigFieldEntriesOfEveryTableInNameOrder) {
    addTable(u"Ordini"_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}, {u"Data"_qs, u"Date/Time"_qs, 8}});
    addTable(u"Clienti"_qs, false, {{u"Nome"_qs, u"Testo"_qs, 50}});
    // In the query Vista, "Clienti.Nome" loses its qualifier. " Importo " is the trimmed alias of
    // Ordini.Totale. "Sum(Prezzo) AS Somma" takes the name after AS. Blank or empty types become
    // Testo.
    addTable(u"Vista"_qs, true,
             {{u"Clienti.Nome"_qs, u""_qs, 1}, {u"Ordini.Totale"_qs, u""_qs, 1, false, u" Importo "_qs},
              {u"Sum(Prezzo) AS Somma"_qs, u" "_qs, 1}},
             u"SELECT ..."_qs);
    // A table with no fields still gets a block, written as "Array() " on the Add line itself.
    addTable(u"Vuota"_qs, false);
    // A second project with its own "Clienti" table. Its field Estraneo must not leak into this
    // project's catalogue, though the name is the same.
    const int other = repo.addProgetto({});
    addTable(u"Clienti"_qs, true, {{u"Estraneo"_qs, u"Testo"_qs, 5}}, {}, other);

    const QStringList c = config();
    // The slice runs from the catalogue's start marker to the first query marker. The last table's
    // kFineCampi is therefore followed directly by kMarkerQuery.
    const QStringList entries = section(c, kMarkerCampi, kMarkerQuery);
    const QStringList expected = {kMarkerCampi,
                                  u"' --- Clienti --- "_qs,
                                  u"dictCampi.Add \"Clienti\", Array( _ "_qs,
                                  u"    \"Nome|Testo|50\" _ "_qs,
                                  u") "_qs,
                                  kFineCampi,
                                  u"' --- Ordini --- "_qs,
                                  u"dictCampi.Add \"Ordini\", Array( _ "_qs,
                                  u"    \"ID|Long|4\", _ "_qs,
                                  u"    \"Data|Date|8\" _ "_qs,
                                  u") "_qs,
                                  kFineCampi,
                                  u"' --- Vista --- "_qs,
                                  u"dictCampi.Add \"Vista\", Array( _ "_qs,
                                  u"    \"Nome|Testo|1\", _ "_qs,
                                  u"    \"Importo|Testo|1\", _ "_qs,
                                  u"    \"Somma|Testo|1\" _ "_qs,
                                  u") "_qs,
                                  kFineCampi,
                                  u"' --- Vuota --- "_qs,
                                  u"dictCampi.Add \"Vuota\", Array() "_qs,
                                  kFineCampi,
                                  kMarkerQuery};
    EXPECT_EQ(entries, expected);
}

// A double quote in a field name is doubled. A "|" in a name is written as is, so "a|b" yields
// "a|b|Long|4" in a single string.
TEST_F(SiteWriters, ConfigFieldNamesWithQuotesAndBarsStayOneString) {
    addTable(u"Strana"_qs, true, {{u"Il \"nome\""_qs, u"Testo"_qs, 5}, {u"a|b"_qs, u"Long"_qs, 4}});
    const QStringList c = config();
    EXPECT_TRUE(c.contains(u"    \"Il \"\"nome\"\"|Testo|5\", _ "_qs));
    EXPECT_TRUE(c.contains(u"    \"a|b|Long|4\" _ "_qs));
}

// Only selected rows with SQL reach the query section. Blanks in a name become underscores. A
// second name that maps to the same identifier gets "_2" as its constant and no dictQuery key of
// its own.
TEST_F(SiteWriters, ConfigQuerySection) {
    addTable(u"Clienti"_qs, true);
    addTable(u"Vendite per mese"_qs, true, {}, u"SELECT * FROM [Vendite] WHERE Nota = \"x\""_qs);
    // SQL with CR LF is split into quoted pieces joined by "& vbCrLf &". That is no longer a
    // constant expression, so it is declared with Dim and assigned on the same line.
    addTable(u"Elenco"_qs, true, {}, u"SELECT Nome\r\nFROM Clienti"_qs);
    addTable(u"Non pubblicata"_qs, false, {}, u"SELECT 2"_qs);
    addTable(u"Vendite_per mese"_qs, true, {}, u"SELECT 3"_qs);
    // The rule framing the section heading: two apostrophes followed by 79 dashes.
    const QString r2 = u"''"_qs + QString(79, u'-');
    EXPECT_EQ(section(config(), kMarkerQuery, kMarkerQuery),
              (QStringList{kMarkerQuery, r2, u"'' QUERY SQL CENTRALIZZATE (per nome, come tabelle e campi)"_qs, r2,
                           u"Dim SQL_Elenco : SQL_Elenco = \"SELECT Nome\" & vbCrLf & \"FROM Clienti\""_qs,
                           u"Const SQL_Vendite_per_mese = \"SELECT * FROM [Vendite] WHERE Nota = \"\"x\"\"\""_qs,
                           u"Const SQL_Vendite_per_mese_2 = \"SELECT 3\""_qs,
                           u"   Dim dictQuery"_qs,
                           u"   Set dictQuery = Server.CreateObject(\"Scripting.Dictionary\")"_qs,
                           u"   dictQuery.CompareMode = 1 ' TextCompare"_qs,
                           u"     dictQuery.Add \"Elenco\" , SQL_Elenco"_qs,
                           u"     dictQuery.Add \"Vendite_per_mese\" , SQL_Vendite_per_mese"_qs, kMarkerQuery}));
}

// "ELENCO" needs a constant that differs from "SQL_Elenco" by more than case, and the dictionary
// keeps a single "Elenco" key.
TEST_F(SiteWriters, QueryNamesThatDifferOnlyInCaseGetTwoConstantsAndOneKey) {
    // VBScript names and the dictionary's keys ignore case: "SQL_Elenco" and "SQL_ELENCO" would
    // be one constant defined twice, and a second key of that name stops the page.
    addTable(u"Elenco"_qs, true, {}, u"SELECT 1"_qs);
    addTable(u"ELENCO"_qs, true, {}, u"SELECT 2"_qs);
    const QStringList c = config();
    QStringList constants, keys;
    for (const QString& line : c) {
        // Constants are collected by their second blank-separated word, for example "SQL_Elenco"
        // from "Const SQL_Elenco = ...".
        if (line.startsWith(u"Const SQL_"_qs))
            constants << line.section(u' ', 1, 1);
        if (line.trimmed().startsWith(u"dictQuery.Add "_qs))
            keys << line.trimmed();
    }
    ASSERT_EQ(constants.size(), 2);
    // Comparing the upper-cased names is how VBScript would see them, so two names equal here
    // would clash.
    EXPECT_NE(constants[0].toUpper(), constants[1].toUpper());
    EXPECT_EQ(keys.size(), 1);
}

// With no published queries, there is no heading or rule between the markers, only the three
// dictQuery lines. Pages that look up dictQuery still find it declared.
TEST_F(SiteWriters, ConfigDeclaresTheQueryDictionaryEvenWithoutQueries) {
    addTable(u"Clienti"_qs, true);
    const QStringList c = config();
    EXPECT_EQ(section(c, kMarkerQuery, kMarkerQuery),
              (QStringList{kMarkerQuery, u"   Dim dictQuery"_qs,
                           u"   Set dictQuery = Server.CreateObject(\"Scripting.Dictionary\")"_qs,
                           u"   dictQuery.CompareMode = 1 ' TextCompare"_qs, kMarkerQuery}));
    // The empty line after the second marker, then the support functions.
    EXPECT_EQ(c[c.lastIndexOf(kMarkerQuery) + 1], u""_qs);
    // The support functions follow the empty line, and the file still closes its script block.
    EXPECT_EQ(c.last(), u"%> "_qs);
}

// siteFieldName trims the name and drops everything up to the first dot: "a.b.c" gives "b.c". An "
// As " alias, in any case, wins. A non-blank TabQuery_As wins over both and is trimmed; a blank
// one is ignored.
TEST_F(SiteWriters, FieldNamesAndTypesForTheCatalogue) {
    struct Case {
        QString campo, alias, expected;
    };
    for (const Case& k : {Case{u"Nome"_qs, {}, u"Nome"_qs}, Case{u" Clienti.Nome "_qs, {}, u"Nome"_qs},
                          Case{u"a.b.c"_qs, {}, u"b.c"_qs}, Case{u"Sum(x) As Totale"_qs, {}, u"Totale"_qs},
                          Case{u"x.y AS z"_qs, {}, u"z"_qs}, Case{u"Clienti.Nome"_qs, u" Cliente "_qs, u"Cliente"_qs},
                          Case{u"Nome"_qs, u"  "_qs, u"Nome"_qs}}) {
        repo::Campo c;
        c.Campo = k.campo;
        c.TabQuery_As = k.alias;
        EXPECT_EQ(siteFieldName(c), k.expected) << k.campo.toStdString();
    }
    // A table's own field (it has a type and no source table) keeps its whole name; a query
    // column with a source table drops the qualifier.
    repo::Campo field;
    // With a type and no source table the field is a table's own. " peso.kg " is only trimmed, and
    // "x as y" stays whole.
    field.Campo = u" peso.kg "_qs;
    field.Tipo = u"Double"_qs;
    EXPECT_EQ(siteFieldName(field), u"peso.kg"_qs);
    field.Campo = u"x as y"_qs;
    EXPECT_EQ(siteFieldName(field), u"x as y"_qs);
    field.Campo = u"Clienti.Nome"_qs;
    // Setting TabellaQuery turns the same field into a query column, so the qualifier is dropped
    // again.
    field.TabellaQuery = u"Clienti"_qs;
    EXPECT_EQ(siteFieldName(field), u"Nome"_qs);
    // siteTypeWord maps a blank type to Testo and "Date/Time" to Date. Any other word passes
    // through unchanged.
    EXPECT_EQ(siteTypeWord(u""_qs), u"Testo"_qs);
    EXPECT_EQ(siteTypeWord(u"  "_qs), u"Testo"_qs);
    EXPECT_EQ(siteTypeWord(u"Date/Time"_qs), u"Date"_qs);
    EXPECT_EQ(siteTypeWord(u"Long"_qs), u"Long"_qs);
    EXPECT_EQ(siteTypeWord(u"Tipo 17"_qs), u"Tipo 17"_qs);
}

// Each case lists the selected tables and the page each should get. An empty list means no page.
// Every renamed table must also appear once in p.renamed as "table -> page.asp".
TEST(PageNames, NamesThatWouldTakeAnotherPageGetASuffix) {
    struct Case {
        QStringList selected;
        std::vector<std::pair<QString, QString>> pages; // table -> page
    };
    // The site's own page names are taken in any case: Default, index, LOGIN, Logout, Menu,
    // Registra. Each is renamed with "_1". So is the second of two names differing only in case.
    const Case cases[] = {
        {{u"Clienti"_qs, u"Ordini"_qs}, {{u"Clienti"_qs, u"Clienti"_qs}, {u"Ordini"_qs, u"Ordini"_qs}}},
        {{u"Default"_qs, u"index"_qs, u"LOGIN"_qs, u"Logout"_qs, u"Menu"_qs, u"Registra"_qs},
         {{u"Default"_qs, u"Default_1"_qs}, {u"index"_qs, u"index_1"_qs}, {u"LOGIN"_qs, u"LOGIN_1"_qs},
          {u"Logout"_qs, u"Logout_1"_qs}, {u"Menu"_qs, u"Menu_1"_qs}, {u"Registra"_qs, u"Registra_1"_qs}}},
        // The field page of one is the table page of the other.
        {{u"Tab"_qs, u"TabCnf"_qs}, {{u"Tab"_qs, u"Tab"_qs}, {u"TabCnf"_qs, u"TabCnf_1"_qs}}},
        {{u"Clienti"_qs, u"clienti"_qs}, {{u"Clienti"_qs, u"Clienti"_qs}, {u"clienti"_qs, u"clienti_1"_qs}}},
        {{u"CON"_qs, u"com1"_qs, u"LPT9"_qs, u"nul."_qs, u"Aux .dati"_qs, u"COM10"_qs, u"Console"_qs},
         {{u"CON"_qs, u"CON_1"_qs}, {u"com1"_qs, u"com1_1"_qs}, {u"LPT9"_qs, u"LPT9_1"_qs},
          {u"nul."_qs, u"nul_1."_qs}, {u"Aux .dati"_qs, u"Aux_1 .dati"_qs}, {u"COM10"_qs, u"COM10"_qs},
          {u"Console"_qs, u"Console"_qs}}},
        // A name free as it stands keeps it, whatever comes before it.
        {{u"Menu"_qs, u"Menu_1"_qs}, {{u"Menu"_qs, u"Menu_2"_qs}, {u"Menu_1"_qs, u"Menu_1"_qs}}},
        // A name no file can hold gets no page.
        {{u"a/b"_qs}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(u',').toStdString());
        // byTable's size must equal the number of expected pages, so a table without a page must
        // be absent, not mapped to an empty name.
        const PageNames p = pageNames(c.selected);
        EXPECT_EQ(p.byTable.size(), c.pages.size());
        int renamed = 0;
        for (const auto& [table, page] : c.pages) {
            EXPECT_EQ(p.of(table), page) << table.toStdString();
            if (table != page) {
                ++renamed;
                EXPECT_TRUE(p.renamed.contains(table + u" -> "_qs + page + u".asp"_qs)) << p.renamed.join(u';').toStdString();
            }
        }
        EXPECT_EQ(p.renamed.size(), renamed);
    }
}

// Columns are counted in the generated Menu.asp. Each "colonna" div opens a count and each button
// adds one. For 7 tables that gives 2, 2 and 3. The same figures must come from menuColumns, and
// zero tables still give one empty column.
TEST_F(SiteWriters, MenuColumnRule) {
    struct Case {
        int n;
        std::vector<int> columns;
    };
    const Case cases[] = {{0, {0}},       {1, {0, 0, 1}}, {2, {1, 1}},    {3, {1, 1, 1}},   {4, {1, 1, 2}},
                          {5, {2, 2, 1}}, {7, {2, 2, 3}}, {8, {3, 3, 2}}, {10, {3, 3, 4}}};
    for (const Case& k : cases) {
        // A project of its own with N selected tables and one that is not selected.
        repo::Progetto p;
        p.Database = u"Db.mdb"_qs;
        const int id = repo.addProgetto(p);
        for (int i = 0; i < k.n; ++i)
            addTable(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), true, {}, {}, id);
        // The unselected table must not be counted in any column.
        addTable(u"NonScelta"_qs, false, {}, {}, id);
        std::vector<int> columns;
        QStringList order;
        for (const QString& line : text(site(id), u"Menu.asp"_qs)) {
            if (line.trimmed() == u"<div class=\"colonna\">"_qs)
                columns.push_back(0);
            if (line.trimmed().startsWith(u"<button class=\"btn\""_qs)) {
                ++columns.back();
                order << line.section(u'>', 1, 1).section(u'<', 0, 0);
            }
        }
        EXPECT_EQ(columns, k.columns) << "N = " << k.n;
        EXPECT_EQ(menuColumns(k.n), k.columns) << "N = " << k.n;
        QStringList expectedOrder;
        for (int i = 0; i < k.n; ++i)
            expectedOrder << QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(order, expectedOrder);
    }
}

// The name is trimmed. In the link it is escaped for a JavaScript string inside an HTML attribute,
// with "#" and "?" percent-encoded. In the label it is only HTML-escaped.
TEST_F(SiteWriters, MenuButtonsEscapeNamesForLinkAndLabel) {
    EXPECT_EQ(menuButton(u" Order Details "_qs),
              u"<button class=\"btn\" onclick=\"location.href='Order Details.asp';\">Order Details</button>"_qs);
    EXPECT_EQ(menuButton(u"L'a \"b\" <c> & d#1?"_qs),
              u"<button class=\"btn\" onclick=\"location.href='L\\&#39;a \\&quot;b\\&quot; \\x3Cc\\x3E \\x26 "
              u"d%231%3F.asp';\">L'a \"b\" &lt;c&gt; &amp; d#1?</button>"_qs);
}

// The database name is HTML-escaped in both the title and the h1. The comment line is expected
// exactly as written, with no blank between "da" and "menu.asp".
TEST_F(SiteWriters, MenuTitleAndHeaderNameTheDatabase) {
    Site s = site();
    s.database = u"A&B <x>.mdb"_qs;
    const QStringList m = text(s, u"Menu.asp"_qs);
    EXPECT_TRUE(m.contains(u"    <title>Menu Principale - A&amp;B &lt;x&gt;.mdb</title>"_qs));
    EXPECT_TRUE(m.contains(u"        <h1>Procedure Asp \"A&amp;B &lt;x&gt;.mdb\"</h1>"_qs));
    EXPECT_TRUE(m.contains(u" <!-- scritto damenu.asp -->"_qs));
    EXPECT_TRUE(m.contains(u"    <p class=\"version\">Versione: 1.0.0</p>"_qs));
}

// Common.inc names the initial user and holds only the enciphered initial password. The key goes
// to App_Data/Chiave.txt as its only line.
TEST_F(SiteWriters, CommonHoldsNeitherKeyNorPasswordTheKeyGoesToAppData) {
    QStringList c = text(u"Include/Common.inc"_qs);
    EXPECT_FALSE(c.join(u'\n').contains(u"Fagiolo1953?Zap"_qs));
    EXPECT_TRUE(c.contains(u"Const UTENTE_INIZIALE = \"admin\" "_qs));
    const QString cipher = encryptForSite(u"tavol589"_qs, u"Fagiolo1953?Zap"_qs);
    EXPECT_EQ(cipher, u"3200110603595708"_qs);
    EXPECT_TRUE(c.contains(u"Const PASSWORD_INIZIALE_CIFRATA = \""_qs + cipher + u"\" "_qs));
    EXPECT_FALSE(c.join(u'\n').contains(u"tavol589"_qs));
    EXPECT_EQ(text(u"App_Data/Chiave.txt"_qs), QStringList{u"Fagiolo1953?Zap"_qs});

    // Changing all three settings must change the user line, the cipher and the key file. Neither
    // the new key nor the new password may appear in Common.inc.
    app->settings.cryptoKey = u"K\"y%>"_qs;
    app->settings.initialUser = u"capo"_qs;
    app->settings.initialPassword = u"segreta"_qs;
    c = text(u"Include/Common.inc"_qs);
    EXPECT_FALSE(c.join(u'\n').contains(u"K\"y%>"_qs));
    EXPECT_FALSE(c.join(u'\n').contains(u"segreta"_qs));
    EXPECT_TRUE(c.contains(u"Const UTENTE_INIZIALE = \"capo\" "_qs));
    EXPECT_TRUE(c.contains(u"Const PASSWORD_INIZIALE_CIFRATA = \""_qs +
                           encryptForSite(u"segreta"_qs, u"K\"y%>"_qs) + u"\" "_qs));
    EXPECT_EQ(text(u"App_Data/Chiave.txt"_qs), QStringList{u"K\"y%>"_qs});
}

// A Chiave.txt already in the destination wins over the key in the settings. Its CR LF is not part
// of the key that is read back, and the initial password is enciphered with that old key.
TEST_F(SiteWriters, ASiteGeneratedAgainKeepsItsOwnKey) {
    // Users stored by the running site are enciphered with its key: a later run under new
    // settings must not change it, and enciphers the initial password with it.
    const QString dest = project().DirDestinazioneAsp;
    ASSERT_TRUE(QDir().mkpath(dest + u"/App_Data"_qs));
    QFile f(dest + u"/App_Data/Chiave.txt"_qs);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("VecchiaChiave!\r\n");
    f.close();
    app->settings.cryptoKey = u"NuovaChiave"_qs;
    EXPECT_EQ(text(u"App_Data/Chiave.txt"_qs), QStringList{u"VecchiaChiave!"_qs});
    EXPECT_TRUE(text(u"Include/Common.inc"_qs)
                    .contains(u"Const PASSWORD_INIZIALE_CIFRATA = \""_qs +
                              encryptForSite(u"tavol589"_qs, u"VecchiaChiave!"_qs) + u"\" "_qs));
}

// Each input character becomes two output characters, so 16 characters give 32. The cipher's first
// two characters reappear at offset 30.
TEST_F(SiteWriters, CipherRepeatsTheKeyEveryKeyLength) {
    const QString key = u"Fagiolo1953?Zap"_qs;
    // 16 equal characters: the 16th is combined with the first key character again.
    const QString c = encryptForSite(QString(16, u'a'), key);
    ASSERT_EQ(c.size(), 32);
    EXPECT_EQ(c.mid(30, 2), c.mid(0, 2));
    EXPECT_EQ(c.mid(0, 2), u"27"_qs); // 'a' (0x61) Xor 'F' (0x46)
    // An empty password enciphers to an empty string.
    EXPECT_EQ(encryptForSite(u""_qs, key), u""_qs);
}

// The login page shows the initial user but never the plain password. Logout.asp has the standard
// header at indexes 3 and 5, calls DoLogout, and does not include Config.inc.
TEST_F(SiteWriters, LoginShowsTheInitialUserButNotThePassword) {
    const QString login = text(u"Login.asp"_qs).join(u'\n');
    EXPECT_TRUE(login.contains(u"Utenza iniziale: <b>admin</b>"_qs));
    EXPECT_FALSE(login.contains(u"tavol589"_qs));
    const QStringList logout = text(u"Logout.asp"_qs);
    EXPECT_EQ(logout[3], u"' Programma creato con IA - Esempio.mdb - Autore:   Mario Rossi"_qs);
    EXPECT_EQ(logout[5], u"' File: Logout.asp "_qs);
    EXPECT_TRUE(logout.contains(u"Call DoLogout()"_qs));
    EXPECT_FALSE(logout.join(u'\n').contains(u"Config.inc"_qs));
}

TEST_F(SiteWriters, BackgroundScriptFileAndPageVariants) {
    Site s = site();
    s.database = u"a*/b.mdb"_qs;
    const QStringList js = text(s, u"js/VerificaSfondo.js"_qs);
    EXPECT_EQ(js[0], u"/*"_qs + QString(65, u'='));
    EXPECT_EQ(js[1], u"  Programma creato con IA - a* /b.mdb - Autore: Mario Rossi"_qs);
    EXPECT_EQ(js[2], u"  Data creazione: 07/11/2026 "_qs);
    EXPECT_EQ(js[3], u"  File: js/verificaSfondo.js "_qs);
    EXPECT_EQ(js[5], u"  Descrizione: Verifica se sul <body> è caricato lo sfondo a tutto "_qs);
    EXPECT_EQ(js[6], u"               schermo \"Picture/Rettangolo.jpg\". "_qs);
    EXPECT_EQ(js[7], QString(65, u'=') + u"*/"_qs);
    const QString script = js.join(u'\n');
    // The standalone script defines verificaSfondoBody without the attachment test. Only the copy
    // inside Menu.asp checks for "fixed" or "scroll".
    EXPECT_TRUE(script.contains(u"function verificaSfondoBody(onResult) {"_qs));
    EXPECT_FALSE(script.contains(u"attachment === \"fixed\""_qs));

    EXPECT_TRUE(text(s, u"Menu.asp"_qs).join(u'\n').contains(u"attachment === \"fixed\" || attachment === \"scroll\""_qs));
}

// If any of the three catalogue sections failed, CreaConfig throws. The thrown error's describe()
// must equal the section's own reason, so the message reaches the user unchanged.
TEST_F(SiteWriters, ConfigWithoutItsCatalogueIsRefusedWithoutItsQueriesStillWritten) {
    addTable(u"Clienti"_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}});
    const Site good = site();
    // Each catalogue section that could not be read: the file is not built.
    for (int k = 0; k < 3; ++k) {
        Site s = good;
        const QString why = u"lettura non riuscita"_qs;
        if (k == 0)
            s.selectedInOrder = gen::Section<QStringList>::failed(why);
        if (k == 1)
            s.tableNames = gen::Section<QStringList>::failed(why);
        if (k == 2)
            s.fields = decltype(s.fields)::failed(why);
        QStringList problems;
        try {
            CreaConfig(s, problems);
            ADD_FAILURE() << "section " << k << " missing, the file was still built";
        } catch (const core::Error& e) {
            EXPECT_EQ(core::describe(e), why);
        }
    }
    // Without the published queries the file is complete but for them, and says so.
    Site s = good;
    // Failed queries are the one tolerated loss. Their reason is appended to problems, and the
    // file is still built with the dictQuery declaration and the rest of the config.
    s.queries = decltype(s.queries)::failed(u"query illeggibili"_qs);
    QStringList problems;
    const QStringList c = CreaConfig(s, problems);
    EXPECT_EQ(problems, QStringList{u"query illeggibili"_qs});
    EXPECT_TRUE(c.contains(u"   Dim dictQuery"_qs));
    EXPECT_TRUE(c.contains(u"dictPK.Add \"Clienti\", \"ID\" "_qs));
    EXPECT_EQ(c.last(), u"%> "_qs);
}

} // namespace
