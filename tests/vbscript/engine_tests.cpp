// The SQL engine behind the runner's ADO: Access SQL run by SQLite inside the VBScript host,
// on tables the test declares and on the rows of the Access fixtures.
#include "access/reader.h"
#include "asp_runner.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace zolvent::asptest;

namespace {

struct Statement {
    QString sql;
    QStringList params = {}; // "n:5", "s:text", "d:1996-07-04", "b:1", "null"
};

// Runs the statements in one request; the output of each, split on its "--" line.
QStringList run(AspSite& site, const std::vector<Statement>& statements, bool ansi89 = false,
                bool countOnly = false) {
    AspForm form;
    for (size_t k = 0; k < statements.size(); ++k) {
        form.push_back({QStringLiteral("sql%1").arg(k + 1), statements[k].sql});
        for (qsizetype j = 0; j < statements[k].params.size(); ++j)
            form.push_back(
                {QStringLiteral("p%1.%2").arg(k + 1).arg(j + 1), statements[k].params[j]});
    }
    if (ansi89)
        form.push_back({QStringLiteral("ansi89"), QStringLiteral("1")});
    if (countOnly)
        form.push_back({QStringLiteral("conta"), QStringLiteral("1")});
    const AspResponse r = site.post(QStringLiteral("Sql.asp"), form);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    QStringList parts = r.text().split(QStringLiteral("--\n"));
    if (!parts.isEmpty() && parts.back().trimmed().isEmpty())
        parts.removeLast();
    EXPECT_EQ(parts.size(), static_cast<qsizetype>(statements.size())) << r.text().toStdString();
    return parts;
}

QString one(AspSite& site, const QString& sql, const QStringList& params = {}) {
    const QStringList out = run(site, {{sql, params}});
    return out.value(0);
}

class Engine : public ::testing::Test {
protected:
    Engine() : site(QStringLiteral(ZOLVENT_VBS_SAMPLES "/engine")) {
        site.setTable("Clienti",
                      {{"ID", "Counter", true},
                       {"Nome", "Text", false, true, 20},
                       {"Città", "Text", false, false, 20}},
                      {{1, "Rossi", QStringLiteral("Forlì")},
                       {2, "bianchi", "Roma"},
                       {3, "Verdi", "roma"},
                       {4, "Neri", QVariant()}});
        site.setTable("Ordini",
                      {{"Numero", "Counter", true},
                       {"Cliente", "Long"},
                       {"Data", "Date"},
                       {"Importo", "Currency"},
                       {"Pagato", "Boolean"}},
                      {{10, 1, QDateTime(QDate(1996, 7, 4), QTime(0, 0)), 100.5, true},
                       {11, 1, QDateTime(QDate(1996, 12, 31), QTime(18, 30)), 20.0, false},
                       {12, 2, QDateTime(QDate(1997, 1, 2), QTime(0, 0)), 50.25, true},
                       {13, 3, QVariant(), QVariant(), false}});
        site.setTable(
            "Righe",
            {{"Ordine", "Long", true},
             {"Riga", "Integer", true},
             {"Prodotto", "Text", false, true, 30},
             {"Quantità", "Long"}},
            {{10, 1, "Tè", 3}, {10, 2, "Caffè", 1}, {11, 1, "Tè", 2}, {12, 1, "Zucchero", 10}});
    }

    AspSite site;
};

} // namespace

