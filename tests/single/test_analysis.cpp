// The source database analysis: the three field logs, the key list and the key flags.

#include "single_fixture.h"

#include "generator/single/analysis.h"

#include "core/text_file.h"

#include <QFileInfo>
#include <QSqlQuery>

using namespace zolvent;
using namespace zolvent::single;
using namespace zolvent::single::testing;

// Runs mnuSeleziona_Click on a source written by the fixture's own writer, then reads back what it
// left behind: the logs under LOG/ in the application folder, the Index flags on the repository's
// field rows, and the messages and opened files that RecordingUi records.
class AnalysisTest : public SingleFixture {
protected:
    // Each expectation compares whole lines, so a log is read in full as a list of lines.
    QStringList log(const QString& name) {
        return core::readTextLines(app->folder.path(u"LOG/"_qs + name));
    }
    // The Index flags of a project's field rows, as "table.field".
    QStringList flagged(int project) {
        QStringList out;
        // Campi is joined to Tabelle so that only one project's rows are picked, even when another
        // project has the same table and field names. Index is quoted because INDEX is an SQL
        // keyword. Rows are ordered by table and then field, so the result is alphabetical and
        // does not follow the key order.
        QSqlQuery q = repo.exec(
            u"SELECT t.NomeTabella, c.Campo FROM Campi c JOIN Tabelle t ON c.IdTabella = t.ID "
            "WHERE c.\"Index\" <> 0 AND t.IdProgetto = ? ORDER BY t.NomeTabella, c.Campo"_qs,
            {project});
        while (q.next())
            out << q.value(0).toString() + u'.' + q.value(1).toString();
        return out;
    }
};

