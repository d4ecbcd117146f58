// zolvent inspect FILE [--json], run as a real process.

#include "../support/process_run.h"
#include "fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using zolvent::access::test::fixture;

namespace {

using zolvent::tests::ProcessRun;

ProcessRun inspect(const QStringList& args) {
    const ProcessRun r = zolvent::tests::runProcess(
        QStringLiteral(ZOLVENT_CLI_PATH), QStringList{QStringLiteral("inspect")} + args);
    if (!r.finished())
        ADD_FAILURE() << r.report();
    return r;
}

} // namespace

TEST(AccessInspect, JsonListsEveryTableAndQuery) {
    REQUIRE_FIXTURE("northwind.mdb");
    const ProcessRun r = inspect({fixture(QStringLiteral("northwind.mdb")), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    const QJsonArray tables = o.value(u"tables").toArray();
    bool system = false;
    QJsonObject details;
    for (const auto& t : tables) {
        system = system || t.toObject().value(u"name").toString() == u"MSysObjects";
        if (t.toObject().value(u"name").toString() == u"Order Details")
            details = t.toObject();
    }
    EXPECT_TRUE(system);
    EXPECT_EQ(details.value(u"primaryKey").toArray(), QJsonArray({"OrderID", "ProductID"}));
    // With the properties Access keeps, those at their defaults left out.
    EXPECT_EQ(details.value(u"fields").toArray().first().toObject(),
              QJsonObject({{"name", "OrderID"},
                           {"type", 4},
                           {"size", 4},
                           {"caption", "Order ID"},
                           {"description", "Same as Order ID in Orders table."},
                           {"lookup", QJsonObject{{"displayControl", 109}}}}));
    EXPECT_EQ(details.value(u"description").toString(),
              "Details on products, quantities, and prices for each order in the Orders table.");
    const QJsonObject product = details.value(u"fields").toArray().at(1).toObject();
    EXPECT_EQ(
        product.value(u"lookup").toObject(),
        QJsonObject({{"displayControl", 111},
                     {"rowSourceType", "Table/Query"},
                     {"rowSource", "SELECT DISTINCTROW [ProductID],[ProductName] FROM Products "
                                   "ORDER BY [ProductName];"},
                     {"boundColumn", 1},
                     {"columnCount", 2},
                     {"columnWidths", "0"},
                     {"limitToList", true}}));
    EXPECT_TRUE(product.value(u"required").toBool());
    const QJsonArray queries = o.value(u"queries").toArray();
    ASSERT_FALSE(queries.isEmpty());
    const QJsonObject q = queries.first().toObject();
    for (const char* key : {"name", "type", "sql", "columns"})
        EXPECT_TRUE(q.contains(QLatin1String(key))) << key;
    const QJsonObject col = q.value(u"columns").toArray().first().toObject();
    for (const char* key : {"name", "type", "size", "sourceTable"})
        EXPECT_TRUE(col.contains(QLatin1String(key))) << key;
}

TEST(AccessInspect, TextAndErrors) {
    REQUIRE_FIXTURE("querytest-v2000.mdb");
    const ProcessRun text = inspect({fixture(QStringLiteral("querytest-v2000.mdb"))});
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains("Table1"));
    EXPECT_TRUE(text.out.contains("INNER JOIN"));

    REQUIRE_FIXTURE("bad/hang-1.mdb");
    const ProcessRun bad = inspect({fixture(QStringLiteral("bad/hang-1.mdb"))});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("hang-1.mdb"));

    const ProcessRun usage = inspect({});
    EXPECT_EQ(usage.exitCode, 2);
}