TEST_F(Engine, QueriesAccessWouldRun) {
    const std::vector<Statement> statements = {
        // Access's nested parentheses around joins, a ? parameter, several ORDER BY fields.
        {"SELECT Clienti.Nome, Ordini.Numero, Righe.Prodotto FROM ((Clienti INNER JOIN Ordini ON "
         "Clienti.ID = Ordini.Cliente) "
         "INNER JOIN Righe ON Ordini.Numero = Righe.Ordine) WHERE Clienti.Nome = ? ORDER BY "
         "Ordini.Numero DESC, Righe.Prodotto",
         {"s:ROSSI"}},
        // LEFT JOIN keeps the customer without orders; Count ignores its Null.
        {"SELECT [Clienti].[Nome], Count(Ordini.Numero) AS N FROM Clienti LEFT JOIN Ordini ON "
         "Clienti.ID = Ordini.Cliente "
         "GROUP BY Clienti.Nome ORDER BY Clienti.Nome"},
        // RIGHT JOIN as Access writes it.
        {"SELECT Ordini.Numero FROM Clienti RIGHT JOIN Ordini ON Clienti.ID = Ordini.Cliente WHERE "
         "Clienti.Nome Is Null"},
        // Aggregates and HAVING.
        {"SELECT Cliente, Sum(Importo) AS Totale, Max(Data) AS Ultima FROM Ordini GROUP BY Cliente "
         "HAVING Sum(Importo) > 30 "
         "ORDER BY Cliente"},
        {"SELECT DISTINCT Prodotto FROM Righe ORDER BY Prodotto"},
        {"SELECT DISTINCTROW Prodotto FROM Righe WHERE Ordine = 10 ORDER BY Prodotto DESC"},
        {"SELECT TOP 2 Numero FROM Ordini ORDER BY Importo DESC"},
        // Dates written #m/d/yyyy#, as parameters, and their parts.
        {"SELECT Numero, Year(Data) FROM Ordini WHERE Data >= #7/4/1996# AND Data < ? ORDER BY "
         "Data",
         {"d:1997-01-01"}},
        // & joins text (Null as nothing), before comparisons and after arithmetic.
        {"SELECT Nome & ' (' & Città & ')' & ID + 1 FROM Clienti WHERE Nome & Città = 'NeriX' OR "
         "ID = 4"},
        // True and False are Jet's -1 and 0; Yes/No fields answer as Booleans.
        {"SELECT Numero, Pagato FROM Ordini WHERE Pagato = True AND Numero <> 12"},
        {"SELECT Count(*) FROM Ordini WHERE Pagato = False"},
        // Text compares without regard to case, accented letters too; LIKE's escapes.
        {"SELECT ID FROM Clienti WHERE Città = 'FORLÌ' OR Città = 'ROMA' ORDER BY ID"},
        {"SELECT ID FROM Clienti WHERE Nome LIKE ? ORDER BY ID", {"s:B%"}},
        {"SELECT Count(*) FROM Righe WHERE Prodotto LIKE 'T[%]%' OR Prodotto LIKE '[_]%'"},
        {"SELECT 7 Mod 3, 7 \\ 2, -7.5 \\ 2, Left('Bologna', 3), Right('Bologna', 4)"},
        {"DELETE * FROM Righe WHERE Ordine = 12"},
        {"SELECT Count(*) FROM Righe"},
        {"UPDATE Ordini SET Importo = Importo * 2 WHERE Cliente = ?", {"n:1"}},
        {"SELECT Sum(Importo) FROM Ordini WHERE Cliente = 1"},
    };
    const QStringList out = run(site, statements);
    const char* expected[] = {
        "String:Rossi|Long:11|String:Tè|\nString:Rossi|Long:10|String:Caffè|\nString:Rossi|Long:10|"
        "String:Tè|\n",
        "String:bianchi|Long:1|\nString:Neri|Long:0|\nString:Rossi|Long:2|\nString:Verdi|Long:1|\n",
        "",
        "Long:1|Double:120.5|Date:12/31/1996 6:30:00 PM|\nLong:2|Double:50.25|Date:1/2/1997|\n",
        "String:Caffè|\nString:Tè|\nString:Zucchero|\n",
        "String:Tè|\nString:Caffè|\n",
        "Long:10|\nLong:12|\n",
        "Long:10|Long:1996|\nLong:11|Long:1996|\n",
        "String:Neri ()5|\n",
        "Long:10|Boolean:True|\n",
        "Long:2|\n",
        "Long:1|\nLong:2|\nLong:3|\n",
        "Long:2|\n",
        "Long:0|\n",
        "Long:1|Long:3|Long:-4|String:Bol|String:ogna|\n",
        "done\n",
        "Long:3|\n",
        "done\n",
        "Double:241|\n",
    };
    for (size_t i = 0; i < statements.size(); ++i)
        EXPECT_EQ(out.value(static_cast<qsizetype>(i)).toStdString(), expected[i])
            << statements[i].sql.toStdString();
}

