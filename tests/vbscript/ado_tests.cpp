// The ADO stand-in: tables declared by the test, read and changed by pages, kept across requests.
#include "asp_runner.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace zolvent::asptest;

namespace {

// Every test starts from the samples ado folder copied afresh, with Clienti declared anew. ID is a
// Counter column, so the table file's next id becomes one past the largest ID, 4 + 1 = 5. Nome's
// type "Testo" is no known type word and is stored as text, and QVariant() cells are stored as
// null.
class AdoStandIn : public ::testing::Test {
protected:
    AdoStandIn() : site(QStringLiteral(ZOLVENT_VBS_SAMPLES "/ado")) {
        site.setTable("Clienti",
                      {{"ID", "Counter"}, {"Nome", "Testo"}, {"Email", "Text"}, {"Attivo", "Boolean"}, {"Saldo", "Double"}},
                      {{1, "Rossi", "r@x.it", true, 10.5},
                       {2, "Bianchi", QVariant(), false, 0},
                       {3, "Verdi", "v@x.it", true, QVariant()},
                       {4, "D'Amico", QVariant(), true, 2}});
    }

    // Reports a failed response without stopping the test, and returns its decoded text anyway.
    QString body(const AspResponse& r) {
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r.text();
    }

    AspSite site;
};

} // namespace

TEST_F(AdoStandIn, PagingAndNavigation) {
    // ORDER BY [Nome] DESC: Verdi, Rossi, D'Amico, Bianchi; pages of 3.
    // The directive, Option Explicit and include lines leave their line ends, as on IIS.
    const QString b = body(site.get("Lista.asp", "righe=3&page=2"));
    // Four rows in pages of 3 give pagine=2. Page 2 holds only the fourth row in that order,
    // Bianchi, so pos=4 and eof follows it.
    EXPECT_EQ(b, QStringLiteral("\r\n\r\n\r\ntot=4;pagine=2;pos=4;2:Bianchi:True:;eof=True;last=Bianchi;prev=D'Amico;"
                                "[ID=4][Nome=D'Amico][Email=]"));
    EXPECT_TRUE(body(site.get("Lista.asp", "righe=10")).startsWith(
        QStringLiteral("\r\n\r\n\r\ntot=4;pagine=1;pos=1;3:Verdi:False:v@x.it;1:Rossi:False:r@x.it;4:D'Amico:True:;2:Bianchi:True:;eof=True;")));
}

TEST_F(AdoStandIn, WhereClauses) {
    struct Case {
        const char* where;
        const char* ids;
    };
    const Case cases[] = {
        {"[ID] = 2", "2,"},
        {"[Attivo] = True", "1,3,4,"},
        {"[Attivo] = False OR [ID] >= 4", "2,4,"},
        {"[Nome] LIKE '%i%'", "1,2,3,4,"},
        {"[Nome] LIKE '%''%'", "4,"},
        {"[nome] LIKE '%ROSS%'", "1,"},
        {"[Email] IS NULL", "2,4,"},
        {"NOT ([Email] IS NULL) AND [Saldo] > 1", "1,"},
        {"Clienti.Saldo <> 0", "1,4,"},
    };
    for (const Case& c : cases) {
        // Percent-encoding keeps spaces, quotes, '%' and '=' in the clause intact through the
        // query string, and queryPartBytes undoes it byte for byte. The cases expect LIKE and
        // column names to match without regard to case, and '' to stand for one quote.
        const AspResponse r = site.get("Cerca.asp", QStringLiteral("dove=") + QString::fromUtf8(QUrl::toPercentEncoding(c.where)));
        EXPECT_TRUE(r.ok()) << c.where << ": " << r.error.toStdString();
        EXPECT_EQ(r.text(), QString::fromLatin1(c.ids)) << c.where;
    }
}

TEST_F(AdoStandIn, UnknownSqlIsAnErrorThePageOrTheTestSees) {
    const char* bad[] = {
        "SELECT Nome FROM Clienti GROUP BY",
        "SELECT * FROM [Fornitori]",
        "SELECT [Cognome] FROM [Clienti]",
        "SELECT Sconto([Saldo]) FROM Clienti",
        "DELETE FROM Clienti WHERE",
    };
    for (const char* sql : bad) {
        const QString q = QStringLiteral("sql=") + QString::fromUtf8(QUrl::toPercentEncoding(sql));
        AspResponse r = site.get("Errore.asp", q);
        EXPECT_EQ(r.status, 500) << sql;
        EXPECT_TRUE(r.error.contains(QStringLiteral("Errore.asp line 6"))) << sql << ": " << r.error.toStdString();
        r = site.get("Errore.asp", q + QStringLiteral("&gestito=1"));
        EXPECT_TRUE(r.ok()) << sql << ": " << r.error.toStdString();
        EXPECT_TRUE(r.text().startsWith(QStringLiteral("gestito: "))) << sql;
        EXPECT_GT(r.text().size(), 20) << sql << ": " << r.text().toStdString();
    }
    // The message of an untrapped error must name the part of the statement that was not
    // understood, here GROUP.
    const AspResponse r = site.get("Errore.asp", QStringLiteral("sql=") + QString::fromUtf8(QUrl::toPercentEncoding(bad[0])));
    EXPECT_TRUE(r.error.contains(QStringLiteral("GROUP"))) << r.error.toStdString();
}