// The table name has 25 characters, the key has two fields (Id, Anno), one field name has 35
// characters, and a "~" table sits beside the user table. Together these cover the padding rules,
// the key list and the tables left out.
TEST_F(AnalysisTest, LogsOfALongNamedTableAndTheLetterRules) {
    access::Catalogue c;
    const QString longField = u"Descrizione_Molto_Lunga_Del_Campo_X"_qs; // 35 characters
    c.tables.push_back(
        {u"Clienti_Anagrafica_Estesa"_qs,
         0,
         {field(u"Id"_qs, access::dbLong, 4), field(u"Attivo"_qs, access::dbBoolean, 1),
          field(u"Anno"_qs, access::dbInteger, 2), field(u"Nome"_qs, access::dbText, 50),
          field(u"Prezzo"_qs, access::dbDouble, 8), field(longField, access::dbText, 20)},
         {primaryKey({u"Id"_qs, u"Anno"_qs})}});
    c.tables.push_back(
        {u"~TMPCLP9"_qs, 0, {field(u"X"_qs, access::dbLong, 4)}, {primaryKey({u"X"_qs})}});
    // The project's rows list three fields, but only Id and Anno are in the key, so Attivo must
    // stay unflagged.
    writeSource(c);
    // The key fields in this project and in another one with the same names.
    addRow(u"Clienti_Anagrafica_Estesa"_qs, true, 0, {u"Id"_qs, u"Attivo"_qs, u"Anno"_qs});
    // A second project has rows with the same table and field names. Its flags must not change,
    // because the analysis flags rows only for the project it is given.
    repo::Progetto other;
    other.Nomeprogetto = u"Altro"_qs;
    const int otherId = repo.addProgetto(other);
    addRow(u"Clienti_Anagrafica_Estesa"_qs, true, otherId, {u"Id"_qs, u"Anno"_qs});

    const AnalisiResult r = mnuSeleziona_Click(*app, repo, ui, sourcePath(), projectId);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.failures, 0) << ui.texts().join(u'\n').toStdString();

    const QStringList campi = log(u"Vendite.mdb.txt"_qs);
    EXPECT_EQ(campi.value(0), QString());
    EXPECT_EQ(campi.value(1), u"'tabella *CLIENTI_ANAGRAFICA_ESTESA*"_qs);
    // The table name is longer than its 20 columns: written whole, no blank added.
    EXPECT_EQ(campi.value(2),
              u"CLIENTI_ANAGRAFICA_ESTESA|Id                            |Long      |4"_qs);
    // Attivo is declared with size 1. The documentation log shows 2 here, while the ConLen log
    // below shows 1.
    EXPECT_EQ(campi.value(3),
              u"CLIENTI_ANAGRAFICA_ESTESA|Attivo                        |Boolean   |2"_qs);
    // Here the field name is longer than its 30-character column: it is written whole with no
    // blank, just as the table name is.
    EXPECT_EQ(campi.value(7), u"CLIENTI_ANAGRAFICA_ESTESA|"_qs + longField + u"|Testo     |20"_qs);
    EXPECT_EQ(campi.mid(campi.size() - 2),
              (QStringList{u"**fine**"_qs, u"'    Documentazione Database "_qs + sourcePath()}));
    EXPECT_FALSE(campi.join(u'\n').contains(u"TMPCLP9"_qs));

    const QStringList senza = log(u"Vendite.mdbSenzaLen.txt"_qs);
    // The empty database gives 7 lines. This table adds one line of its own plus one per field
    // (6), so 7 + 1 + 6 = 14. The "~" table adds nothing.
    EXPECT_EQ(senza.size(), 5 + 1 + 6 + 2);
    EXPECT_TRUE(senza[0].startsWith(u" ' Colonne della griglia"_qs));
    // Letters of the log without lengths: Long N, Boolean B, Integer T, Text T, Double N.
    EXPECT_EQ(senza.mid(6, 6),
              (QStringList{u"Id|N;"_qs, u"Attivo|B;"_qs, u"Anno|T;"_qs, u"Nome|T;"_qs,
                           u"Prezzo|N;"_qs, longField + u"|T;"_qs}));
    const QStringList con = log(u"Vendite.mdbConLen.txt"_qs);
    EXPECT_EQ(
        con[0],
        u" 'MnuSeleziona->Click      ' Campi modificabili, nello STESSO ORDINE della SELECT: 'Tabella.Campo|Tipo|Lunghezza' "_qs);
    EXPECT_EQ(con.mid(2, 5), (QStringList{u"Id|L|4;"_qs, u"Attivo|B|1;"_qs, u"Anno|T|2;"_qs,
                                          u"Nome|T|50;"_qs, u"Prezzo|D|8;"_qs}));

    // Two key fields, in key order; "~" tables have none.
    EXPECT_EQ(log(u"PrimaryKey.txt"_qs), (QStringList{u"Clienti_Anagrafica_Estesa|Id"_qs,
                                                      u"Clienti_Anagrafica_Estesa|Anno"_qs}));
    // flagged() sorts by name, so Anno comes before Id here, while PrimaryKey.txt keeps the key
    // order Id, Anno.
    EXPECT_EQ(flagged(projectId), (QStringList{u"Clienti_Anagrafica_Estesa.Anno"_qs,
                                               u"Clienti_Anagrafica_Estesa.Id"_qs}));
    EXPECT_TRUE(flagged(otherId).isEmpty());
    // The count returned equals the rows flagged: 2, with none from the other project.
    EXPECT_EQ(r.flagged, 2);

    // FileDefault.ini keeps only the path of the analysed source. LogMdbi is named after the
    // project id and holds the LOG folder followed by the database file name.
    EXPECT_EQ(core::readTextLines(app->folder.path(u"FileDefault.ini"_qs)),
              QStringList{sourcePath()});
    EXPECT_EQ(log(QStringLiteral("LogMdbi(%1).txt").arg(projectId)),
              QStringList{app->folder.logDir() + u"/Vendite.mdb"_qs});
    // Only the log with lengths is opened for the user, and the last message tells them what to do
    // next.
    EXPECT_EQ(ui.opened, QStringList{app->folder.path(u"LOG/Vendite.mdbConLen.txt"_qs)});
    EXPECT_EQ(ui.messages.back().text, u"Log Effettuato con successo\r\nSeleziona Elabora LOG"_qs);
}

// With project id 0 the logs are still written, and LogMdbi takes the name LogMdbi(0). No row of
// the current project is flagged, even though its Clienti row names the key field.
TEST_F(AnalysisTest, NoProjectWritesLogMdbiZeroAndFlagsNothing) {
    writeSource();
    addRow(u"Clienti"_qs, true, 0, {u"IdCliente"_qs});
    const AnalisiResult r = mnuSeleziona_Click(*app, repo, ui, sourcePath(), 0);
    EXPECT_EQ(r.failures, 0);
    EXPECT_TRUE(QFileInfo::exists(app->folder.path(u"LOG/LogMdbi(0).txt"_qs)));
    EXPECT_TRUE(flagged(projectId).isEmpty());
    // The key list comes from the source alone, so it is written even when nothing is flagged.
    EXPECT_TRUE(log(u"PrimaryKey.txt"_qs).contains(u"Clienti|IdCliente"_qs));
    // Tables with blanks in their names are documented like the others.
    EXPECT_TRUE(log(u"Vendite.mdb.txt"_qs).contains(u"'tabella *SENZA CHIAVE*"_qs));
}

