// SQL rebuilt from MSysQueries rows: the cases the fixtures do not show.

#include "access/catalogue.h"
#include "access/query_definition.h"

#include <gtest/gtest.h>

using namespace zolvent::access;

namespace {

QueryRow row(int attribute, std::optional<int> flag, const char* name1 = "", const char* name2 = "",
             const char* expression = "") {
    return {attribute, QString::fromUtf8(name1), QString::fromUtf8(name2),
            QString::fromUtf8(expression), flag};
}

QString sql(const std::vector<QueryRow>& rows) {
    return QueryDefinition::fromRows(rows).sql();
}

} // namespace

TEST(QuerySql, SelectClausesAndOptions) {
    const struct {
        const char* what;
        std::vector<QueryRow> rows;
        const char* expected;
    } cases[] = {
        {"select all fields with a bracketed table and TOP PERCENT",
         {row(1, 1), row(3, 1 | 16 | 32, "25"), row(5, {}, "Order Details"),
          row(11, {}, "D", "", "[Quantity]"), row(11, {}, "", "", "[OrderID]")},
         "SELECT TOP 25 PERCENT *\r\nFROM [Order Details]\r\nORDER BY [Quantity] DESC, "
         "[OrderID];\r\n"},
        {"alias with a blank, parameters, owner access",
         {row(1, 1), row(2, 8, "Dal"), row(2, 4, "Quanti"), row(3, 4), row(5, {}, "Ordini", "O"),
          row(6, 0, "Data ordine", "", "O.Data"), row(8, {}, "", "", "O.Data>=[Dal]")},
         "PARAMETERS Dal DateTime, Quanti Long;\r\nSELECT O.Data AS [Data ordine]\r\nFROM Ordini "
         "AS O\r\n"
         "WHERE O.Data>=[Dal]\r\nWITH OWNERACCESS OPTION;\r\n"},
        {"a join whose right side is a join, and a table outside any join",
         {row(1, 1), row(5, {}, "A"), row(5, {}, "B"), row(5, {}, "C"), row(5, {}, "D"),
          row(6, 0, "", "", "A.x"), row(7, 1, "B", "C", "B.id=C.id"),
          row(7, 2, "A", "B", "A.id=B.id")},
         "SELECT A.x\r\nFROM A LEFT JOIN (B INNER JOIN C ON B.id=C.id) ON A.id=B.id, D;\r\n"},
        {"append of values without a table",
         {row(1, 3, "T"), row(6, 0, "", "a", "1"), row(6, 0, "", "b", "\"x\"")},
         "INSERT INTO T (a, b)\r\nSELECT 1, \"x\";\r\n"},
        {"external database",
         {row(1, 1), row(4, {}, "C:\\dati\\altro.mdb"), row(5, {}, "Clienti"),
          row(6, 0, "", "", "Nome")},
         "SELECT Nome\r\nFROM Clienti IN 'C:\\dati\\altro.mdb';\r\n"},
        {"delete of unique records from a join",
         {row(1, 5), row(3, 8), row(5, {}, "Ordini"), row(5, {}, "Clienti"),
          row(6, 0, "", "", "Ordini.*"), row(7, 1, "Ordini", "Clienti", "Ordini.Id=Clienti.Id"),
          row(8, {}, "", "", "Clienti.Nome=\"x\"")},
         "DELETE DISTINCTROW Ordini.*\r\nFROM Ordini INNER JOIN Clienti ON "
         "Ordini.Id=Clienti.Id\r\nWHERE Clienti.Nome=\"x\";\r\n"},
        {"union of three parts without ALL, ordered",
         {row(1, 9), row(3, 3), row(5, {}, "", "X7YZ_____1", "SELECT a FROM t\r\n"),
          row(5, {}, "", "X7YZ_____2", "SELECT a FROM u"),
          row(5, {}, "", "X7YZ_____3", "SELECT a FROM v"), row(11, {}, "", "", "a")},
         "SELECT a FROM t\r\nUNION SELECT a FROM u\r\nUNION SELECT a FROM v\r\nORDER BY a;\r\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(sql(k.rows).toStdString(), std::string(k.expected));
    }
}

TEST(QuerySql, TypesNamesAndStoredText) {
    const struct {
        int kind;
        int dao;
    } kinds[] = {{1, dbQSelect}, {2, dbQMakeTable},      {3, dbQAppend},
                 {4, dbQUpdate}, {5, dbQDelete},         {6, dbQCrosstab},
                 {7, dbQDDL},    {8, dbQSQLPassThrough}, {9, dbQSetOperation}};
    for (const auto& k : kinds)
        EXPECT_EQ(QueryDefinition::fromRows({row(1, k.kind)}).daoType(), k.dao) << k.kind;

    EXPECT_EQ(sqlName(QStringLiteral("Clienti")), QStringLiteral("Clienti"));
    EXPECT_EQ(sqlName(QStringLiteral("Order Details")), QStringLiteral("[Order Details]"));
    EXPECT_EQ(sqlName(QStringLiteral("2010")), QStringLiteral("[2010]"));
    EXPECT_EQ(sqlName(QStringLiteral("Città")), QStringLiteral("Città"));

    // Stored text keeps its own final line break.
    EXPECT_EQ(sql({row(1, 7, "", "", "DROP TABLE T;\r\n")}), QStringLiteral("DROP TABLE T;\r\n"));
}