TEST_F(Engine, AccessFunctions) {
    struct Case {
        const char* expr;
        const char* result;
    };
    const Case cases[] = {
        {"IIf(Importo > 50, 'alto', 'basso')", "String:basso"}, // Null > 50 is not true
        {"Nz(Data, 'mai')", "String:mai"},
        {"Nz(Importo, 0)", "Long:0"},
        {"Format(#7/4/1996#, 'dd/mm/yyyy')", "String:04/07/1996"},
        {"Format(#7/4/1996 18:05:09#, 'dd/mm/yy hh:nn:ss')", "String:04/07/96 18:05:09"},
        {"Format(#7/4/1996#, 'mmmm yyyy')", "String:July 1996"},
        {"Format(1234.5, '#,##0.00')", "String:1,234.50"},
        {"Format(0.256, 'Percent')", "String:25.60%"},
        {"Format(3, '000')", "String:003"},
        {"Format(1234.5, 'Currency')", "String:$1,234.50"},
        {"CCur(1.23456)", "Double:1.2346"},
        {"CDbl('2.5') * 2", "Double:5"},
        {"CLng(2.5)", "Long:2"},
        {"CLng(3.5)", "Long:4"},
        {"CInt('12')", "Long:12"},
        {"Year(#7/4/1996#)", "Long:1996"},
        {"Month(#7/4/1996#)", "Long:7"},
        {"Day(#7/4/1996#)", "Long:4"},
        {"DateSerial(1996, 14, 1)", "Date:2/1/1997"},
        {"DateAdd('m', 1, #1/31/1996#)", "Date:2/29/1996"},
        {"DateDiff('d', #7/4/1996#, #7/14/1996#)", "Long:10"},
        {"Weekday(#7/4/1996#)", "Long:5"},
        {"Len('Città')", "Long:5"},
        {"Mid('Città', 4)", "String:tà"},
        {"Mid('Bologna', 2, 3)", "String:olo"},
        {"UCase('città')", "String:CITTÀ"},
        {"LCase('ÀB')", "String:àb"},
        {"Left('Città', 4)", "String:Citt"},
        {"Right('Città', 2)", "String:tà"},
        {"InStr('Bologna', 'LOG')", "Long:3"},
        {"Trim('  x  ')", "String:x"},
        {"Int(-2.5)", "Double:-3"},
        {"Year(Now()) >= 2024", "Long:1"},
        {"Date() <= Now()", "Long:1"},
        {"IsNull(Data)", "Long:-1"},
        {"Switch(Importo Is Null, 'vuoto', True, 'pieno')", "String:vuoto"},
    };
    std::vector<Statement> statements;
    for (const Case& c : cases)
        statements.push_back({QStringLiteral("SELECT %1 FROM Ordini WHERE Numero = 13")
                                  .arg(QString::fromUtf8(c.expr))});
    const QStringList out = run(site, statements);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(out.value(static_cast<qsizetype>(i)).toStdString(),
                  std::string(cases[i].result) + "|\n")
            << cases[i].expr;
}

TEST_F(Engine, WhatIsMissingIsNamed) {
    const QStringList out = run(
        site, {{"SELECT StDev(Importo) FROM Ordini"},
               {"SELECT Sconto([Importo], 2) FROM Ordini"},
               {"TRANSFORM Sum(Importo) SELECT Cliente FROM Ordini GROUP BY Cliente PIVOT Pagato"},
               {"SELECT TOP 10 PERCENT Numero FROM Ordini"},
               {"SELECT * FROM Fornitori"},
               {"SELECT Numero FROM Ordini WHERE Cliente = [Quale cliente?]"},
               {"SELECT Numero FROM Ordini WHERE Cliente = [Forms]![Clienti]![ID]"},
               {"SELECT Numero FROM Ordini WHERE Cliente = ?"}});
    const char* expected[] = {
        "ERR -2147217900 Undefined function 'StDev' in expression.",
        "ERR -2147217900 Undefined function 'Sconto' in expression.",
        "ERR -2147217900 TRANSFORM ... PIVOT (a crosstab query) is not supported by the test "
        "engine",
        "ERR -2147217900 TOP n PERCENT is not supported by the test engine",
        "ERR -2147217865 The Microsoft Jet database engine cannot find the input table or query "
        "'Fornitori'.",
        "ERR -2147217904 No value given for one or more required parameters. (unknown name Quale "
        "cliente?",
        "ERR -2147217904 No value given for one or more required parameters. (the reference "
        "[Forms]![Clienti]",
        "ERR -2147217904 No value given for one or more required parameters.",
    };
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_TRUE(out.value(static_cast<qsizetype>(i)).startsWith(QString::fromUtf8(expected[i])))
            << out.value(static_cast<qsizetype>(i)).toStdString();
}

