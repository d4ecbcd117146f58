// The single page's include and the field-definitions report, on a database written by our own
// writer, on the bundled sample and on the shared fixtures.

#include "single_fixture.h"

#include "generator/single/auto_include.h"
#include "generator/single/definitions.h"
#include "generator/single/pagina_unica.h"
#include "generator/single/select_text.h"
#include "generator/single/type_words.h"

#include "access/reader.h"
#include "core/text_file.h"

#include <QFileInfo>

using namespace zolvent;
using namespace zolvent::single;
using namespace zolvent::single::testing;

// TipoBreve maps catalogue type codes to the include's letters. Plain codes with no named constant
// are listed too: 19 and 21 give D, and 99 falls to T, the letter for anything not matched.
// Integer gives L here, where the analysis logs give T.
TEST(TypeWords, LettersAndAdoNames) {
    const std::vector<std::pair<int, QString>> letters = {{access::dbBoolean, u"B"_qs},
                                                          {access::dbByte, u"L"_qs},
                                                          {access::dbInteger, u"L"_qs},
                                                          {access::dbLong, u"L"_qs},
                                                          {access::dbBigInt, u"L"_qs},
                                                          {access::dbCurrency, u"D"_qs},
                                                          {access::dbSingle, u"D"_qs},
                                                          {access::dbDouble, u"D"_qs},
                                                          {19, u"D"_qs},
                                                          {access::dbDecimal, u"D"_qs},
                                                          {21, u"D"_qs},
                                                          {access::dbDate, u"DT"_qs},
                                                          {access::dbMemo, u"M"_qs},
                                                          {access::dbText, u"T"_qs},
                                                          {access::dbLongBinary, u"T"_qs},
                                                          {access::dbGUID, u"T"_qs},
                                                          {99, u"T"_qs}};
    for (const auto& [type, letter] : letters)
        EXPECT_EQ(TipoBreve(type), letter) << type;
    // NomeTipoAdo pads names shorter than 10 characters to that width. Longer names stay whole,
    // and codes not in the table give "Sconosciuto (n)" with the number.
    const std::vector<std::pair<int, QString>> names = {
        {2, u"Integer   "_qs},        {3, u"Long      "_qs},
        {11, u"Boolean   "_qs},       {72, u"Replication ID (GUID)"_qs},
        {200, u"Testo     "_qs},      {203, u"MEMO      "_qs},
        {205, u"OLE Object"_qs},      {131, u"Decimal/Numeric"_qs},
        {201, u"MEMO      "_qs},      {14, u"Decimal/Numeric"_qs},
        {6, u"Currency  "_qs},        {204, u"Binary    "_qs},
        {20, u"Sconosciuto (20)"_qs}, {999, u"Sconosciuto (999)"_qs}};
    for (const auto& [type, name] : names)
        EXPECT_EQ(NomeTipoAdo(type), name) << type;
}

