// Rows of a table in pages, with typed values, for the data grid.

#include "access/reader.h"
#include "fixtures.h"

#include <QDateTime>

using namespace zolvent::access;
using zolvent::access::test::fixture;

TEST(AccessRows, PagesOfTypedValues) {
    REQUIRE_FIXTURE("northwind.mdb");
    const QString nw = fixture(QStringLiteral("northwind.mdb"));

    const RowPage shippers = readRows(nw, QStringLiteral("Shippers"), 0, 100);
    ASSERT_EQ(shippers.columns.size(), 3u);
    ASSERT_EQ(shippers.rows.size(), 3u);
    EXPECT_TRUE(shippers.atEnd);
    EXPECT_EQ(shippers.rows[0][0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(shippers.rows[0][0].toLongLong(), 1);
    EXPECT_EQ(shippers.rows[0][1].toString(), QStringLiteral("Speedy Express"));

    // A page in the middle: one row, more to come.
    const RowPage second = readRows(nw, QStringLiteral("shippers"), 1, 1);
    ASSERT_EQ(second.rows.size(), 1u);
    EXPECT_EQ(second.first, 1);
    EXPECT_FALSE(second.atEnd);
    EXPECT_EQ(second.rows[0][0].toLongLong(), 2);
    const RowPage past = readRows(nw, QStringLiteral("Shippers"), 10, 5);
    EXPECT_TRUE(past.rows.empty());
    EXPECT_TRUE(past.atEnd);

    const RowPage orders = readRows(nw, QStringLiteral("Orders"), 0, 1);
    ASSERT_EQ(orders.rows.size(), 1u);
    for (std::size_t i = 0; i < orders.columns.size(); ++i) {
        const QVariant& v = orders.rows[0][i];
        SCOPED_TRACE(qPrintable(orders.columns[i].name));
        switch (orders.columns[i].type) {
        case dbDate:
            if (!v.isNull()) {
                EXPECT_EQ(v.typeId(), QMetaType::QDateTime);
                EXPECT_TRUE(v.toDateTime().isValid());
                EXPECT_GE(v.toDateTime().date().year(), 1990);
            }
            break;
        case dbCurrency:
            EXPECT_EQ(v.typeId(), QMetaType::Double);
            break;
        case dbText:
            EXPECT_EQ(v.typeId(), QMetaType::QString);
            break;
        default:
            break;
        }
    }

    const RowPage products = readRows(nw, QStringLiteral("Products"), 0, 200);
    EXPECT_EQ(products.rows.size(), 77u);
    EXPECT_EQ(products.tableRows, 77);
    int discontinued = 0;
    for (const auto& row : products.rows) {
        EXPECT_EQ(row.back().typeId(), QMetaType::Bool);
        discontinued += row.back().toBool() ? 1 : 0;
    }
    EXPECT_GT(discontinued, 0);
    EXPECT_LT(discontinued, 77);
}

TEST(AccessRows, NullsDecimalsAndAMissingTable) {
    REQUIRE_FIXTURE("northwind.mdb");
    const QString nw = fixture(QStringLiteral("northwind.mdb"));
    // Region is empty for most customers.
    const RowPage customers = readRows(nw, QStringLiteral("Customers"), 0, 200);
    std::size_t region = 0;
    while (region < customers.columns.size() && customers.columns[region].name != u"Region")
        ++region;
    ASSERT_LT(region, customers.columns.size());
    int empty = 0;
    for (const auto& row : customers.rows)
        if (row[region].toString().isEmpty())
            ++empty;
    EXPECT_GT(empty, 0);

    try {
        readRows(nw, QStringLiteral("Nessuna tabella"), 0, 10);
        ADD_FAILURE() << "no error for a missing table";
    } catch (const AccessError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nessuna tabella")));
        EXPECT_TRUE(e.message().contains(nw));
    }

    REQUIRE_FIXTURE("numeric-v2000.mdb");
    const Catalogue c = readCatalogue(fixture(QStringLiteral("numeric-v2000.mdb")));
    for (const Table& t : c.tables) {
        if (t.isSystem() || t.name.startsWith(QStringLiteral("MSys")))
            continue;
        const RowPage page = readRows(fixture(QStringLiteral("numeric-v2000.mdb")), t.name, 0, 5);
        for (const auto& row : page.rows)
            for (std::size_t i = 0; i < row.size(); ++i)
                if (page.columns[i].type == dbDecimal && !row[i].isNull()) {
                    EXPECT_EQ(row[i].typeId(), QMetaType::Double);
                }
    }
}
