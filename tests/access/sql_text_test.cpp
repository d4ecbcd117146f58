// Access SQL text walked outside its quoted parts, with the options its readers use.

#include "access/sql_text.h"

#include <gtest/gtest.h>

using namespace zolvent::access;

namespace {

// The top-level characters of `text` and how the walk ended.
struct Walk {
    QString top;
    SqlFault fault;
};

Walk walk(const QString& text, const SqlScanOptions& options) {
    Walk w{{}, SqlFault::None};
    w.fault = forEachTopLevel(text, options, [&](qsizetype i) {
                  w.top += text[i];
                  return true;
              }).fault;
    return w;
}

} // namespace

TEST(SqlText, QuotedPartsAndParenthesesHideWhatTheyHold) {
    const SqlScanOptions plain{};
    const SqlScanOptions noBrackets{.brackets = false};
    const SqlScanOptions dates{.dates = true};
    const SqlScanOptions strict{.strict = true};
    const struct {
        const char* what;
        const char* text;
        SqlScanOptions options;
        const char* top;
        SqlFault fault;
    } cases[] = {
        {"strings of both kinds", "a,'b,c',\"d,e\",f", plain, "a,,,f", SqlFault::None},
        {"brackets inside a string", "x='[a,b' , y", plain, "x= , y", SqlFault::None},
        {"quotes inside brackets", "[O'Hara],[Say \"hi\"],z", plain, ",,z", SqlFault::None},
        {"parentheses inside brackets", "[Costo (euro)],k", plain, ",k", SqlFault::None},
        {"doubled quotes stay one string", "\"a\"\"b,c\"\",d\",e", plain, ",e", SqlFault::None},
        {"doubled apostrophes", "'it''s, ok',e", plain, ",e", SqlFault::None},
        {"parentheses with strings in them", "f(\")\",g(1,2)),h", plain, "f,h", SqlFault::None},
        {"dates are text by default", "#1/2/2020#/3", plain, "#1/2/2020#/3", SqlFault::None},
        {"dates as literals", "#1/2/2020#/3", dates, "/3", SqlFault::None},
        {"dates with a quote in them", "#12:00'#,x", dates, ",x", SqlFault::None},
        {"brackets as plain characters", "[a,b]", noBrackets, "[a,b]", SqlFault::None},
        {"unclosed string ends the walk", "a,'b,c", plain, "a,", SqlFault::UnclosedString},
        {"unclosed bracket ends the walk", "a,[b,c", plain, "a,", SqlFault::UnclosedBracket},
        {"unclosed date ends the walk", "a,#1/2", dates, "a,", SqlFault::UnclosedDate},
        {"unclosed parenthesis", "a,(b", plain, "a,", SqlFault::UnclosedParenthesis},
        {"stray parenthesis passed over", "a),b", plain, "a,b", SqlFault::None},
        {"stray parenthesis refused", "a),b", strict, "a", SqlFault::ExtraParenthesis},
    };
    for (const auto& c : cases) {
        const Walk w = walk(QString::fromUtf8(c.text), c.options);
        EXPECT_EQ(w.top, QString::fromUtf8(c.top)) << c.what;
        EXPECT_EQ(w.fault, c.fault) << c.what;
    }
}

TEST(SqlText, SplitAndBalance) {
    EXPECT_EQ(splitTopLevel(u"Nome, Left([a,b], 2), 'x,y'", u','),
              (QStringList{"Nome", " Left([a,b], 2)", " 'x,y'"}));
    EXPECT_EQ(splitTopLevel(u"[Order Details].[Unit.Price]", u'.'),
              (QStringList{"[Order Details]", "[Unit.Price]"}));
    for (const char* whole : {"(a)", "(\")\")", "(a)(b)", "'('", "[(]"})
        EXPECT_TRUE(balancedSql(QString::fromUtf8(whole))) << whole;
    for (const char* broken : {"a)(b", "(a", "'a", "[a", "a)"})
        EXPECT_FALSE(balancedSql(QString::fromUtf8(broken))) << broken;
}

namespace {

// "expression=alias" per item (just the expression when it has no alias), joined with " ; ".
QString items(const SelectText& s) {
    QStringList out;
    for (const SqlItem& i : s.items)
        out << (i.alias.isEmpty() ? i.expression : i.expression + u'=' + i.alias);
    return out.join(QStringLiteral(" ; "));
}

} // namespace

