// One catalogue whichever way it comes: `import` (the database), `process` (its structure
// archive) and `archive --with-queries` (the database, with the archive's column blocks) write the
// same Tabelle and Campi rows for the same file.

#include "support.h"

#include "access/reader.h"
#include "schema/archive_reading.h"
#include "schema/catalogue_rows.h"
#include "schema/processing.h"
#include "schema/structure_log.h"

#include <QDir>

#include <iostream>

using namespace zolvent;
using namespace zolvent::test;

namespace {

// Runs the three routes (import, process, archive with queries) on one catalogue and compares what
// each writes. rows and properties render a project's rows and metadata as lines without
// identifiers, so that different projects can be compared line by line.
class RoutesTest : public ProgramTest {
protected:
    // The rows of a project without their identifiers, table by table.
    QStringList rows(int id) {
        QStringList out;
        for (const repo::Tabella& t : repo.tabelle(id)) {
            // Seleziona is included, and IDs are left out so that rows written under different
            // projects can be equal.
            out << QStringLiteral("%1 query=%2 [%3] sel=%4").arg(t.NomeTabella).arg(t.Query).arg(t.MyQuery).arg(t.Seleziona);
            for (const repo::Campo& c : repo.campi(t.ID))
                out << QStringLiteral("  %1|%2|%3|%4|%5|%6|%7")
                           .arg(c.Campo, c.Tipo)
                           .arg(c.Size)
                           .arg(c.Index)
                           .arg(c.TabQuery_As, c.TabellaQuery)
                           .arg(c.IdProgetto == id);
        }
        return out;
    }

    // The database's own properties recorded for a project, a line each.
    QStringList properties(int id) {
        QStringList out;
        // Table and field properties, relations and the unread entries recorded for the project,
        // each rendered as one line.
        const repo::ProjectMeta meta = repo::readMetadata(repo, id);
        for (const repo::TableMeta& t : meta.tables) {
            out << QStringList{t.table, t.description, t.validationRule, t.validationText}.join(u'|');
            for (const repo::FieldMeta& f : t.fields)
                out << u"  "_qs + QStringList{f.field, f.caption, f.description, QString::number(f.required),
                                              QString::number(f.allowZeroLength), f.defaultValue, f.validationRule,
                                              f.validationText, f.format, f.inputMask, QString::number(f.decimalPlaces),
                                              QString::number(f.displayControl), f.rowSourceType, f.rowSource,
                                              QString::number(f.boundColumn), QString::number(f.columnCount),
                                              f.columnWidths, QString::number(f.limitToList)}
                                      .join(u'|');
        }
        for (const repo::Relation& r : meta.relations)
            out << QStringLiteral("relazione %1 %2 %3(%4) -> %5(%6)")
                       .arg(r.name)
                       .arg(r.attributes)
                       .arg(r.table, r.fields.join(u','), r.referencedTable, r.referencedFields.join(u','));
        for (const QString& u : meta.unread)
            out << u"non letto "_qs + u;
        return out;
    }

    // The three routes on one catalogue, each on a project of its own; the rows of each.
    struct Routes {
        QStringList import, process, withQueries;
        QStringList importProperties, processProperties, withQueriesProperties;
    };
    // The reader lambda holds a copy of cat, so every route sees the same catalogue without
    // reading the file again.
    Routes routes(const QString& file, const access::Catalogue& cat) {
        const schema::LettoreCatalogo reader = [cat](const QString&) { return cat; };
        Routes r;
        const int imported = project(u"import"_qs, file);
        schema::ElaboraHooks hooks;
        hooks.lettore = reader;
        // A single Yes is queued for importa.
        ui.answers = {true};
        EXPECT_TRUE(schema::ElaboraLog(*app, repo, ui, hooks).importa(file)) << ui.texts().join(u'\n').toStdString();
        r.import = rows(imported);
        r.importProperties = properties(imported);
        // The processing then rebuilds the imported project from the archive the import left, so
        // r.process is compared with r.import on the same project.
        ui.answers = {true};
        schema::ElaboraLog process(*app, repo, ui);
        EXPECT_TRUE(process.MnuElabora_Click()) << ui.texts().join(u'\n').toStdString();
        // scartate lists archive lines that the processing discarded; none may be discarded.
        EXPECT_EQ(process.scartate(), QStringList());
        r.process = rows(imported);
        r.processProperties = properties(imported);
        // The third route writes into a project of its own through StructureLog with the same
        // reader.
        const int withQueries = project(u"archive"_qs, file);
        EXPECT_TRUE(schema::StructureLog(*app, repo, ui, reader).ScriviTabelleCampiQuery(file, false));
        r.withQueries = rows(withQueries);
        r.withQueriesProperties = properties(withQueries);
        // No route may have raised a critical message.
        EXPECT_EQ(ui.texts(core::Icon::Critical), QStringList());
        return r;
    }

