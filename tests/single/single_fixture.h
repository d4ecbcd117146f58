#pragma once

// The generator tests' program folder and project (site_fixture.h), made the project of a
// sales database whose source is written by our own Jet 4 writer: what the single-page
// writers, the analysis and the report work on.

#include "../site/site_fixture.h"

#include "access/catalogue.h"
#include "access/writer.h"
#include "generator/single/snapshot.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace zolvent::single::testing {

inline access::Field field(const QString& name, int type, int size = 0) {
    return {name, type, size};
}

inline access::Index primaryKey(const QStringList& fields) {
    return {QStringLiteral("PrimaryKey"), true, true, fields};
}

inline access::Table table(const QString& name, std::uint32_t attributes,
                           std::vector<access::Field> fields, std::vector<access::Index> indexes) {
    access::Table t;
    t.name = name;
    t.attributes = attributes;
    t.fields = std::move(fields);
    t.indexes = std::move(indexes);
    return t;
}

inline access::Query selectQuery(const QString& name, const QString& sql) {
    return {name, access::dbQSelect, sql, {}};
}

// The sales database of the tests: customers, invoices, a table of thirteen fields, a table
// without a key, names the catalogue must leave out, and saved queries of several kinds.
inline access::Catalogue salesCatalogue() {
    using namespace access;
    Catalogue c;
    c.tables.push_back(
        table(QStringLiteral("Clienti"), 0,
              {field(u"IdCliente"_qs, dbLong, 4), field(u"Nome"_qs, dbText, 50),
               field(u"Attivo"_qs, dbBoolean, 1), field(u"Provincia"_qs, dbInteger, 2)},
              {primaryKey({u"IdCliente"_qs})}));
    c.tables.push_back(table(QStringLiteral("Fatture"), 0,
                             {field(u"IdFattura"_qs, dbLong, 4), field(u"IdCliente"_qs, dbLong, 4),
                              field(u"Data"_qs, dbDate, 8), field(u"Importo"_qs, dbCurrency, 8),
                              field(u"Note"_qs, dbMemo, 0), field(u"Sconto"_qs, dbDouble, 8)},
                             {primaryKey({u"IdFattura"_qs})}));
    Table lunga = table(QStringLiteral("Lunga"), 0, {}, {primaryKey({u"C01"_qs})});
    for (int i = 1; i <= 13; ++i)
        lunga.fields.push_back(field(QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')), dbLong, 4));
    c.tables.push_back(lunga);
    c.tables.push_back(
        table(QStringLiteral("Senza chiave"), 0, {field(u"Valore"_qs, dbDouble, 8)}, {}));
    c.tables.push_back(table(QStringLiteral("~TMPCLP1"), 0, {field(u"X"_qs, dbLong, 4)}, {}));
    c.tables.push_back(table(QStringLiteral("Doppia"), 0, {field(u"X"_qs, dbLong, 4)}, {}));
    c.queries.push_back(
        selectQuery(u"Vendite"_qs,
                    u"SELECT Clienti.Nome, Fatture.Data, Sum(Fatture.Importo) AS Totale\r\n"
                    "FROM Clienti INNER JOIN Fatture ON Clienti.IdCliente = Fatture.IdCliente\r\n"
                    "GROUP BY Clienti.Nome, Fatture.Data;\r\n"_qs));
    c.queries.push_back(
        selectQuery(u"Fatture per cliente"_qs,
                    u"SELECT Clienti.Nome, Fatture.Data, Fatture.Importo\r\n"
                    "FROM Clienti INNER JOIN Fatture ON Clienti.IdCliente = Fatture.IdCliente\r\n"
                    "WHERE (((Fatture.Importo)>0))\r\n"
                    "ORDER BY Clienti.Nome DESC, Fatture.Data;\r\n"_qs));
    c.queries.push_back(
        selectQuery(u"Somme"_qs, u"SELECT Sum(Fatture.Importo) AS Totale\r\nFROM Fatture;\r\n"_qs));
    c.queries.push_back({u"Azzera sconti"_qs,
                         access::dbQUpdate,
                         u"UPDATE Fatture SET Fatture.Sconto = 0;\r\n"_qs,
                         {}});
    c.queries.push_back(
        selectQuery(u"~sq_fMaschera"_qs, u"SELECT Clienti.Nome\r\nFROM Clienti;\r\n"_qs));
    return c;
}

// The sales database with Access's captions on some fields (one of them blank, which is no
// caption), and two queries that name their columns or bring fields of one caption from two
// tables.
inline access::Catalogue salesCatalogueWithCaptions() {
    access::Catalogue c = salesCatalogue();
    const std::vector<std::tuple<QString, QString, QString>> captions = {
        {u"Clienti"_qs, u"IdCliente"_qs, u"Codice cliente"_qs},
        {u"Clienti"_qs, u"Nome"_qs, u"Ragione sociale"_qs},
        {u"Clienti"_qs, u"Provincia"_qs, u"Codice"_qs},
        {u"Fatture"_qs, u"IdFattura"_qs, u"Codice"_qs},
        {u"Fatture"_qs, u"IdCliente"_qs, u"Codice cliente"_qs},
        {u"Fatture"_qs, u"Data"_qs, u"Data d'emissione"_qs},
        {u"Fatture"_qs, u"Importo"_qs, u"Importo € <IVA & \"bollo\">"_qs},
        {u"Fatture"_qs, u"Sconto"_qs, u"   "_qs},
        {u"Doppia"_qs, u"X"_qs, u"Mai mostrata"_qs}};
    for (const auto& [table, name, caption] : captions)
        for (access::Table& t : c.tables)
            if (t.name == table)
                for (access::Field& f : t.fields)
                    if (f.name == name)
                        f.caption = caption;
    c.queries.push_back(
        selectQuery(u"Con alias"_qs,
                    u"SELECT Clienti.Nome AS Cliente, Fatture.Data, Fatture.Importo AS Imponibile, "
                    "Fatture.IdCliente, Clienti.IdCliente\r\n"
                    "FROM Clienti INNER JOIN Fatture ON Clienti.IdCliente = Fatture.IdCliente\r\n"
                    "ORDER BY Fatture.Data;\r\n"_qs));
    c.queries.push_back(selectQuery(
        u"Codici"_qs,
        u"SELECT Clienti.Provincia, Fatture.IdFattura\r\n"
        "FROM Clienti INNER JOIN Fatture ON Clienti.IdCliente = Fatture.IdCliente;\r\n"_qs));
    return c;
}

// Tables a reader reports beside the user's (our writer makes no such table): names reserved to
// Access and its add-ins, in any case, and a system object.
inline std::vector<access::Table> reservedTables() {
    using namespace access;
    return {table(QStringLiteral("msysAltro"), 0, {field(u"X"_qs, dbLong, 4)}, {}),
            table(QStringLiteral("USysConf"), 0, {field(u"X"_qs, dbLong, 4)}, {}),
            table(QStringLiteral("Sistema"), dbSystemObject, {field(u"X"_qs, dbLong, 4)}, {})};
}

class SingleFixture : public ::testing::Test, public site::testing::ProjectHome {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("db")));
        changeProject([this](repo::Progetto& p) {
            p.Nomeprogetto = QStringLiteral("Vendite");
            p.Database = QStringLiteral("Vendite.mdb");
            p.DirDBLocale = home.filePath(QStringLiteral("db"));
            p.ServerMaphPath = QStringLiteral("D:\\Siti\\dati");
        });
        openProject(projectId);
    }

    void openProject(int id) {
        const repo::Progetto p = *repo.progetto(id);
        core::AppState& s = app->state;
        core::SettaVariabili(s.myStruct, p.ID, p.Nomeprogetto, p.Database, p.DirDBLocale,
                             p.DirDestinazioneAsp, p.ServerMaphPath, p.Autore, p.GridNRow);
        s.DatabaseCorrente = p.Database;
    }

    // The snapshot of a run of the current project into `dest`, the page named `page`.
    SingleSnapshot snapshot(const QString& dest, const QString& page, const QString& suffix,
                            bool aruba = false) {
        return caricaSingola(
            repo, app->state.myStruct, app->settings, dest, page, aruba,
            QDateTime(QDate(2026, 12, 13), QTime::fromString(suffix, QStringLiteral("HHmmss"))));
    }

    QString sourcePath() const { return home.filePath(QStringLiteral("db/Vendite.mdb")); }
    void writeSource(const access::Catalogue& c = salesCatalogue()) {
        access::writeDatabase(sourcePath(), c);
    }

    // A row of Tabelle for the project (or another one), optionally with fields.
    int addRow(const QString& name, bool selected, int project = 0,
               const QStringList& fields = {}) {
        repo::Tabella t;
        t.IdProgetto = project ? project : projectId;
        t.NomeTabella = name;
        t.Seleziona = selected;
        const int id = repo.addTabella(t);
        for (const QString& f : fields) {
            repo::Campo c;
            c.IdTabella = id;
            c.IdProgetto = t.IdProgetto;
            c.Campo = f;
            c.Tipo = QStringLiteral("Long");
            repo.addCampo(c);
        }
        return id;
    }

    // The usual selection: four tables, one of them listed twice, and the names left out.
    void selectUsual() {
        for (const char16_t* n : {u"Clienti", u"Fatture", u"Lunga", u"Senza chiave", u"~TMPCLP1",
                                  u"msysAltro", u"USysConf", u"Sistema", u"Doppia", u"Doppia"})
            addRow(QString::fromUtf16(n), true);
    }

    core::RecordingUi ui;
};

// The lines of `lines` that start with `prefix`.
inline QStringList startingWith(const QStringList& lines, const QString& prefix) {
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

} // namespace zolvent::single::testing