// The brackets of [Clienti].[Nome] are dropped, the alias of the sum is dropped, and the comma
// inside the quoted Format string does not split the items.
TEST(SelectText, ItemsClausesFilterAndPrefixes) {
    SelectSalvata s = analizzaSelect(
        u"SELECT [Clienti].[Nome], Sum(Fatture.Importo) AS Totale, Format(Fatture.Data, \"dd, "
        u"mm\")\r\n"
        "FROM Clienti INNER JOIN Fatture ON Clienti.IdCliente = Fatture.IdCliente\r\n"
        "GROUP BY Clienti.Nome\r\nORDER BY Clienti.Nome DESC, Fatture.Data;\r\n"_qs);
    EXPECT_EQ(s.campi, (QStringList{u"Clienti.Nome"_qs, u"Sum(Fatture.Importo)"_qs,
                                    u"Format(Fatture.Data, \"dd, mm\")"_qs}));
    EXPECT_EQ(s.from, u"Clienti INNER JOIN Fatture ON Clienti.IdCliente = Fatture.IdCliente"_qs);
    EXPECT_EQ(s.order, u"Clienti.Nome DESC, Fatture.Data"_qs);
    // The filter is the first ORDER BY item without its DESC.
    EXPECT_EQ(s.filtro, u"Clienti.Nome"_qs);
    // Expressions count with the tables of their qualified names, never as "Sum(Fatture".
    EXPECT_EQ(s.prefissi, (QStringList{u"Clienti"_qs, u"Fatture"_qs}));
    // A table name with a blank counts as one prefix. The quoted 'a.b' and the number 1.5 name no
    // table.
    EXPECT_EQ(analizzaSelect(u"SELECT Sum(Order Details.UnitPrice*Order Details.Quantity) AS T, "
                             u"'a.b' AS s, 1.5 AS n "
                             "FROM Order Details"_qs)
                  .prefissi,
              QStringList{u"Order Details"_qs});

    // Keywords are matched in any case. DISTINCTROW and TOP 10 are not items, and WHERE ends the
    // FROM clause.
    s = analizzaSelect(
        u"select distinctrow top 10 clienti.Nome, CLIENTI.Attivo from Clienti where x = 1"_qs);
    EXPECT_EQ(s.campi, (QStringList{u"clienti.Nome"_qs, u"CLIENTI.Attivo"_qs}));
    EXPECT_EQ(s.from, u"Clienti"_qs);
    // Prefixes are compared without case, and the spelling met first is the one kept.
    EXPECT_EQ(s.prefissi, QStringList{u"clienti"_qs}); // one table, whatever the case
    EXPECT_TRUE(s.order.isEmpty());
    EXPECT_TRUE(s.filtro.isEmpty());

    // ASC is removed from the filter just as DESC is.
    EXPECT_EQ(analizzaSelect(u"SELECT A.x FROM A ORDER BY A.x ASC"_qs).filtro, u"A.x"_qs);
    // "Tabella.*" names its table: two tables are never "tabella singola".
    EXPECT_EQ(analizzaSelect(u"SELECT Products.*, Categories.CategoryName FROM Categories INNER "
                             u"JOIN Products ON Categories.CategoryID = Products.CategoryID"_qs)
                  .prefissi,
              (QStringList{u"Products"_qs, u"Categories"_qs}));
    // Only top-level commas become \x01, and the blank after each one is kept. Commas inside
    // parentheses or quotes stay.
    EXPECT_EQ(SeparaCampiSelect(u"a, f(b, c), 'd,e'"_qs), QString(u"a\x01 f(b, c)\x01 'd,e'"_qs));

    // Sorting ignores case: "b" comes before "B2", which comes before "C".
    QStringList names{u"b"_qs, u"C"_qs, u"a"_qs, u"B2"_qs};
    OrdinaNomi(names);
    EXPECT_EQ(names, (QStringList{u"a"_qs, u"b"_qs, u"B2"_qs, u"C"_qs}));
}

// Builds the snapshot by hand with a fixed suffix and page name. It then adds reservedTables to
// the catalogue that was read, so that the include's filters meet names the writer can't produce.
class IncludeTest : public SingleFixture {
protected:
    SingleSnapshot snapshot(bool aruba = false) {
        SingleSnapshot s;
        s.project = app->state.myStruct;
        s.aruba = aruba;
        s.suffisso = u"101112"_qs;
        s.dest = app->state.myStruct.DirDestinazioneAsp;
        s.pageName = u"Vendite.asp"_qs;
        caricaDati(s, repo);
        // An unreadable source is left as it is, so that its failure reaches CreaAutoInclude.
        if (s.source.ok()) {
            access::Catalogue c = s.source.get();
            for (const access::Table& t : reservedTables())
                c.tables.push_back(t);
            // The extended catalogue replaces the loaded section.
            s.source = gen::Section<access::Catalogue>(std::move(c));
        }
        return s;
    }
    // The lines of one query entry: from "' query a" to its qFiltro line.
    static QStringList entry(const QStringList& lines, int a) {
        // A missing heading gives an empty entry.
        const qsizetype from = lines.indexOf(QStringLiteral("' query %1").arg(a));
        if (from < 0)
            return {};
        qsizetype to = from;
        // If no qFiltro line follows, the scan stops at the end and the entry runs to the last
        // line.
        while (to < lines.size() && !lines[to].startsWith(QStringLiteral("qFiltro(")))
            ++to;
        return lines.mid(from, to - from + 1);
    }
};