    // Lists the differing lines as "index: <a> <b>", using QStringList::value so that the shorter
    // list gives empty strings past its end; for example, a of size 3 and b of size 2 yields "2:
    // <x> <>". Only the first 12 are kept.
    static QStringList lines(const QStringList& a, const QStringList& b) {
        QStringList out;
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                out << QStringLiteral("%1: <%2> <%3>").arg(i).arg(a.value(i), b.value(i));
        return out.mid(0, 12);
    }
};

} // namespace

TEST_F(RoutesTest, ImportProcessAndArchiveWithQueriesWriteTheSameRowsOnEveryFixture) {
    SKIP_WITHOUT_FIXTURES();
    QStringList files;
    // Files from the fixtures folder and its real subfolder, each sorted by name.
    const QDir shared(QStringLiteral(ZOLVENT_FIXTURES_DIR));
    for (const QString& f : shared.entryList({u"*.mdb"_qs, u"*.accdb"_qs}, QDir::Files, QDir::Name))
        files << shared.filePath(f);
    const QDir real(shared.filePath(u"real"_qs));
    for (const QString& f : real.entryList({u"*.mdb"_qs, u"*.accdb"_qs}, QDir::Files, QDir::Name))
        files << real.filePath(f);
    // At least seven databases are expected.
    ASSERT_GE(files.size(), 7);
    int compared = 0;
    QStringList refused;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        access::Catalogue cat;
        try {
            cat = access::readCatalogue(file);
        } catch (const std::exception& e) {
            // The reader's own business: these files are not the routes' to judge.
            refused << QFileInfo(file).fileName() + u": "_qs + QString::fromUtf8(e.what());
            continue;
        }
        // A fresh RecordingUi for each file, so that answers and messages from one file do not
        // carry over to the next.
        ui = core::RecordingUi();
        const Routes r = routes(file, cat);
        EXPECT_EQ(r.import, r.process) << lines(r.import, r.process).join(u'\n').toStdString();
        EXPECT_EQ(r.import, r.withQueries) << lines(r.import, r.withQueries).join(u'\n').toStdString();
        // The properties too, through the archive's section.
        EXPECT_EQ(r.importProperties, r.processProperties)
            << lines(r.importProperties, r.processProperties).join(u'\n').toStdString();
        EXPECT_EQ(r.importProperties, r.withQueriesProperties)
            << lines(r.importProperties, r.withQueriesProperties).join(u'\n').toStdString();
        ++compared;
    }
    // Files the reader refused are printed, not failed.
    if (!refused.isEmpty())
        std::cout << "[ SKIPPED ] " << refused.size() << " files the reader refuses:\n  "
                  << refused.join(u"\n  "_qs).toStdString() << std::endl;
    // At least seven files must have reached the comparison.
    EXPECT_GE(compared, 7);
}