// The one reading of a query's text that the reader, the writer, the catalogue and the single
// page share: keywords, commas and parentheses count only outside strings, [names], #dates# and
// sub-queries.
TEST(SqlText, SelectListsAndClauses) {
    const struct {
        const char* sql;
        const char* items;
        const char* from;
        const char* where;
        const char* order;
    } cases[] = {
        {"SELECT Nome, 'A FROM B' AS Nota FROM Clienti", "Nome ; 'A FROM B'=Nota", "Clienti", "",
         ""},
        {"SELECT Nome, 'a, b' AS X, \"c,d\", Left(Nome, 2) FROM T", "Nome ; 'a, b'=X ; \"c,d\" ; Left(Nome, 2)",
         "T", "", ""},
        {"select Nome from T where Nome = 'x'' FROM y' order by Nome", "Nome", "T", "Nome = 'x'' FROM y'",
         "Nome"},
        {"SELECT [Order Details].[Unit Price], [a,b] AS [c d], [Ship from].Citta\r\nFROM [Order "
         "Details], [Ship from];\r\n",
         "[Order Details].[Unit Price] ; [a,b]=c d ; [Ship from].Citta", "[Order Details], [Ship from]", "", ""},
        {"SELECT Format(O.Data,\"yyyy\") AS Anno, O.Id FROM O ORDER BY O.Id DESC, O.Data;",
         "Format(O.Data,\"yyyy\")=Anno ; O.Id", "O", "", "O.Id DESC, O.Data"},
        {"SELECT DISTINCTROW TOP 10 PERCENT P.Nome AS N FROM P", "P.Nome=N", "P", "", ""},
        {"SELECT DISTINCT Citta FROM Clienti", "Citta", "Clienti", "", ""},
        {"PARAMETERS [Da data] DateTime, [A, data] Text ( 255 );\r\nSELECT O.Data FROM O WHERE "
         "O.Data > [Da data];",
         "O.Data", "O", "O.Data > [Da data]", ""},
        {"SELECT x FROM t WHERE d BETWEEN #1/2/2020# AND #3/4/2020# ORDER BY x", "x", "t",
         "d BETWEEN #1/2/2020# AND #3/4/2020#", "x"},
        {"SELECT a, (SELECT Max(b) FROM u WHERE u.k = t.k) AS m FROM t ORDER BY a",
         "a ; (SELECT Max(b) FROM u WHERE u.k = t.k)=m", "t", "", "a"},
        {"SELECT x FROM (SELECT x FROM t WHERE y IN (1, 2)) AS s GROUP BY x", "x",
         "(SELECT x FROM t WHERE y IN (1, 2)) AS s", "", ""},
        {"SELECT a FROM t WHERE a > 1 UNION SELECT b FROM u ORDER BY a", "a", "t", "a > 1", ""},
        {"SELECT Products.*, Categories.CategoryName FROM Categories INNER JOIN Products ON "
         "Categories.CategoryID = Products.CategoryID",
         "Products.* ; Categories.CategoryName",
         "Categories INNER JOIN Products ON Categories.CategoryID = Products.CategoryID", "", ""},
        {"SELECT [Costo (euro)] AS Costo, [O'Hara].Nome FROM [O'Hara]",
         "[Costo (euro)]=Costo ; [O'Hara].Nome", "[O'Hara]", "", ""},
        // Not a SELECT, or not whole: no items.
        {"UPDATE Clienti SET Nome = 'x';", "", "", "", ""},
        {"SELECT a FROM t WHERE b = 'open", "", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const SelectText s = parseSelect(QString::fromUtf8(c.sql));
        EXPECT_EQ(items(s), QString::fromUtf8(c.items)) << c.sql;
        EXPECT_EQ(s.clauses.from, QString::fromUtf8(c.from)) << c.sql;
        EXPECT_EQ(s.clauses.where, QString::fromUtf8(c.where)) << c.sql;
        EXPECT_EQ(s.clauses.orderBy, QString::fromUtf8(c.order)) << c.sql;
    }
    // A clause named twice at the top level is not one statement.
    EXPECT_FALSE(splitClauses(u"SELECT a FROM t FROM u").fault.isEmpty());
    EXPECT_TRUE(splitClauses(u"SELECT a FROM t WHERE b IN (SELECT c FROM u WHERE d = 1)").fault.isEmpty());
}

TEST(SqlText, WordsNamesAndReferences) {
    EXPECT_EQ(keywordAt(u"ORDER  BY x", 0, u"ORDER BY"), 9);
    EXPECT_EQ(keywordAt(u"ORDERBY x", 0, u"ORDER BY"), 0);
    EXPECT_EQ(keywordAt(u"xFROM y", 1, u"FROM"), 0);
    EXPECT_EQ(keywordAt(u"FROMx", 0, u"FROM"), 0);
    EXPECT_EQ(findKeyword(u"a 'FROM' [FROM] (FROM) from b", u"FROM"), 23);
    EXPECT_EQ(findKeyword(u"a; b", u";"), 1);
    for (const auto& [in, out] : {std::pair{"[Order Details]", "Order Details"},
                                  {" Orders ", "Orders"},
                                  {"[Forms]![F]![Start]", "[Forms]![F]![Start]"},
                                  {"[a].[b]", "[a].[b]"}})
        EXPECT_EQ(unbracket(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    const SqlItem bare = splitAlias(u"[Order Details]  od", true);
    EXPECT_EQ(bare.expression, u"[Order Details]"_qs);
    EXPECT_EQ(bare.alias, u"od"_qs);
    EXPECT_EQ(splitAlias(u"Sum(x AS y) AS [Tot ale]").alias, u"Tot ale"_qs);
    EXPECT_EQ(splitAlias(u"'a AS b'").alias, QString());

    const auto refs = [](const char* e) {
        QStringList out;
        for (const SqlReference& r : sqlReferences(QString::fromUtf8(e)))
            out << (r.table.isEmpty() ? r.field : r.table + u'.' + r.field);
        return out.join(u' ');
    };
    EXPECT_EQ(refs("Count(Ordini.Id)"), u"Ordini.Id"_qs);
    EXPECT_EQ(refs("CCur([Order Details].UnitPrice*[Quantity]*(1-[Discount])/100)*100"),
              u"Order Details.UnitPrice Quantity Discount"_qs);
    EXPECT_EQ(refs("IIf(IsNull(a) Or b Like 'x.y', #1/2/2020#, 1.5) & \"c.d\""), u"a b"_qs);
    EXPECT_EQ(refs("Not [Done] And T.*"), u"Done T.*"_qs);
    EXPECT_EQ(refs("[Forms]![Dialog]![Start]"), u"Dialog.Start"_qs);
}