TEST_F(IncludeTest, CatalogueAndQueriesOfTheSalesDatabase) {
    writeSource();
    selectUsual();
    // The same name on a second, unselected row does not remove the selected one.
    addRow(u"Clienti"_qs, false);             // an unselected second row does not count
    addRow(u"Fatture per cliente"_qs, false); // queries are listed whether selected or not
    const Testo t = CreaAutoInclude(snapshot());
    ASSERT_TRUE(t.completo);
    EXPECT_TRUE(t.problemi.empty());
    const QStringList& l = t.lines;

    // Tables: the four selected user tables in name order; the rest left out.
    EXPECT_EQ(startingWith(l, u"' tabella "_qs),
              (QStringList{u"' tabella Clienti"_qs, u"' tabella Fatture"_qs, u"' tabella Lunga"_qs,
                           u"' tabella Senza chiave"_qs}));
    // Fields are written four per defTmp line, each as name|letter|size.
    EXPECT_TRUE(l.contains(u"defTmp = \"IdCliente|L|4;Nome|T|50;Attivo|B|1;Provincia|L|2\""_qs));
    // The third argument is the first six characters of the table name plus a dot: "Clienti"
    // becomes "Client.", "Senza chiave" becomes "Senza ." (the sixth character is the blank), and
    // the shorter "Lunga" becomes "Lunga.".
    EXPECT_TRUE(l.contains(u"DefTabella \"Clienti\", \"IdCliente\", \"Client.\", defTmp"_qs));
    EXPECT_TRUE(l.contains(u"defTmp = \"IdFattura|L|4;IdCliente|L|4;Data|DT|8;Importo|D|8\""_qs));
    EXPECT_TRUE(l.contains(u"defTmp = defTmp & \";Note|M|0;Sconto|D|8\""_qs));
    // A table with no key passes an empty key name.
    EXPECT_TRUE(l.contains(u"DefTabella \"Senza chiave\", \"\", \"Senza .\", defTmp"_qs));

    // Thirteen fields: four defTmp lines (4, 4, 4, 1 entries).
    const qsizetype lunga = l.indexOf(u"' tabella Lunga"_qs);
    EXPECT_EQ(l.mid(lunga + 1, 5),
              (QStringList{u"defTmp = \"C01|L|4;C02|L|4;C03|L|4;C04|L|4\""_qs,
                           u"defTmp = defTmp & \";C05|L|4;C06|L|4;C07|L|4;C08|L|4\""_qs,
                           u"defTmp = defTmp & \";C09|L|4;C10|L|4;C11|L|4;C12|L|4\""_qs,
                           u"defTmp = defTmp & \";C13|L|4\""_qs,
                           u"DefTabella \"Lunga\", \"C01\", \"Lunga.\", defTmp"_qs}));

    // Section 3: 4 tables and the 3 saved select queries (not the action one, not "~...").
    EXPECT_TRUE(l.contains(u"' 3) LE 7 QUERY (indici da 1 a NUM_QUERY)"_qs));
    // 4 selected tables plus 3 saved select queries give 7. The arrays are sized 7 because the
    // indices run from 1 to 7.
    EXPECT_TRUE(l.contains(u"Const NUM_QUERY = 7"_qs));
    EXPECT_TRUE(l.contains(
        u"Dim qTitolo(7), qCampi(7), qFrom(7), qOrder(7), qFiltro(7), qSql(7), qcTmp"_qs));
    // Tables come first in name order, then the queries in name order. A title names the tables of
    // the prefixes joined with " + ", or "tabella singola" when there is one table.
    EXPECT_EQ(startingWith(l, u"qTitolo("_qs),
              (QStringList{u"qTitolo(1) = \"1 - Clienti (tabella singola)\""_qs,
                           u"qTitolo(2) = \"2 - Fatture (tabella singola)\""_qs,
                           u"qTitolo(3) = \"3 - Lunga (tabella singola)\""_qs,
                           u"qTitolo(4) = \"4 - Senza chiave (tabella singola)\""_qs,
                           u"qTitolo(5) = \"5 - Fatture per cliente (Clienti + Fatture)\""_qs,
                           u"qTitolo(6) = \"6 - Somme (tabella singola)\""_qs,
                           u"qTitolo(7) = \"7 - Vendite (Clienti + Fatture)\""_qs}));

    // A table: its fields, FROM itself, ordered and filtered on its first text field.
    EXPECT_EQ(entry(l, 1).mid(2),
              (QStringList{u"qcTmp = \"Clienti.IdCliente;Clienti.Nome;Clienti.Attivo\""_qs,
                           u"qcTmp = qcTmp & \";Clienti.Provincia\""_qs, u"qCampi(1) = qcTmp"_qs,
                           u"qFrom(1) = \"Clienti\""_qs, u"qOrder(1) = \"Clienti.Nome\""_qs,
                           u"qFiltro(1) = \"Clienti.Nome\""_qs}));
    // Thirteen items: five qcTmp lines (3, 3, 3, 3, 1); no text field: the first field orders.
    const QStringList lungaEntry = entry(l, 3);
    // Items are written three per qcTmp line, where defTmp takes four, so 13 items take 3 + 3 + 3
    // + 3 + 1.
    EXPECT_EQ(startingWith(lungaEntry, u"qcTmp"_qs),
              (QStringList{u"qcTmp = \"Lunga.C01;Lunga.C02;Lunga.C03\""_qs,
                           u"qcTmp = qcTmp & \";Lunga.C04;Lunga.C05;Lunga.C06\""_qs,
                           u"qcTmp = qcTmp & \";Lunga.C07;Lunga.C08;Lunga.C09\""_qs,
                           u"qcTmp = qcTmp & \";Lunga.C10;Lunga.C11;Lunga.C12\""_qs,
                           u"qcTmp = qcTmp & \";Lunga.C13\""_qs}));
    // Lunga has no text field, so C01, its first field, orders.
    EXPECT_TRUE(lungaEntry.contains(u"qOrder(3) = \"Lunga.C01\""_qs));

    // Ordered by "Clienti.Nome DESC, Fatture.Data": the whole clause orders, Clienti.Nome filters.
    const QStringList ordered = entry(l, 5);
    // The whole ORDER BY clause, DESC included, goes into qOrder, while qFiltro takes only its
    // first item.
    EXPECT_TRUE(ordered.contains(u"qOrder(5) = \"Clienti.Nome DESC, Fatture.Data\""_qs));
    EXPECT_TRUE(ordered.contains(u"qFiltro(5) = \"Clienti.Nome\""_qs));
    EXPECT_TRUE(ordered.contains(
        u"qFrom(5) = \"Clienti INNER JOIN Fatture ON Clienti.IdCliente = Fatture.IdCliente\""_qs));

    // Vendite: the sum keeps its expression without the alias, adds no table; no ORDER BY:
    // the first item orders and filters.
    const QStringList vendite = entry(l, 7);
    EXPECT_TRUE(vendite.contains(u"qcTmp = \"Clienti.Nome;Fatture.Data;Sum(Fatture.Importo)\""_qs))
        << vendite.join(u'\n').toStdString();
    EXPECT_TRUE(vendite.contains(u"qOrder(7) = \"Clienti.Nome\""_qs));
    EXPECT_TRUE(vendite.contains(u"qFiltro(7) = \"Clienti.Nome\""_qs));
    // Somme: only an expression, so a single table.
    EXPECT_TRUE(entry(l, 6).contains(u"qcTmp = \"Sum(Fatture.Importo)\""_qs));

    // The connection: local by default, both branches written.
    EXPECT_TRUE(l.contains(u"Const AMBIENTE    = \"LOCALE\""_qs));
    // With the fixture's ServerMaphPath "D:\Siti\dati", the network branch maps
    // "/dati/Vendite.mdb". The local branch joins DirDBLocale and the database name.
    EXPECT_TRUE(l.contains(u" Const APP_NAME    = \"Vendite.mdb\""_qs));
    EXPECT_TRUE(l.contains(u"    DB_PATH = Server.MapPath(\"/dati/Vendite.mdb\")"_qs));
    EXPECT_TRUE(l.contains(u"    DB_PATH = \""_qs + app->state.myStruct.DirDBLocale +
                           u"\\Vendite.mdb\""_qs));
    // A snapshot made for Aruba switches the constant to RETE.
    EXPECT_TRUE(startingWith(CreaAutoInclude(snapshot(true)).lines, u"Const AMBIENTE"_qs)
                    .contains(u"Const AMBIENTE    = \"RETE\""_qs));
}

