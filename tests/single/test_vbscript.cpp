// The single page's include and the menu of single pages under the VBScript runner: they
// compile, and the include's functions answer from its catalogue.

#include "single_fixture.h"

#include "asp_runner.h"

#include "generator/common/sink.h"
#include "generator/single/auto_include.h"
#include "generator/single/menu_singole.h"

#include "core/text_file.h"

using namespace zolvent;
using namespace zolvent::single;
using namespace zolvent::single::testing;
using namespace zolvent::asptest;

class IncludeRuns : public SingleFixture {};

TEST_F(IncludeRuns, CompilesAndItsFunctionsAnswer) {
    writeSource();
    selectUsual();
    repo.addMenu({projectId, u"Vendite.asp"_qs, u"x"_qs});
    // A page name with an apostrophe and angle brackets must not break the VBScript the include
    // and the menu hold.
    repo.addMenu({projectId, u"L'anno <b>.asp"_qs, u"x"_qs});
    SingleSnapshot s;
    s.project = app->state.myStruct;
    // The suffix names the include AutoInclude101112.inc, the path the test page's directive uses.
    s.suffisso = u"101112"_qs;
    caricaDati(s, repo);
    const Testo include = CreaAutoInclude(s);
    // completo is true when every part of the include was built.
    ASSERT_TRUE(include.completo);

    const QString site = home.filePath(u"sito"_qs);
    gen::FolderSink sink(site);
    ASSERT_TRUE(QDir().mkpath(site + u"/FilInc"_qs));
    // percorsoInclude places the include under FilInc, the folder created just above.
    sink.write(percorsoInclude(s), include.lines);
    sink.write(u"Menu.asp"_qs,
               CreaMenuPagineSingole(caricaMenu(repo, projectId, u"Vendite.mdb"_qs)).lines);
    sink.write(
        u"prova.asp"_qs,
        {u"<!--#include file=\"FilInc/AutoInclude101112.inc\"-->"_qs, u"<%"_qs,
         u"Response.Write TipoCampo(\"Clienti\", \"Nome\") & \"|\" & TipoCampo(\"clienti\", \"ATTIVO\") & \"|\" & TipoCampo(\"Clienti\", \"Manca\") & \"|\" & TipoCampo(\"Fatture\", \"Data\") & vbCrLf"_qs,
         u"Response.Write LungCampo(\"Clienti\", \"Nome\") & \"|\" & LungCampo(\"Nessuna\", \"X\") & \"|\" & TypeName(LungCampo(\"Clienti\", \"Nome\")) & vbCrLf"_qs,
         u"Response.Write PkTabella(\"fatture\") & \"|\" & PkTabella(\"Senza chiave\") & \"|\" & IsPk(\"Fatture\", \"idfattura\") & \"|\" & IsPk(\"Fatture\", \"Data\") & vbCrLf"_qs,
         u"Response.Write EtichettaTabella(\"Fatture\") & \"|\" & EtichettaTabella(\"Lunga\") & vbCrLf"_qs,
         u"Response.Write NUM_QUERY & \"|\" & qTitolo(7) & \"|\" & qFrom(1) & \"|\" & qOrder(5) & vbCrLf"_qs,
         u"Response.Write Join(CampiQuery(7), \"#\") & vbCrLf"_qs,
         u"Response.Write Join(TabelleQuery(7), \"#\") & \"|\" & Join(TabelleQuery(6), \"#\") & \"|\" & UBound(TabelleQuery(6)) & vbCrLf"_qs,
         u"Response.Write dElenco(\"Clienti\") & \"|\" & dElenco(\"Senza chiave\") & vbCrLf"_qs,
         u"Response.Write CONN_STRING & vbCrLf"_qs, u"%>"_qs});

    const CompileResult c = checkCompiles(site);
    EXPECT_TRUE(c.ok()) << c.report().toStdString();
    // At least the include, Menu.asp and prova.asp are compiled.
    EXPECT_GE(c.filesChecked, 3);

    AspSite asp(site);
    const AspResponse r = asp.get(u"prova.asp"_qs);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The include and the directive line leave their line ends before the first answer.
    const QStringList lines = r.text().trimmed().split(u"\r\n"_qs);
    // TipoCampo answers by table and field in any letter case. A field that is absent gives T and
    // the date field gives DT.
    EXPECT_EQ(lines.value(0), u"T|B|T|DT"_qs);
    // An unknown table gives length 0, and the length comes back as a Long.
    EXPECT_EQ(lines.value(1), u"50|0|Long"_qs);
    // PkTabella answers with the catalogue's spelling of the key whatever case is asked, and a
    // table without a key gives an empty string.
    EXPECT_EQ(lines.value(2), u"IdFattura||True|False"_qs);
    EXPECT_EQ(lines.value(3), u"Fattur.|Lunga."_qs);
    EXPECT_EQ(lines.value(4),
              u"7|7 - Vendite (Clienti + Fatture)|Clienti|Clienti.Nome DESC, Fatture.Data"_qs);
    EXPECT_EQ(lines.value(5), u"Clienti.Nome#Fatture.Data#Sum(Fatture.Importo)"_qs);
    // A query with no tables gives an empty array, whose UBound is -1.
    EXPECT_EQ(lines.value(6), u"Clienti#Fatture||-1"_qs);
    EXPECT_EQ(lines.value(7), u"IdCliente;Nome;Attivo;Provincia;|Valore;"_qs);
    // The connection string points the Jet provider at Vendite.mdb in the project's local database
    // folder.
    EXPECT_EQ(lines.value(8), u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_qs +
                                  app->state.myStruct.DirDBLocale + u"\\Vendite.mdb;"_qs);

    const AspResponse menu = asp.get(u"Menu.asp"_qs);
    ASSERT_TRUE(menu.ok()) << menu.error.toStdString();
    EXPECT_TRUE(menu.text().contains(u"location.href='Vendite.asp';"_qs));
}