// The posts run in order against one table file. The new row gets ID 5 from the next id set at
// declaration. Since "Bianchi Bis" ends up first among four rows, the row removed is Rossi's.
TEST_F(AdoStandIn, AddNewUpdateDeletePersist) {
    EXPECT_EQ(body(site.post("Modifica.asp", {{"azione", "new"}, {"nome", "Neri"}, {"attivo", "1"}, {"saldo", "3.25"}})),
              QStringLiteral("nuovo=5;pos=5;tot=5"));
    EXPECT_EQ(body(site.post("Modifica.asp", {{"azione", "salva"}, {"pos", "2"}, {"nome", "Bianchi Bis"}})),
              QStringLiteral("salvato=2"));
    EXPECT_EQ(body(site.post("Modifica.asp", {{"azione", "cancella"}, {"pos", "1"}})), QStringLiteral("cancellato"));
    const QString err = body(site.post("Modifica.asp", {{"azione", "errato"}}));
    EXPECT_TRUE(err.startsWith(QStringLiteral("errore=-2147217913:Data type mismatch"))) << err.toStdString();

    // Table names match without regard to case. Row 3 is the added row; its Email was never
    // posted, so the cell comes back as an invalid QVariant.
    const AspTable t = site.table("clienti");
    ASSERT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(t.rows[0][1].toString(), QStringLiteral("Bianchi Bis"));
    EXPECT_EQ(t.rows[3][0].toLongLong(), 5);
    EXPECT_EQ(t.rows[3][1].toString(), QStringLiteral("Neri"));
    EXPECT_EQ(t.rows[3][3].toBool(), true);
    EXPECT_DOUBLE_EQ(t.rows[3][4].toDouble(), 3.25);
    EXPECT_FALSE(t.rows[3][2].isValid());
}

TEST_F(AdoStandIn, CommandParametersAndTransactions) {
    // One request searches, updates and inserts, and with annulla=1 the update is rolled back
    // while the insert is kept with ID 5. The second request commits, and its insert gets ID 6, so
    // the counter persists across requests.
    EXPECT_EQ(body(site.get("Comando.asp", "cerca=i&annulla=1")), QStringLiteral("D'Amico;Rossi;Verdi;aggiornati=2;inseriti=1"));
    AspTable t = site.table("Clienti");
    EXPECT_DOUBLE_EQ(t.rows[0][4].toDouble(), 10.5);   // rolled back
    EXPECT_EQ(t.rows.back()[1].toString(), QStringLiteral("O'Brien \"Jr\""));
    EXPECT_EQ(t.rows.back()[0].toLongLong(), 5);

    body(site.get("Comando.asp", "cerca=zzz"));
    t = site.table("Clienti");
    EXPECT_DOUBLE_EQ(t.rows[0][4].toDouble(), 0);      // committed
    EXPECT_EQ(t.rows.back()[0].toLongLong(), 6);
}

// Quotes, apostrophes, accents, spaces and a tab in names and values must survive the table file's
// escaping. The UPDATE names the table in lower case and must still find it.
TEST_F(AdoStandIn, HostileTableAndColumnNames) {
    site.setTable(QStringLiteral("Ordini d'Europa \"VIP\""),
                  {{QStringLiteral("Città"), "Text"}, {QStringLiteral("Nome \"breve\""), "Memo"}, {"Prezzo unitario", "Currency"}},
                  {{QStringLiteral("Forlì"), QStringLiteral("l'\"ultimo\"\tcon tab"), 2.5}, {"Roma", "x", 0.5}});
    const QString sql = QStringLiteral("SELECT [Città], [Nome \"breve\"] FROM [Ordini d'Europa \"VIP\"] "
                                       "WHERE [Prezzo unitario] > 1 AND [Ordini d'Europa \"VIP\"].[Città] LIKE '%rl%'");
    AspResponse r = site.post("Query.asp", {{"sql", sql}});
    EXPECT_EQ(body(r), QStringLiteral("Città=Forlì|Nome \"breve\"=l'\"ultimo\"\tcon tab|/"));
    // The text survives a round trip through the table file unchanged.
    r = site.post("Query.asp", {{"esegui", "1"}, {"sql", "UPDATE [ordini d'europa \"vip\"] SET [Prezzo unitario] = 3 WHERE [Città] = 'Roma'"}});
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    const AspTable t = site.table(QStringLiteral("Ordini d'Europa \"VIP\""));
    EXPECT_EQ(t.rows[0][1].toString(), QStringLiteral("l'\"ultimo\"\tcon tab"));
    EXPECT_DOUBLE_EQ(t.rows[1][2].toDouble(), 3);
}