// Captions reach the include, and the page's parts that read them, only when the project uses
// the database's properties and a field of the catalogue has one; otherwise both files are
// exactly those of a database without captions.
TEST_F(IncludeTest, CaptionsOnlyWithTheProjectsOptionAndAFieldThatHasOne) {
    writeSource();
    selectUsual();
    // Builds both files from a given catalogue and option value, keeping the rest of the snapshot
    // the same.
    auto files = [&](const access::Catalogue& c, bool useMetadata) {
        SingleSnapshot s = snapshot();
        s.source = gen::Section<access::Catalogue>(c);
        s.project.useMetadata = useMetadata;
        return std::pair{CreaAutoInclude(s).lines, CreaPaginaUnica(s).lines};
    };
    // With every caption cleared, this catalogue is the baseline for a database without captions.
    access::Catalogue plain = salesCatalogueWithCaptions();
    for (access::Table& t : plain.tables)
        for (access::Field& f : t.fields)
            f.caption.clear();
    // Doppia is selected twice, and a table listed twice is left out, so its caption must change
    // nothing.
    access::Catalogue onlyLeftOut = plain; // a caption on a table left out of the catalogue
    for (access::Table& t : onlyLeftOut.tables)
        if (t.name == u"Doppia"_qs)
            t.fields[0].caption = u"Mai mostrata"_qs;
    const auto [plainInclude, plainPage] = files(plain, true);
    ASSERT_FALSE(plainInclude.isEmpty());
    ASSERT_FALSE(plainPage.isEmpty());
    struct Case {
        const char* what;
        access::Catalogue catalogue;
        bool useMetadata;
    };
    // Each case must give both files exactly as the baseline does, line for line.
    for (const Case& c : {Case{"captions, option off", salesCatalogueWithCaptions(), false},
                          Case{"no caption, option on", plain, true},
                          Case{"caption on a table left out", onlyLeftOut, true}}) {
        const auto [include, page] = files(c.catalogue, c.useMetadata);
        EXPECT_EQ(include, plainInclude) << c.what;
        EXPECT_EQ(page, plainPage) << c.what;
    }

    const auto [include, page] = files(salesCatalogueWithCaptions(), true);
    EXPECT_NE(page, plainPage);
    // With captions in use, the page gains dConAlias declarations.
    EXPECT_FALSE(startingWith(page, u"Dim dConAlias"_qs).isEmpty());
    // One line per field with a caption, after its table's DefTabella; a blank one is none.
    const qsizetype clienti =
        include.indexOf(u"DefTabella \"Clienti\", \"IdCliente\", \"Client.\", defTmp"_qs);
    ASSERT_GE(clienti, 0);
    // Clienti has captions on IdCliente, Nome and Provincia but none on Attivo. That gives three
    // lines, then the blank line that closes the table.
    EXPECT_EQ(include.mid(clienti + 1, 4),
              (QStringList{u"dDidasc(\"Clienti.IdCliente\") = \"Codice cliente\""_qs,
                           u"dDidasc(\"Clienti.Nome\") = \"Ragione sociale\""_qs,
                           u"dDidasc(\"Clienti.Provincia\") = \"Codice\""_qs, QString()}));
    const QStringList all = startingWith(include, u"dDidasc("_qs);
    // There are 3 from Clienti and 4 from Fatture (IdFattura, IdCliente, Data, Importo). The blank
    // caption on Sconto and Doppia's caption add none, so 3 + 4 = 7.
    EXPECT_EQ(all.size(), 7) << all.join(u'\n').toStdString();
    // Inside the VBScript string the double quotes are doubled, and €, <, & and > are kept as they
    // are.
    EXPECT_TRUE(
        all.contains(u"dDidasc(\"Fatture.Importo\") = \"Importo € <IVA & \"\"bollo\"\">\""_qs));
    EXPECT_FALSE(include.join(u'\n').contains(u"Mai mostrata"_qs));
}