TEST_F(RoutesTest, NorthwindQueriesHaveTheirColumnsWithTypes) {
    SKIP_WITHOUT_FIXTURES();
    const QString file = fixture("northwind.mdb");
    const access::Catalogue cat = access::readCatalogue(file);
    const Routes r = routes(file, cat);
    ASSERT_EQ(r.import, r.process);
    // The first project is the imported one, which routes creates first.
    const int id = repo.progetti().front().ID;
    int queries = 0;
    for (const repo::Tabella& t : repo.tabelle(id)) {
        if (!t.Query)
            continue;
        ++queries;
        const std::vector<repo::Campo> cols = repo.campi(t.ID);
        EXPECT_FALSE(cols.empty()) << t.NomeTabella.toStdString();
        for (const repo::Campo& c : cols) {
            EXPECT_FALSE(c.Tipo.isEmpty()) << t.NomeTabella.toStdString() << "." << c.Campo.toStdString();
            // A star never stays a column; it must be expanded into fields.
            EXPECT_NE(c.Campo, u"*"_qs) << t.NomeTabella.toStdString();
        }
        if (t.NomeTabella == u"Alphabetical List of Products") {
            // Products.* and CategoryName: the ten fields of Products, then the category.
            ASSERT_EQ(cols.size(), 11u);
            EXPECT_EQ(cols[0].Campo, u"productid"_qs);
            EXPECT_EQ(cols[0].Tipo, u"Long"_qs);
            EXPECT_EQ(cols[0].TabellaQuery, u"Products"_qs);
            EXPECT_EQ(cols[10].Campo, u"categoryname"_qs);
            EXPECT_EQ(cols[10].Tipo, u"Testo"_qs);
            EXPECT_EQ(cols[10].Size, 15);
        }
        if (t.NomeTabella == u"Order Details Extended") {
            // A computed column under its alias, typed by its expression.
            bool found = false;
            for (const repo::Campo& c : cols)
                if (c.TabQuery_As == u"extendedprice") {
                    found = true;
                    EXPECT_EQ(c.Tipo, u"Currency"_qs);
                    EXPECT_EQ(c.Campo, u"unitprice"_qs);
                    EXPECT_TRUE(c.TabellaQuery.isEmpty());
                }
            EXPECT_TRUE(found);
        }
    }
    // Northwind has 22 saved queries.
    EXPECT_EQ(queries, 22);
}

TEST_F(RoutesTest, AnArchiveReadsBackAsTheCatalogueItWasWrittenFrom) {
    access::Catalogue cat;
    cat.tables.push_back(table(u"Clienti"_qs, {field(u"Id"_qs, access::dbLong, 4), field(u"Nome"_qs, access::dbText, 50),
                                               field(u"Importo"_qs, access::dbDecimal, 17), field(u"G"_qs, access::dbGUID, 16)},
                               {u"Id"_qs}));
    // The "|" and "+" in the names clash with the archive's separators, so names, keys and types
    // must still come back whole.
    cat.tables.push_back(table(u"Righe|bis"_qs, {field(u"A+B"_qs, access::dbText, 10), field(u"C|D"_qs, access::dbMemo, 0)},
                               {u"A+B"_qs, u"C|D"_qs}));
    // A star column, plus a literal that contains the words FROM B, which must not be taken for
    // the FROM clause.
    cat.queries.push_back(query(u"Tutti"_qs, u"SELECT Clienti.*, 'A FROM B' AS Nota\r\nFROM Clienti;\r\n"_qs));
    cat.queries.push_back(query(u"Azzera"_qs, u"UPDATE Clienti SET Nome = '';\r\n"_qs, access::dbQUpdate));
    const QString path = home.filePath(u"archivio.txt"_qs);
    schema::archivioStruttura(cat, false).save(path);
    // Reads the archive back into a catalogue and lists any discarded lines in scartate.
    const schema::ArchivioLetto letto = schema::leggiArchivio(core::readTextLines(path));
    EXPECT_TRUE(letto.scartate.isEmpty());
    const access::Catalogue& back = letto.catalogo;
    ASSERT_EQ(back.tables.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t) {
        EXPECT_EQ(back.tables[t].name, cat.tables[t].name);
        EXPECT_EQ(back.tables[t].primaryKey(), cat.tables[t].primaryKey());
        ASSERT_EQ(back.tables[t].fields.size(), cat.tables[t].fields.size());
        for (std::size_t f = 0; f < cat.tables[t].fields.size(); ++f) {
            EXPECT_EQ(back.tables[t].fields[f].name, cat.tables[t].fields[f].name);
            EXPECT_EQ(back.tables[t].fields[f].type, cat.tables[t].fields[f].type);
            EXPECT_EQ(back.tables[t].fields[f].size, cat.tables[t].fields[f].size);
        }
    }
    ASSERT_EQ(back.queries.size(), 2u);
    EXPECT_EQ(back.queries[0].sql, cat.queries[0].sql);
    EXPECT_EQ(back.queries[1].type, access::dbQUpdate);
    // The star expanded into the table's fields, the literal a text column.
    QStringList cols;
    for (const access::QueryColumn& c : back.queries[0].columns)
        cols << QStringLiteral("%1:%2:%3").arg(c.name).arg(c.type).arg(c.sourceTable);
    // Column types are compared as integers, and the literal Nota has an empty source table.
    EXPECT_EQ(cols, (QStringList{u"Id:4:Clienti"_qs, u"Nome:10:Clienti"_qs, u"Importo:20:Clienti"_qs, u"G:15:Clienti"_qs,
                                 u"Nota:10:"_qs}));
    // An update query has no columns.
    EXPECT_TRUE(back.queries[1].columns.empty());
}

