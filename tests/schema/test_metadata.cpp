// The database's own properties of tables and fields, its relationships and the parts the
// reading left out: written with the catalogue's rows, carried by the structure archive.

#include "support.h"

#include "schema/archive_reading.h"
#include "schema/catalogue_rows.h"
#include "schema/processing.h"
#include "schema/structure_log.h"

using namespace zolvent;
using namespace zolvent::test;

namespace {

// A catalogue with properties on a user table, a table the rows leave out and a system table.
access::Catalogue catalogueWithProperties() {
    // The spaces around " Clienti ", "Paese " and "IdCliente " test name trimming: the rows and
    // the archive must give them back as "Clienti", "Paese" and "IdCliente".
    access::Catalogue cat;
    access::Table clienti =
        table(u" Clienti "_qs,
              {field(u"IdCliente"_qs, access::dbLong, 4), field(u"Paese "_qs, access::dbText, 30)},
              {u"IdCliente"_qs});
    clienti.description = u"Anagrafica"_qs;
    clienti.validationRule = u"[Paese]<>'x'"_qs;
    clienti.validationText = u"Paese non valido"_qs;
    access::Field& paese = clienti.fields[1];
    paese.caption = u"Paese / regione"_qs;
    paese.description = u"Dove ha sede"_qs;
    paese.required = true;
    paese.defaultValue = u"\"Italia\""_qs;
    paese.format = u">"_qs;
    paese.decimalPlaces = 2;
    // The values the first test reads back are a combo box display, row source type "Value List",
    // row source "IT;FR", bound column 1, column count 1, no column widths, and limitToList true.
    paese.lookup = {access::kDisplayComboBox, u"Value List"_qs, u"IT;FR"_qs, 1, 1, {}, true};
    cat.tables.push_back(clienti);
    access::Table ordini = table(u"Ordini"_qs, {field(u"Numero"_qs, access::dbLong, 4),
                                                field(u"IdCliente"_qs, access::dbLong, 4)});
    ordini.fields[0].caption = u"N."_qs;
    cat.tables.push_back(ordini);
    // CONFIGCAMPI gets rows of its own. Its caption "mai" must never appear among the written
    // properties.
    access::Table config = table(u"CONFIGCAMPI"_qs, {field(u"Campo"_qs, access::dbText, 50)});
    config.fields[0].caption = u"mai"_qs;
    cat.tables.push_back(config);
    access::Table sistema = table(u"MSysObjects"_qs, {field(u"Id"_qs, access::dbLong, 4)});
    // With this attribute, the table gets no rows and is left out of the archive, which lists 3
    // tables.
    sistema.attributes = access::dbSystemObject;
    cat.tables.push_back(sistema);
    cat.relationships.push_back({u"ClientiOrdini"_qs,
                                 access::dbRelationDeleteCascade,
                                 u"Ordini"_qs,
                                 {u"IdCliente "_qs},
                                 u" Clienti"_qs,
                                 {u"IdCliente"_qs}});
    // This relationship points at the system table, so the rows drop it while the archive keeps
    // it.
    cat.relationships.push_back(
        {u"Sistema"_qs, 0, u"Ordini"_qs, {u"Numero"_qs}, u"MSysObjects"_qs, {u"Id"_qs}});
    cat.unread << u"campo Foto della tabella Clienti: tipo 18 non supportato"_qs;
    return cat;
}

class MetadataTest : public ProgramTest {};

} // namespace

