// The rows of a saved query as Jet writes them, and the damage that makes them other.

#include "access/query_rows_check.h"

#include <gtest/gtest.h>

using namespace zolvent::access;

namespace {

QueryRow row(int attribute, std::optional<int> flag = std::nullopt, QString name1 = {},
             QString name2 = {}, QString expression = {}) {
    QueryRow r;
    r.attribute = attribute;
    r.flag = flag;
    r.name1 = std::move(name1);
    r.name2 = std::move(name2);
    r.expression = std::move(expression);
    return r;
}

// TRANSFORM Count(T.a) SELECT T.b FROM T GROUP BY T.b PIVOT T.c, as Access stores it.
std::vector<QueryRow> crosstab() {
    return {row(kQueryStart, 0),
            row(kQueryType, kStoredCrosstab),
            row(kQueryTable, std::nullopt, "T"),
            row(kQueryColumn, 0, "CountOfa", {}, "Count(T.a)"),
            row(kQueryColumn, 2, {}, {}, "T.b"),
            row(kQueryColumn, 1, {}, {}, "T.c"),
            row(kQueryGroupBy, 0, {}, {}, "T.b"),
            row(kQueryGroupBy, 1, {}, {}, "T.c"),
            row(kQueryEnd)};
}
constexpr std::uint32_t kCrosstabFlags = 16;

} // namespace

TEST(QueryRowsCheck, AnIntactCrosstabPasses) {
    EXPECT_EQ(queryRowsFault("X", kCrosstabFlags, crosstab()), QString());
}

TEST(QueryRowsCheck, ACrosstabWithoutItsColumnHeadingIsAnotherQuery) {
    auto rows = crosstab();
    rows[5].flag = 0; // PIVOT T.c damaged into a second value
    EXPECT_TRUE(queryRowsFault("X", kCrosstabFlags, rows).contains("campi incrociati"));
}

TEST(QueryRowsCheck, ValuesEveryAccessFileHoldsAreThere) {
    auto rows = crosstab();
    rows[6].flag.reset(); // a GROUP BY without its Flag
    EXPECT_TRUE(queryRowsFault("X", kCrosstabFlags, rows).contains("senza Flag"));
    rows = crosstab();
    rows[4].expression.clear(); // a column without its expression
    EXPECT_TRUE(queryRowsFault("X", kCrosstabFlags, rows).contains("senza espressione"));
}

TEST(QueryRowsCheck, ControlCharactersAndLvExtraOutOfPlace) {
    auto rows = crosstab();
    rows[3].expression = QStringLiteral("Count\u0089T.a)");
    EXPECT_TRUE(queryRowsFault("X", kCrosstabFlags, rows).contains("U+0089"));
    rows = crosstab();
    rows[3].extra = 1845512448;
    EXPECT_TRUE(queryRowsFault("X", kCrosstabFlags, rows).contains("LvExtra"));
    // the size of a Text parameter is its place
    std::vector<QueryRow> parameter = {row(kQueryStart, 0), row(kQueryParameter, 10, "Nome"),
                                       row(kQueryTable, std::nullopt, "T"),
                                       row(kQueryColumn, 0, {}, {}, "T.a"), row(kQueryEnd)};
    parameter[1].extra = 40;
    EXPECT_EQ(queryRowsFault("P", 0, parameter), QString());
}

TEST(QueryRowsCheck, ARowMovedFromAnotherQueryNamesItsTables) {
    auto rows = crosstab();
    rows.insert(rows.end() - 1, row(kQueryGroupBy, 0, {}, {}, "Table3.col2"));
    EXPECT_TRUE(queryRowsFault("X", kCrosstabFlags, rows).contains("nomina Table3"));
    // an alias is a table of the query
    rows = crosstab();
    rows[2].name2 = "Alias";
    rows.insert(rows.end() - 1, row(kQueryOrderBy, std::nullopt, {}, {}, "[Alias].[b]"));
    EXPECT_EQ(queryRowsFault("X", kCrosstabFlags, rows), QString());
}

TEST(QueryRowsCheck, QualifiersLeaveTextsDatesAndNumbersOut) {
    EXPECT_EQ(qualifiers(QStringLiteral("[Order Details].[Quantity]*T.x + 1.5 + \"a.b\" + #1.1.2000# "
                                        "+ 'c.d' + Sum(U.y)")),
              (QStringList{"Order Details", "T", "U"}));
    EXPECT_EQ(qualifiers(QStringLiteral("[Forms]![Ordini]![Id]")), QStringList());
}