TEST_F(IncludeTest, NothingListedGivesNoSectionThree) {
    access::Catalogue c = salesCatalogue();
    // Only the update query and the "~" select query are kept, and both are left out of section 3.
    c.queries.erase(std::remove_if(c.queries.begin(), c.queries.end(),
                                   [](const access::Query& q) {
                                       return q.type == access::dbQSelect &&
                                              !q.name.startsWith(u'~');
                                   }),
                    c.queries.end());
    writeSource(c);
    // Doppia selected twice and Clienti unselected leave no table in the catalogue.
    addRow(u"Doppia"_qs, true);
    addRow(u"Doppia"_qs, true);
    addRow(u"Clienti"_qs, false);
    const Testo t = CreaAutoInclude(snapshot());
    ASSERT_TRUE(t.completo);
    EXPECT_TRUE(startingWith(t.lines, u"' tabella"_qs).isEmpty());
    EXPECT_TRUE(startingWith(t.lines, u"' 3)"_qs).isEmpty());
    EXPECT_TRUE(startingWith(t.lines, u"Const NUM_QUERY"_qs).isEmpty());
    // Without tables or queries, section 3 disappears, but the functions of section 4 and the
    // closing %> are still written.
    EXPECT_FALSE(startingWith(t.lines, u"' 4) FUNZIONI"_qs).isEmpty());
    EXPECT_EQ(t.lines.last(), u"%>"_qs);
}