TEST_F(Engine, RefusesWhatJetRefuses) {
    const AspTable before = site.table("Righe");
    const QStringList out = run(
        site,
        {{"INSERT INTO Righe (Ordine, Riga, Prodotto) VALUES (?, ?, ?)",
          {"n:10", "n:2", "s:Doppione"}},
         {"INSERT INTO Righe (Ordine, Riga, Prodotto) VALUES (?, ?, ?)", {"n:10", "n:3", "null"}},
         {"INSERT INTO Righe (Ordine, Prodotto) VALUES (?, ?)", {"n:10", "s:Senza riga"}},
         {"INSERT INTO Righe (Ordine, Riga, Prodotto) VALUES (?, ?, ?)",
          {"n:10", "n:3", "s:" + QString(31, u'x')}},
         {"UPDATE Righe SET Quantità = ? WHERE Ordine = 10", {"s:cinque"}},
         {"UPDATE Righe SET Riga = 40000 WHERE Ordine = 11"},
         {"UPDATE Ordini SET Data = ? WHERE Numero = 10", {"s:ieri"}},
         {"UPDATE Ordini SET Importo = 'molto' WHERE Numero = 10"},
         {"INSERT INTO Clienti (ID, Nome) VALUES (1, 'Altro')"}});
    const char* expected[] = {
        "ERR -2147467259 The changes you requested to the table were not successful because they "
        "would create duplicate values",
        "ERR -2147467259 The field 'Righe.Prodotto' cannot contain a Null value because the "
        "Required property for this field is set to True.",
        "ERR -2147467259 The field 'Righe.Riga' cannot contain a Null value",
        "ERR -2147467259 The field is too small to accept the amount of data you attempted to add. "
        "Try inserting or pasting less data. (field 'Righe.Prodotto')",
        "ERR -2147217913 Data type mismatch in criteria expression. (field 'Righe.Quantità')",
        "ERR -2147217913 Data type mismatch in criteria expression. (field 'Righe.Riga')",
        "ERR -2147217913 Data type mismatch in criteria expression. (field 'Ordini.Data')",
        "ERR -2147217913 Data type mismatch in criteria expression. (field 'Ordini.Importo')",
        "ERR -2147467259 The changes you requested to the table were not successful because they "
        "would create duplicate values",
    };
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_TRUE(out.value(static_cast<qsizetype>(i)).startsWith(QString::fromUtf8(expected[i])))
            << i << ": " << out.value(static_cast<qsizetype>(i)).toStdString();
    const AspTable after = site.table("Righe");
    EXPECT_EQ(after.rows, before.rows);

    // The same refusals reach a page saving through an updatable recordset (its failed-save path).
    site.setTable("Prodotti", {{"Codice", "Text", true, false, 5}, {"Quantita", "Long"}},
                  {{"A1", 3}});
    AspResponse r = site.get("Scheda.asp", "codice=A1&campo=Quantita&valore=cinque");
    EXPECT_TRUE(r.text().startsWith("ERR -2147217913 Data type mismatch"))
        << r.text().toStdString() << r.error.toStdString();
    r = site.get("Scheda.asp", "codice=A1&nuovo=1&campo=Quantita&valore=1");
    EXPECT_TRUE(r.text().startsWith("ERR -2147467259 The changes you requested"))
        << r.text().toStdString() << r.error.toStdString();
    r = site.get("Scheda.asp", "codice=TROPPOLUNGO&nuovo=1");
    EXPECT_TRUE(r.text().startsWith("ERR -2147467259 The field is too small"))
        << r.text().toStdString() << r.error.toStdString();
    r = site.get("Scheda.asp", "codice=B2&nuovo=1&campo=Quantita&valore=7");
    EXPECT_EQ(r.text().trimmed(), "salvato B2 7") << r.error.toStdString();
    r = site.get("Scheda.asp", "codice=a1&campo=Quantita&valore=4");
    EXPECT_EQ(r.text().trimmed(), "salvato a1 4") << r.error.toStdString();
    EXPECT_EQ(site.table("Prodotti").rows,
              (std::vector<std::vector<QVariant>>{{"a1", 4}, {"B2", 7}}));
}