TEST_F(MetadataTest, TheCatalogueWritesThePropertiesOfTheTablesThatGetRows) {
    const int id = project(u"P"_qs);
    // Writes the catalogue's rows and properties for the project. readMetadata then reads them
    // back from the repository.
    schema::scriviCatalogo(repo, id, catalogueWithProperties());
    const repo::ProjectMeta meta = repo::readMetadata(repo, id);

    // The tables of the rows, named as their rows are; CONFIGCAMPI and system tables have none.
    QStringList tables;
    for (const repo::TableMeta& t : meta.tables)
        tables << t.table;
    // Only Clienti and Ordini get rows, in catalogue order and with trimmed names.
    EXPECT_EQ(tables, (QStringList{u"Clienti"_qs, u"Ordini"_qs}));
    // The lowercase "clienti" still finds the table, so table() lookup ignores case.
    const repo::TableMeta* clienti = meta.table(u"clienti"_qs);
    ASSERT_NE(clienti, nullptr);
    EXPECT_EQ(clienti->description, u"Anagrafica"_qs);
    EXPECT_EQ(clienti->validationRule, u"[Paese]<>'x'"_qs);
    EXPECT_EQ(clienti->validationText, u"Paese non valido"_qs);
    ASSERT_EQ(clienti->fields.size(), 2u);
    EXPECT_EQ(clienti->fields[0].field, u"IdCliente"_qs);
    // A field whose decimal places were never set reads back as kDecimalPlacesAuto.
    EXPECT_EQ(clienti->fields[0].decimalPlaces, access::kDecimalPlacesAuto);
    const repo::FieldMeta* paese = clienti->field(u"Paese"_qs);
    ASSERT_NE(paese, nullptr);
    EXPECT_EQ(paese->caption, u"Paese / regione"_qs);
    EXPECT_EQ(paese->description, u"Dove ha sede"_qs);
    EXPECT_TRUE(paese->required);
    // allowZeroLength was never set and stays false.
    EXPECT_FALSE(paese->allowZeroLength);
    EXPECT_EQ(paese->defaultValue, u"\"Italia\""_qs);
    EXPECT_EQ(paese->format, u">"_qs);
    EXPECT_EQ(paese->decimalPlaces, 2);
    EXPECT_TRUE(paese->isList());
    EXPECT_EQ(paese->rowSourceType, u"Value List"_qs);
    EXPECT_EQ(paese->rowSource, u"IT;FR"_qs);
    EXPECT_EQ(paese->boundColumn, 1);
    EXPECT_EQ(paese->columnCount, 1);
    EXPECT_TRUE(paese->limitToList);
    EXPECT_EQ(meta.table(u"Ordini"_qs)->fields.at(0).caption, u"N."_qs);

    // Only the relationship between two tables with rows, with the names of the rows.
    ASSERT_EQ(meta.relations.size(), 1u);
    EXPECT_EQ(meta.relations[0].name, u"ClientiOrdini"_qs);
    EXPECT_EQ(meta.relations[0].attributes, access::dbRelationDeleteCascade);
    EXPECT_EQ(meta.relations[0].table, u"Ordini"_qs);
    EXPECT_EQ(meta.relations[0].fields, QStringList{u"IdCliente"_qs});
    EXPECT_EQ(meta.relations[0].referencedTable, u"Clienti"_qs);
    EXPECT_EQ(meta.relations[0].referencedFields, QStringList{u"IdCliente"_qs});
    EXPECT_EQ(meta.unread,
              QStringList{u"campo Foto della tabella Clienti: tipo 18 non supportato"_qs});

    // A catalogue written again replaces them; one that fails to be written leaves them.
    access::Catalogue plain;
    plain.tables.push_back(table(u"Nuova"_qs, {field(u"A"_qs, access::dbText, 5)}));
    // A second write replaces everything from the first: tables, relations and unread entries.
    schema::scriviCatalogo(repo, id, plain);
    const repo::ProjectMeta replaced = repo::readMetadata(repo, id);
    ASSERT_EQ(replaced.tables.size(), 1u);
    EXPECT_EQ(replaced.tables[0].table, u"Nuova"_qs);
    EXPECT_TRUE(replaced.relations.empty());
    EXPECT_TRUE(replaced.unread.isEmpty());
    // The hook is called at each phase. Throwing at the Campi phase propagates core::Error, and
    // the check after it shows that the previous write ("Nuova") is still there: a failed write
    // changes nothing.
    EXPECT_THROW(schema::scriviCatalogo(repo, id, catalogueWithProperties(),
                                        schema::kRegoleCatalogo,
                                        [](schema::FaseCatalogo fase) {
                                            if (fase == schema::FaseCatalogo::Campi)
                                                throw core::Error(u"interrotto"_qs);
                                        }),
                 core::Error);
    EXPECT_EQ(repo::readMetadata(repo, id).tables.at(0).table, u"Nuova"_qs);
}

namespace {

// Texts that the lines of the archive could take for something else.
const QString kAwkward[] = {u"a|b"_qs,      u"uno;due"_qs, u"100%"_qs,      u"riga\r\nriga"_qs,
                            u"\tTab"_qs,    u"%7C"_qs,     u"Città € è"_qs, u"Ωmega 漢字"_qs,
                            u"**fine**"_qs, u" spazi "_qs, u"?"_qs,         u"%u00"_qs};

// Returns the lines up to and including the first "**fine**". Without one, indexOf gives -1 + 1 =
// 0 and the result is empty.
QStringList structurePart(const QStringList& lines) {
    return lines.mid(0, lines.indexOf(u"**fine**"_qs) + 1);
}

// A round trip through a real file: write the archive with properties, read its lines, and parse
// them. The temporary folder is removed only after the lines are read.
access::Catalogue archived(const access::Catalogue& cat, QStringList* scartate = nullptr) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"archivio.txt"_qs);
    schema::archivioStruttura(cat, true).save(path);
    schema::ArchivioLetto letto = schema::leggiArchivio(core::readTextLines(path));
    if (scartate)
        *scartate = letto.scartate;
    return letto.catalogo;
}

} // namespace