TEST_F(IncludeTest, HostileNamesStayInsideTheirStrings) {
    access::Catalogue c;
    // The table name holds a double quote and the %> that closes an ASP script block. The author
    // set below also holds a line break and <%.
    c.tables.push_back({u"Dati \"x\" %>"_qs,
                        0,
                        {field(u"Campo \"q\""_qs, access::dbText, 10)},
                        {primaryKey({u"Campo \"q\""_qs})}});
    writeSource(c);
    addRow(c.tables[0].name, true);
    // This is set after SetUp's openProject, so the snapshot copies the hostile author.
    app->state.myStruct.Autore = u"Rossi %> \r\n<% x"_qs;
    const Testo t = CreaAutoInclude(snapshot());
    const QString text = t.lines.join(u'\n');
    // Only the include's own closing %> may appear.
    EXPECT_EQ(text.count(u"%>"_qs), 1) << text.toStdString(); // only the closing one
    // Quotes are doubled, and "%>" is written as "%" & ">" so that it is joined only at run time.
    // The prefix takes the first six characters, 'Dati "', plus a dot, with the quote doubled.
    EXPECT_TRUE(t.lines.contains(
        u"DefTabella \"Dati \"\"x\"\" %\" & \">\", \"Campo \"\"q\"\"\", \"Dati \"\".\", defTmp"_qs))
        << text.toStdString();
}

// No source is written by the fixture here; the file written below replaces it with text that the
// reader can't open.
TEST_F(IncludeTest, UnreadableSourceIsReportedAndNothingIsWhole) {
    addRow(u"Clienti"_qs, true);
    core::writeFileAtomic(sourcePath(), QByteArray("questo non e' un database"));
    const Testo t = CreaAutoInclude(snapshot());
    EXPECT_FALSE(t.completo);
    ASSERT_EQ(t.problemi.size(), 1u);
    // The single problem is titled after the step that reads the fields.
    EXPECT_EQ(t.problemi[0].titolo, u"ScriviCampi"_qs);
    EXPECT_TRUE(t.problemi[0].testo.startsWith(u"Errore"_qs));
}