TEST_F(Engine, TransactionsKeepOnlyWhatWasCommitted) {
    site.setTable("Righe", {{"ID", "Counter", true}, {"Nome", "Text"}});
    struct Case {
        const char* end;
        QStringList rows;
    };
    const Case cases[] = {
        {"commit", {"cambiato", "dentro 1", "dentro 2"}},
        {"rollback", {"prima"}},
        {"end", {"prima"}},    // the page ends with the transaction open
        {"errore", {"prima"}}, // an unhandled error halfway
    };
    for (const Case& c : cases) {
        site.setTable("Righe", {{"ID", "Counter", true}, {"Nome", "Text"}});
        const AspResponse r = site.get("Transazione.asp", QStringLiteral("fine=") + c.end);
        EXPECT_EQ(r.ok(), std::string(c.end) != "errore") << c.end << ": " << r.error.toStdString();
        QStringList names;
        for (const auto& row : site.table("Righe").rows)
            names << row[1].toString();
        EXPECT_EQ(names, c.rows) << c.end;
    }
    // The next request finds the file whole and can write to it (one row before, three in).
    EXPECT_TRUE(site.get("Transazione.asp", "fine=commit").ok());
    EXPECT_EQ(site.table("Righe").rows.size(), 4u);
}

// Northwind's real rows through our own reader.
TEST(EngineFixtures, NorthwindRowsAndSavedQueries) {
    const QString northwind = QStringLiteral(ZOLVENT_FIXTURES_DIR "/northwind.mdb");
    if (!QFileInfo::exists(northwind))
        GTEST_SKIP() << "fixture folder not found: " ZOLVENT_FIXTURES_DIR;
    AspSite site(QStringLiteral(ZOLVENT_VBS_SAMPLES "/engine"));
    const QStringList loaded = site.loadAccess(northwind);
    EXPECT_TRUE(loaded.contains("Order Details")) << loaded.join(", ").toStdString();

    const QStringList out = run(
        site,
        {{"SELECT Customers.CompanyName, Orders.OrderDate, Products.ProductName, [Order "
          "Details].Quantity "
          "FROM ((Customers INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID) INNER "
          "JOIN "
          "([Order Details] INNER JOIN Products ON [Order Details].ProductID = Products.ProductID) "
          "ON Orders.OrderID = [Order Details].OrderID) WHERE Orders.OrderID = ? ORDER BY "
          "Products.ProductName",
          {"n:10248"}},
         {"SELECT Count(*), Sum(Quantity) FROM [Order Details] WHERE OrderID = 10248 AND ProductID "
          "= 42"}});
    EXPECT_EQ(
        out.value(0).toStdString(),
        "String:Vins et alcools Chevalier|Date:8/4/1994|String:Mozzarella di Giovanni|Long:5|\n"
        "String:Vins et alcools Chevalier|Date:8/4/1994|String:Queso Cabrales|Long:12|\n"
        "String:Vins et alcools Chevalier|Date:8/4/1994|String:Singaporean Hokkien Fried "
        "Mee|Long:10|\n");
    EXPECT_EQ(out.value(1).toStdString(), "Long:1|Long:10|\n");
    // The composite key holds: 10248/42 cannot be added twice.
    EXPECT_TRUE(one(site, "INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, "
                          "Discount) VALUES (10248, 42, 1, 1, 0)")
                    .startsWith("ERR -2147467259 The changes you requested"));

    // Every saved query runs, or fails saying what it lacks (a parameter, a function, a crosstab).
    const zolvent::access::Catalogue cat = zolvent::access::readCatalogue(northwind);
    std::vector<Statement> saved;
    QStringList names;
    for (const auto& q : cat.queries) {
        using namespace zolvent::access;
        if (q.name.startsWith(u'~') ||
            (q.type != dbQSelect && q.type != dbQCrosstab && q.type != dbQSetOperation))
            continue;
        saved.push_back({q.sql});
        names << q.name;
    }
    ASSERT_FALSE(saved.empty());
    const QStringList results = run(site, saved, true, true);
    QStringList ran, missing, wrong;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString r = results.value(i);
        if (!r.startsWith(QStringLiteral("ERR ")))
            ran << names[i];
        else if (r.contains(QStringLiteral("Undefined function")) ||
                 r.contains(QStringLiteral("No value given")) ||
                 r.contains(QStringLiteral("not supported by the test engine")))
            missing << names[i] + QStringLiteral(": ") + r.section(u' ', 2).trimmed();
        else
            wrong << names[i] + QStringLiteral(": ") + r.trimmed() + QStringLiteral("\n    ") +
                         saved[static_cast<size_t>(i)].sql;
    }
    std::printf("saved queries run: %lld of %lld\n  %s\nnot run, naming what is missing:\n  %s\n",
                static_cast<long long>(ran.size()), static_cast<long long>(names.size()),
                qPrintable(ran.join(", ")), qPrintable(missing.join(QStringLiteral("\n  "))));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
    EXPECT_GT(ran.size(), names.size() / 2);
}