// An empty path and a missing file both return before starting, and no message is shown.
TEST_F(AnalysisTest, NoFileOrADamagedOneWritesNothing) {
    EXPECT_FALSE(mnuSeleziona_Click(*app, repo, ui, QString(), projectId).started);
    EXPECT_FALSE(
        mnuSeleziona_Click(*app, repo, ui, home.filePath(u"manca.mdb"_qs), projectId).started);
    EXPECT_TRUE(ui.messages.empty());
    // A file that exists but is not a database does start. It counts a failure, shows one message
    // prefixed with the procedure's name, and leaves no documentation log.
    core::writeFileAtomic(sourcePath(), "non un database");
    const AnalisiResult r = mnuSeleziona_Click(*app, repo, ui, sourcePath(), projectId);
    EXPECT_GT(r.failures, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(u"Procedura mnuSeleziona_Click - "_qs));
    EXPECT_FALSE(QFileInfo::exists(app->folder.path(u"LOG/Vendite.mdb.txt"_qs)));
}

// An empty catalogue still gives the fixed lines of each log: 3 in the documentation log, 7
// without lengths, 3 with lengths, and an empty key list.
TEST_F(AnalysisTest, EmptyDatabaseGivesOnlyTheFixedLines) {
    writeSource(access::Catalogue{});
    mnuSeleziona_Click(*app, repo, ui, sourcePath(), projectId);
    EXPECT_EQ(log(u"Vendite.mdb.txt"_qs),
              (QStringList{QString(), u"**fine**"_qs,
                           u"'    Documentazione Database "_qs + sourcePath()}));
    EXPECT_EQ(log(u"Vendite.mdbSenzaLen.txt"_qs).size(), 7);
    EXPECT_EQ(log(u"Vendite.mdbConLen.txt"_qs).size(), 3);
    EXPECT_TRUE(log(u"PrimaryKey.txt"_qs).isEmpty());
}

// Runs on the Northwind fixture only when the file is present, and is skipped otherwise. It checks
// the two-field key of Order Details and the type rules on real Access types.
TEST_F(AnalysisTest, NorthwindTwoFieldKeyAndTypes) {
    const QString northwind = QStringLiteral(ZOLVENT_FIXTURES_DIR "/northwind.mdb");
    if (!QFileInfo::exists(northwind))
        GTEST_SKIP() << "Access fixture missing: " << northwind.toStdString();
    addRow(u"Order Details"_qs, true, 0, {u"OrderID"_qs, u"ProductID"_qs, u"Quantity"_qs});
    const AnalisiResult r = mnuSeleziona_Click(*app, repo, ui, northwind, projectId);
    EXPECT_EQ(r.failures, 0) << ui.texts().join(u'\n').toStdString();
    const QStringList keys = log(u"PrimaryKey.txt"_qs);
    // The two key fields must come one right after the other, in key order.
    const qsizetype at = keys.indexOf(u"Order Details|OrderID"_qs);
    ASSERT_GE(at, 0) << keys.join(u'\n').toStdString();
    EXPECT_EQ(keys.value(at + 1), u"Order Details|ProductID"_qs);
    EXPECT_EQ(flagged(projectId),
              (QStringList{u"Order Details.OrderID"_qs, u"Order Details.ProductID"_qs}));
    const QStringList campi = log(u"northwind.mdb.txt"_qs);
    EXPECT_TRUE(campi.contains(u"'tabella *ORDER DETAILS*"_qs));
    // System tables (MSys...) are left out of the documentation log.
    EXPECT_FALSE(campi.join(u'\n').contains(u"MSYS"_qs));
    // Yes/No: "Boolean   " / B / |B|1; Integer: T in both letter logs.
    EXPECT_TRUE(campi.join(u'\n').contains(u"|Discontinued                  |Boolean   |"_qs));
    EXPECT_TRUE(log(u"northwind.mdbSenzaLen.txt"_qs).contains(u"Discontinued|B;"_qs));
    EXPECT_TRUE(log(u"northwind.mdbConLen.txt"_qs).contains(u"Discontinued|B|1;"_qs));
    EXPECT_TRUE(log(u"northwind.mdbSenzaLen.txt"_qs).contains(u"Quantity|T;"_qs));
    EXPECT_TRUE(log(u"northwind.mdbConLen.txt"_qs).contains(u"Quantity|T|2;"_qs));
}