// Runs on the bundled sample only when it is present, pointing DirDBLocale at the sample file.
TEST_F(IncludeTest, SampleDatabaseVenditeTitledWithBothTables) {
    const QString sample = QStringLiteral(ZOLVENT_SAMPLE_MDB);
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "sample database missing: " << sample.toStdString();
    app->state.myStruct.DirDBLocale = sample;
    addRow(u"Clienti"_qs, true);
    const Testo t = CreaAutoInclude(snapshot());
    ASSERT_TRUE(t.completo);
    QString vendite;
    for (const QString& l : startingWith(t.lines, u"qTitolo("_qs))
        if (l.contains(u"Vendite"_qs))
            vendite = l;
    EXPECT_TRUE(vendite.endsWith(u" - Vendite (Articoli + Righe)\""_qs)) << vendite.toStdString();
    // The product inside Sum stays one item, and its table Righe still counts in the title.
    EXPECT_TRUE(t.lines.contains(
        u"qcTmp = \"Articoli.Descrizione;Sum(Righe.Quantita*Righe.PrezzoUnitario)\""_qs));
}

TEST_F(IncludeTest, FixturesGiveACatalogueOfTheirUserTables) {
    const QString northwind = QStringLiteral(ZOLVENT_FIXTURES_DIR "/northwind.mdb");
    if (!QFileInfo::exists(northwind))
        GTEST_SKIP() << "Access fixture missing: " << northwind.toStdString();
    app->state.myStruct.DirDBLocale = northwind;
    // MSysObjects is selected but still left out, as a system table.
    for (const char16_t* n : {u"Customers", u"Orders", u"Order Details", u"MSysObjects"})
        addRow(QString::fromUtf16(n), true);
    const Testo t = CreaAutoInclude(snapshot());
    ASSERT_TRUE(t.completo);
    // In name order, "Order Details" sorts before "Orders" because the blank comes before "s".
    EXPECT_EQ(startingWith(t.lines, u"' tabella "_qs),
              (QStringList{u"' tabella Customers"_qs, u"' tabella Order Details"_qs,
                           u"' tabella Orders"_qs}));
    EXPECT_TRUE(
        t.lines.contains(u"DefTabella \"Customers\", \"CustomerID\", \"Custom.\", defTmp"_qs));
    // A two-field key: no key (one of its fields would match many rows), the rows read-only.
    EXPECT_TRUE(t.lines.contains(u"DefTabella \"Order Details\", \"\", \"Order .\", defTmp"_qs));
    EXPECT_FALSE(startingWith(t.lines, u"Const NUM_QUERY = "_qs).isEmpty());
}

// ---- The field-definitions report

class DefinitionsTest : public SingleFixture {};

// Selects three queries, one table, and "Tolta", which is not in the catalogue. Fatture is on an
// unselected row.
TEST_F(DefinitionsTest, TablesAndQueriesInNameOrderWithTheIncludesRules) {
    writeSource();
    for (const char16_t* n : {u"Vendite", u"Clienti", u"Somme", u"Fatture per cliente", u"Tolta"})
        addRow(QString::fromUtf16(n), true);
    addRow(u"Fatture"_qs, false);
    // The report goes to Log/MyInclude.txt and is opened for the user.
    ASSERT_TRUE(GeneraDefinizioni(*app, repo, ui, app->state.myStruct));
    const QString report = app->folder.path(u"Log/MyInclude.txt");
    ASSERT_EQ(ui.opened, QStringList{report});
    const QStringList l = core::readTextLines(report);

    // The report starts straight with the first table, with no heading lines.
    EXPECT_EQ(l.first(), u"' tabella Clienti"_qs);
    EXPECT_TRUE(l.contains(u"DefTabella \"Clienti\", \"IdCliente\", \"Client.\", defTmp"_qs));
    // The name of a dropped table is passed over and not counted.
    EXPECT_TRUE(l.contains(u"' 3) LE 3 QUERY (indici da 1 a NUM_QUERY)"_qs));
    EXPECT_TRUE(l.contains(
        u"Dim qTitolo(3), qCampi(3), qFrom(3), qOrder(3), qFiltro(3), qModif(3), qcTmp"_qs));
    // Unlike the include, only the selected queries are listed, so the count is 3 and not the
    // catalogue's 3 + tables. qModif takes the place of the include's qSql.
    EXPECT_EQ(startingWith(l, u"qTitolo("_qs),
              (QStringList{u"qTitolo(1) = \"1 - Fatture per cliente (Clienti + Fatture)\""_qs,
                           u"qTitolo(2) = \"2 - Somme (tabella singola)\""_qs,
                           u"qTitolo(3) = \"3 - Vendite (Clienti + Fatture)\""_qs}));
    // Sum(Fatture.Importo) names no table, as in the include: the query stays editable.
    EXPECT_EQ(
        startingWith(l, u"qModif("_qs),
        (QStringList{u"qModif(1) = False"_qs, u"qModif(2) = True"_qs, u"qModif(3) = False"_qs}));
    // No ORDER BY: empty order and filter.
    EXPECT_TRUE(l.contains(u"qOrder(3) = \"\""_qs));
    // Unlike the include's entry for Vendite, where the first item orders and filters, the report
    // leaves both empty.
    EXPECT_TRUE(l.contains(u"qFiltro(3) = \"\""_qs));
    EXPECT_TRUE(l.contains(u"qFiltro(1) = \"Clienti.Nome\""_qs));
}