TEST(ArchivioProprieta, AwkwardTextsComeBackAsTheyWere) {
    for (const QString& text : kAwkward)
        EXPECT_EQ(schema::decodificaArchivio(schema::codificaArchivio(text)), text);
    // Each awkward text is planted in a caption, a validation rule, a row source, a table
    // description, a relation name and the unread list, all at once.
    for (const QString& text : kAwkward) {
        SCOPED_TRACE(text.toStdString());
        access::Catalogue cat = catalogueWithProperties();
        access::Field& paese = cat.tables[0].fields[1];
        paese.caption = text;
        paese.validationRule = text + text;
        paese.lookup.rowSource = text;
        cat.tables[1].description = text;
        cat.relationships[0].name = text;
        cat.unread = {text, text + u"2"_qs};
        QStringList scartate;
        const access::Catalogue back = archived(cat, &scartate);
        EXPECT_EQ(scartate, QStringList());
        ASSERT_EQ(back.tables.size(), 3u); // CONFIGCAMPI is listed, system tables are not
        const access::Field& f = back.tables[0].fields.at(1);
        EXPECT_EQ(f.caption, text);
        EXPECT_EQ(f.validationRule, text + text);
        EXPECT_EQ(f.lookup.rowSource, text);
        EXPECT_EQ(back.tables[1].description, text);
        // Both relationships come back, including the one to the system table, unlike in the rows.
        ASSERT_EQ(back.relationships.size(), 2u);
        EXPECT_EQ(back.relationships[0].name, text);
        EXPECT_EQ(back.unread, cat.unread);
    }
}

TEST(ArchivioProprieta, EveryPropertyComesBackAndTheStructurePartIsThatOfBefore) {
    const access::Catalogue cat = catalogueWithProperties();
    const access::Catalogue back = archived(cat);
    ASSERT_EQ(back.tables.size(), 3u);
    for (std::size_t t = 0; t < back.tables.size(); ++t) {
        const access::Table& a = cat.tables[t];
        const access::Table& b = back.tables[t];
        EXPECT_EQ(b.description, a.description);
        EXPECT_EQ(b.validationRule, a.validationRule);
        EXPECT_EQ(b.validationText, a.validationText);
        ASSERT_EQ(b.fields.size(), a.fields.size());
        for (std::size_t i = 0; i < a.fields.size(); ++i) {
            const access::Field& x = a.fields[i];
            const access::Field& y = b.fields[i];
            EXPECT_EQ(y.caption, x.caption);
            EXPECT_EQ(y.description, x.description);
            EXPECT_EQ(y.required, x.required);
            EXPECT_EQ(y.allowZeroLength, x.allowZeroLength);
            EXPECT_EQ(y.defaultValue, x.defaultValue);
            EXPECT_EQ(y.validationRule, x.validationRule);
            EXPECT_EQ(y.validationText, x.validationText);
            EXPECT_EQ(y.format, x.format);
            EXPECT_EQ(y.inputMask, x.inputMask);
            EXPECT_EQ(y.decimalPlaces, x.decimalPlaces);
            EXPECT_EQ(y.lookup.displayControl, x.lookup.displayControl);
            EXPECT_EQ(y.lookup.rowSourceType, x.lookup.rowSourceType);
            EXPECT_EQ(y.lookup.rowSource, x.lookup.rowSource);
            EXPECT_EQ(y.lookup.boundColumn, x.lookup.boundColumn);
            EXPECT_EQ(y.lookup.columnCount, x.lookup.columnCount);
            EXPECT_EQ(y.lookup.columnWidths, x.lookup.columnWidths);
            EXPECT_EQ(y.lookup.limitToList, x.lookup.limitToList);
        }
    }
    ASSERT_EQ(back.relationships.size(), 2u);
    EXPECT_EQ(back.relationships[0].attributes, access::dbRelationDeleteCascade);
    EXPECT_EQ(back.relationships[0].table, u"Ordini"_qs);
    EXPECT_EQ(back.relationships[0].fields, QStringList{u"IdCliente"_qs});
    EXPECT_EQ(back.relationships[0].referencedTable, u"Clienti"_qs);
    EXPECT_EQ(back.unread, cat.unread);

    // Up to its "**fine**", the archive is the one written without the properties: a reader
    // that stops there reads what it always read. Without properties there is no section.
    access::Catalogue bare = cat;
    for (access::Table& t : bare.tables) {
        t.description.clear();
        t.validationRule.clear();
        t.validationText.clear();
        for (access::Field& f : t.fields)
            f = field(f.name, f.type, f.size);
    }
    bare.relationships.clear();
    bare.unread.clear();
    QTemporaryDir dir;
    const auto lines = [&dir](const access::Catalogue& c, const QString& name) {
        const QString path = dir.filePath(name);
        schema::archivioStruttura(c, true).save(path);
        return core::readTextLines(path);
    };
    const QStringList with = lines(cat, u"con.txt"_qs);
    const QStringList without = lines(bare, u"senza.txt"_qs);
    // Without properties, the archive has a single "**fine**", on its last line.
    EXPECT_EQ(without.last(), u"**fine**"_qs);
    EXPECT_EQ(without.count(u"**fine**"_qs), 1);
    // With properties, the archive begins with exactly those lines, then the section header at
    // index without.size(), and ends with a second "**fine**".
    EXPECT_EQ(structurePart(with), without);
    EXPECT_EQ(with.value(without.size()), schema::kSezioneProprieta);
    EXPECT_EQ(with.last(), u"**fine**"_qs);
}

