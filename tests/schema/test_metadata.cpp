// The database's own properties of tables and fields, its relationships and the parts the
// reading left out: written with the catalogue's rows, carried by the structure archive.

#include "support.h"

#include "schema/catalogue_rows.h"

using namespace zolvent;
using namespace zolvent::test;

namespace {

// A catalogue with properties on a user table, a table the rows leave out and a system table.
access::Catalogue catalogueWithProperties() {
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
    paese.lookup = {access::kDisplayComboBox, u"Value List"_qs, u"IT;FR"_qs, 1, 1, {}, true};
    cat.tables.push_back(clienti);
    access::Table ordini = table(u"Ordini"_qs, {field(u"Numero"_qs, access::dbLong, 4),
                                                field(u"IdCliente"_qs, access::dbLong, 4)});
    ordini.fields[0].caption = u"N."_qs;
    cat.tables.push_back(ordini);
    access::Table config = table(u"CONFIGCAMPI"_qs, {field(u"Campo"_qs, access::dbText, 50)});
    config.fields[0].caption = u"mai"_qs;
    cat.tables.push_back(config);
    access::Table sistema = table(u"MSysObjects"_qs, {field(u"Id"_qs, access::dbLong, 4)});
    sistema.attributes = access::dbSystemObject;
    cat.tables.push_back(sistema);
    cat.relationships.push_back({u"ClientiOrdini"_qs,
                                 access::dbRelationDeleteCascade,
                                 u"Ordini"_qs,
                                 {u"IdCliente "_qs},
                                 u" Clienti"_qs,
                                 {u"IdCliente"_qs}});
    cat.relationships.push_back(
        {u"Sistema"_qs, 0, u"Ordini"_qs, {u"Numero"_qs}, u"MSysObjects"_qs, {u"Id"_qs}});
    cat.unread << u"campo Foto della tabella Clienti: tipo 18 non supportato"_qs;
    return cat;
}

class MetadataTest : public ProgramTest {};

} // namespace

TEST_F(MetadataTest, TheCatalogueWritesThePropertiesOfTheTablesThatGetRows) {
    const int id = project(u"P"_qs);
    schema::scriviCatalogo(repo, id, catalogueWithProperties());
    const repo::ProjectMeta meta = repo::readMetadata(repo, id);

    // The tables of the rows, named as their rows are; CONFIGCAMPI and system tables have none.
    QStringList tables;
    for (const repo::TableMeta& t : meta.tables)
        tables << t.table;
    EXPECT_EQ(tables, (QStringList{u"Clienti"_qs, u"Ordini"_qs}));
    const repo::TableMeta* clienti = meta.table(u"clienti"_qs);
    ASSERT_NE(clienti, nullptr);
    EXPECT_EQ(clienti->description, u"Anagrafica"_qs);
    EXPECT_EQ(clienti->validationRule, u"[Paese]<>'x'"_qs);
    EXPECT_EQ(clienti->validationText, u"Paese non valido"_qs);
    ASSERT_EQ(clienti->fields.size(), 2u);
    EXPECT_EQ(clienti->fields[0].field, u"IdCliente"_qs);
    EXPECT_EQ(clienti->fields[0].decimalPlaces, access::kDecimalPlacesAuto);
    const repo::FieldMeta* paese = clienti->field(u"Paese"_qs);
    ASSERT_NE(paese, nullptr);
    EXPECT_EQ(paese->caption, u"Paese / regione"_qs);
    EXPECT_EQ(paese->description, u"Dove ha sede"_qs);
    EXPECT_TRUE(paese->required);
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
    schema::scriviCatalogo(repo, id, plain);
    const repo::ProjectMeta replaced = repo::readMetadata(repo, id);
    ASSERT_EQ(replaced.tables.size(), 1u);
    EXPECT_EQ(replaced.tables[0].table, u"Nuova"_qs);
    EXPECT_TRUE(replaced.relations.empty());
    EXPECT_TRUE(replaced.unread.isEmpty());
    EXPECT_THROW(schema::scriviCatalogo(repo, id, catalogueWithProperties(),
                                        schema::kRegoleCatalogo,
                                        [](schema::FaseCatalogo fase) {
                                            if (fase == schema::FaseCatalogo::Campi)
                                                throw core::Error(u"interrotto"_qs);
                                        }),
                 core::Error);
    EXPECT_EQ(repo::readMetadata(repo, id).tables.at(0).table, u"Nuova"_qs);
}