TEST_F(DefinitionsTest, TablesOnlyHaveNoQueryHeadingAndNothingSelectedIsEmpty) {
    writeSource();
    // An empty selection gives an empty report.
    EXPECT_TRUE(testoDefinizioni({}, salesCatalogue()).isEmpty());
    const QStringList l = testoDefinizioni({u"Fatture"_qs}, salesCatalogue());
    // With only tables selected, there is no query heading. Fatture's six fields take 4 + 2
    // entries, and a blank line closes the table.
    EXPECT_EQ(l, (QStringList{u"' tabella Fatture"_qs,
                              u"defTmp = \"IdFattura|L|4;IdCliente|L|4;Data|DT|8;Importo|D|8\""_qs,
                              u"defTmp = defTmp & \";Note|M|0;Sconto|D|8\""_qs,
                              u"DefTabella \"Fatture\", \"IdFattura\", \"Fattur.\", defTmp"_qs,
                              QString()}));
}

// No source is written in this test, so the report fails before writing anything. One message is
// titled after the procedure, and nothing is opened.
TEST_F(DefinitionsTest, UnreadableSourceWritesNothing) {
    addRow(u"Clienti"_qs, true);
    EXPECT_FALSE(GeneraDefinizioni(*app, repo, ui, app->state.myStruct));
    EXPECT_FALSE(QFileInfo::exists(app->folder.path(u"Log/MyInclude.txt")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, u"GeneraDefinizioni"_qs);
    EXPECT_TRUE(ui.opened.isEmpty());
}

TEST(SelectText, KeywordsAndCommasInsideLiteralsAreText) {
    // The FROM inside the quoted literal is an item's text and not a clause.
    SelectSalvata s = analizzaSelect(u"SELECT Nome, 'A FROM B' AS Nota FROM Clienti"_qs);
    EXPECT_EQ(s.from, u"Clienti"_qs);
    EXPECT_EQ(s.campi, (QStringList{u"Nome"_qs, u"'A FROM B'"_qs}));
    s = analizzaSelect(u"SELECT [Cognome] & ', ' & [Nome] AS Chi, Citta FROM [Clienti] WHERE Note "
                       u"<> 'x ORDER BY y' "
                       "ORDER BY [Cognome], Nome"_qs);
    // Brackets outside quotes are removed, while the comma between the quotes stays inside the
    // item.
    EXPECT_EQ(s.campi, (QStringList{u"Cognome & ', ' & Nome"_qs, u"Citta"_qs}));
    EXPECT_EQ(s.from, u"Clienti"_qs);
    // The ORDER BY inside the WHERE literal is ignored, so only the real clause orders.
    EXPECT_EQ(s.order, u"Cognome, Nome"_qs);
    EXPECT_EQ(s.filtro, u"Cognome"_qs);
    // Unqualified names give no prefixes at all.
    EXPECT_TRUE(s.prefissi.isEmpty());
}