// head is a complete archive without properties. The same archive with a section appended tests
// how unknown or invalid lines are handled.
TEST(ArchivioProprieta, ACutSectionIsRefusedAndStrayLinesAreNamed) {
    const QStringList head = {u"** Tabelle :"_qs,
                              u"'tabella *Clienti"_qs,
                              u""_qs,
                              u"** CAMPI"_qs,
                              u"Clienti|Nome|Testo|50"_qs,
                              u""_qs,
                              u"** Campi PrimaryKey"_qs,
                              u""_qs,
                              u"**fine**"_qs};
    // An archive of before: nothing of the properties.
    const schema::ArchivioLetto old = schema::leggiArchivio(head);
    EXPECT_TRUE(old.scartate.isEmpty());
    EXPECT_TRUE(old.catalogo.tables.at(0).fields.at(0).caption.isEmpty());
    EXPECT_TRUE(old.catalogo.relationships.empty());

    const QStringList section = {schema::kSezioneProprieta,
                                 u"CAMPO|Clienti|Nome|Caption|Il nome"_qs,
                                 u"CAMPO|Clienti|Nessuno|Caption|x"_qs,
                                 u"TABELLA|Altra|Description|x"_qs,
                                 u"CAMPO|Clienti|Nome|Colore|rosso"_qs,
                                 u"CAMPO|Clienti|Nome|Required|forse"_qs,
                                 u"RELAZIONE|R|x|A|a|B|b"_qs,
                                 u"ALTRO|x"_qs};
    // A section without its closing "**fine**" is refused as a whole.
    EXPECT_THROW(schema::leggiArchivio(head + section), schema::ArchivioNonValido);
    const schema::ArchivioLetto letto =
        schema::leggiArchivio(head + section + QStringList{u"**fine**"_qs});
    // Only the first section line applies. The other six lines are discarded, and the invalid
    // "forse" leaves required false.
    EXPECT_EQ(letto.catalogo.tables.at(0).fields.at(0).caption, u"Il nome"_qs);
    EXPECT_FALSE(letto.catalogo.tables.at(0).fields.at(0).required);
    EXPECT_EQ(letto.scartate.size(), 6) << letto.scartate.join(u'\n').toStdString();
    for (const QString& s : letto.scartate)
        EXPECT_TRUE(section.contains(s.section(u'"', 1, -2))) << s.toStdString();
}

// The import runs through a reader hook that returns the in-memory catalogue. ui.answers queues
// one true answer for the recording Ui.
TEST_F(MetadataTest, ProcessingTheArchiveGivesThePropertiesTheImportGives) {
    const access::Catalogue cat = catalogueWithProperties();
    const schema::LettoreCatalogo reader = [cat](const QString&) { return cat; };
    const QString file = home.filePath(u"sorgente.mdb"_qs);
    const int id = project(u"P"_qs, file);
    schema::ElaboraHooks hooks;
    hooks.lettore = reader;
    ui.answers = {true};
    ASSERT_TRUE(schema::ElaboraLog(*app, repo, ui, hooks).importa(file))
        << ui.texts().join(u'\n').toStdString();
    const repo::ProjectMeta imported = repo::readMetadata(repo, id);
    ui.answers = {true};
    // A new ElaboraLog without hooks processes the project. Its metadata must match the import's:
    // the same number of tables, Paese's caption and row source, one relation and the same unread
    // list.
    schema::ElaboraLog process(*app, repo, ui);
    ASSERT_TRUE(process.MnuElabora_Click()) << ui.texts().join(u'\n').toStdString();
    EXPECT_EQ(process.scartate(), QStringList());
    const repo::ProjectMeta processed = repo::readMetadata(repo, id);
    ASSERT_EQ(processed.tables.size(), imported.tables.size());
    EXPECT_EQ(processed.table(u"Clienti"_qs)->field(u"Paese"_qs)->caption, u"Paese / regione"_qs);
    EXPECT_EQ(processed.table(u"Clienti"_qs)->field(u"Paese"_qs)->rowSource, u"IT;FR"_qs);
    EXPECT_EQ(processed.relations.size(), 1u);
    EXPECT_EQ(processed.unread, imported.unread);
}
