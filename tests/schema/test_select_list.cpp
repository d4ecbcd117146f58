#include "schema/select_list.h"

#include <gtest/gtest.h>

using namespace zolvent::schema;

namespace {

struct Case {
    const char* sql;
    // "campo/alias/prefisso" per column, joined with ";".
    const char* columns;
};

QString describe(const std::vector<ColonnaSelect>& cols) {
    QStringList out;
    for (const ColonnaSelect& c : cols)
        out << c.campo + u'/' + c.alias + u'/' + c.prefisso;
    return out.join(u';');
}

const Case kCases[] = {
    // Names and aliases in lower case, the table part dropped.
    {"SELECT Clienti.Nome, Clienti.Citta AS Luogo\r\nFROM Clienti;\r\n", "nome//clienti;citta/luogo/clienti"},
    {"SELECT Count(Ordini.Id) AS Totale FROM Ordini;", "id/totale/ordini"},
    {"SELECT Nome FROM Clienti", "nome//"},
    // Brackets and blanks in names; the qualifying table keeps its blanks.
    {"SELECT [Order Details].[Unit Price], [Order Details].OrderID FROM [Order Details];",
     "unit price//order details;orderid//order details"},
    // Commas inside a function call do not split the column.
    {"SELECT Format(Orders.ShippedDate,\"yyyy\") AS Anno, Orders.OrderID FROM Orders;",
     "shippeddate,\"yyyy\"/anno/orders;orderid//orders"},
    // DISTINCTROW, DISTINCT, TOP and a PARAMETERS declaration are not columns.
    {"SELECT DISTINCTROW TOP 10 Products.ProductName AS Nome, Products.UnitPrice FROM Products;",
     "productname/nome/products;unitprice//products"},
    {"SELECT DISTINCT Citta FROM Clienti;", "citta//"},
    {"PARAMETERS [Da data] DateTime, [A data] DateTime;\r\nSELECT Orders.OrderDate FROM Orders;",
     "orderdate//orders"},
    // The text of a query may name "from" inside a bracketed name.
    {"SELECT [Ship from].Citta FROM [Ship from];", "citta//ship from"},
    // Quotes and parentheses inside bracketed names are part of the names.
    {"SELECT [O'Hara].Nome, [Costo (euro)] AS Costo, [a,b] FROM [O'Hara];",
     "nome//o'hara;costo (euro)/costo/;a,b//"},
    // No SELECT: no columns.
    {"UPDATE Clienti SET Nome = 'x';", ""},
    {"DELETE Clienti.* FROM Clienti;", ""},
    {"", ""},
};

} // namespace

TEST(SelectList, ColumnsOfTheSelectList) {
    for (const Case& c : kCases) {
        EXPECT_EQ(describe(colonneSelect(QString::fromUtf8(c.sql))), QString::fromUtf8(c.columns)) << c.sql;
    }
}

TEST(SelectList, TablesAndAliasesOfTheFromClause) {
    const TabelleFrom f = tabelleFrom(QStringLiteral(
        "SELECT c.Nome, [Order Details].Qta FROM Clienti AS c INNER JOIN ([Order Details] INNER JOIN Ordini ON "
        "[Order Details].Id = Ordini.Id) ON c.Id = Ordini.IdCliente WHERE c.Nome <> 'x' ORDER BY c.Nome;"));
    EXPECT_EQ(f.alias.value(QStringLiteral("c")), QStringLiteral("clienti"));
    for (const char* t : {"clienti", "order details", "ordini"})
        EXPECT_TRUE(f.tabelle.contains(QString::fromLatin1(t))) << t;
    // The WHERE and ORDER BY clauses are not searched.
    EXPECT_FALSE(f.tabelle.contains(QStringLiteral("x")));
}