TEST_F(RoutesTest, AnArchiveFieldOfAnUnknownTypeWordIsRefusedByName) {
    access::Catalogue cat;
    cat.tables.push_back(table(u"Clienti"_qs, {field(u"Id"_qs, access::dbLong, 4), field(u"Nome"_qs, access::dbText, 50),
                                               field(u"Strano"_qs, 99, 4)},
                               {u"Id"_qs}));
    const QString path = home.filePath(u"archivio.txt"_qs);
    schema::archivioStruttura(cat, false).save(path);
    QStringList lines = core::readTextLines(path);
    // "Tipo 99" is a type of its own, kept by number (the writer refuses it by name)
    const schema::ArchivioLetto letto = schema::leggiArchivio(lines);
    ASSERT_EQ(letto.catalogo.tables.size(), 1u);
    EXPECT_EQ(letto.catalogo.tables[0].fields.at(2).type, 99);
    // a word that names no type is no Text: the archive is refused, naming the field
    bool changed = false;
    // Changes the type word on the Strano line only; changed ensures that line was found.
    for (QString& l : lines)
        if (l.contains(u"|Tipo 99|"_qs)) {
            l.replace(u"|Tipo 99|"_qs, u"|Testolungo|"_qs);
            changed = true;
        }
    ASSERT_TRUE(changed) << lines.join(u'\n').toStdString();
    // Reading must throw ArchivioNonValido, whose message names the field, the table and the
    // unknown word.
    try {
        schema::leggiArchivio(lines);
        ADD_FAILURE() << "an unknown type word was read";
    } catch (const schema::ArchivioNonValido& e) {
        EXPECT_TRUE(e.message().contains(u"campo \"Strano\" della tabella Clienti: tipo \"Testolungo\" sconosciuto"_qs))
            << e.message().toStdString();
    }
}

TEST_F(RoutesTest, TheArchiveRulesAreOptionsOfTheOneWriter) {
    access::Catalogue cat;
    cat.tables.push_back(table(u"CONFIGCAMPI"_qs, {field(u"Campo"_qs, access::dbText, 50)}));
    cat.tables.push_back(table(u"Clienti"_qs, {field(u"Id"_qs, access::dbLong, 4), field(u"Citta"_qs, access::dbText, 30)}));
    cat.queries.push_back(query(u"Luoghi"_qs, u"SELECT Clienti.Citta AS Luogo\r\nFROM Clienti;\r\n"_qs, access::dbQSelect,
                                {{u"Luogo"_qs, access::dbText, 30, u"Clienti"_qs}}));
    const int id = project(u"P"_qs);
    // Writes cat with the given rules into the same project and returns its rows; the second
    // call's expected rows show that the first call's rows were replaced, not added to.
    const auto written = [&](const schema::RegoleCatalogo& regole) {
        schema::scriviCatalogo(repo, id, cat, regole);
        return rows(id);
    };
    // Default rules: no CONFIGCAMPI row, the query text on one line with a leading blank, and the
    // column and alias lower-cased.
    EXPECT_EQ(written(schema::kRegoleCatalogo),
              (QStringList{u"Clienti query=0 [] sel=0"_qs, u"  Id|Long|4|0|||1"_qs,
                           u"  Citta|Testo|30|0|||1"_qs, u"Luoghi query=1 [ SELECT Clienti.Citta AS Luogo FROM Clienti;] sel=0"_qs,
                           u"  citta|Testo|30|0|luogo|Clienti|1"_qs}));
    // With all three rules off, CONFIGCAMPI is kept, the CRLF stays in the text, and Citta and
    // Luogo keep their case.
    EXPECT_EQ(written({.colonneMinuscole = false, .testoSuUnaRiga = false, .senzaConfigCampi = false}),
              (QStringList{u"CONFIGCAMPI query=0 [] sel=0"_qs, u"  Campo|Testo|50|0|||1"_qs, u"Clienti query=0 [] sel=0"_qs,
                           u"  Id|Long|4|0|||1"_qs, u"  Citta|Testo|30|0|||1"_qs,
                           u"Luoghi query=1 [SELECT Clienti.Citta AS Luogo\r\nFROM Clienti;] sel=0"_qs,
                           u"  Citta|Testo|30|0|Luogo|Clienti|1"_qs}));
}
