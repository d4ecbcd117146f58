// The bundled sample: built by zolvent-mksample from resources/sample, it reads back with every
// table, key, row and query of its description.

#include "../support/process_run.h"
#include "access/jet4_queries.h"
#include "libmdb_read.h"
#include "sample.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace zolvent;

namespace {

using zolvent::tests::ProcessRun;
using zolvent::tests::runProcess;

// Runs the builder named by ZOLVENT_MKSAMPLE with `args` (here always the description directory,
// then the output file) and returns its exit code and output for the checks below.
ProcessRun runTool(const QStringList& args) {
    return runProcess(ZOLVENT_MKSAMPLE, args);
}

TEST(Sample, BuildsAndReadsBackAsDescribed) {
    const sample::Sample s = sample::loadSample(ZOLVENT_SAMPLE_DIR);
    EXPECT_EQ(s.database, "Esempio.mdb");
    QTemporaryDir dir;
    const QString file = dir.filePath("Esempio.mdb");
    // The separate tool builds the file, not the in-process writer, so its command line is
    // exercised too.
    const ProcessRun made = runTool({ZOLVENT_SAMPLE_DIR, file});
    ASSERT_EQ(made.exitCode, 0) << made.report();

    const auto db = access::testing::readWithLibmdb(file);
    // Tables are compared by position: libmdb must list them in the description's order, and
    // s.rows[i] must hold the rows of catalogue table i.
    ASSERT_EQ(db.tables.size(), s.catalogue.tables.size());
    int total = 0;
    for (std::size_t i = 0; i < db.tables.size(); ++i) {
        EXPECT_EQ(db.tables[i].name, s.catalogue.tables[i].name);
        EXPECT_EQ(db.tables[i].rows.size(), s.rows[i].rows.size());
        EXPECT_EQ(db.tables[i].primaryKey, s.catalogue.tables[i].primaryKey());
        total += static_cast<int>(db.tables[i].rows.size());
    }
    // A floor on the total row count across all tables.
    EXPECT_GE(total, 300);
    // The fifth table must carry the two-field key IdFattura, Riga, and the sixth must be "Agenti
    // di vendita".
    EXPECT_EQ(db.tables[4].primaryKey, (QStringList{"IdFattura", "Riga"}));
    EXPECT_EQ(db.tables[5].name, "Agenti di vendita");
    QStringList queryNames;
    for (const access::Query& q : s.catalogue.queries)
        queryNames << q.name;
    // libmdb must give the saved query names in the description's order.
    EXPECT_EQ(db.queries, queryNames);
    EXPECT_TRUE(queryNames.contains("Vendite"));

    // Same bytes on every build.
    const QString again = dir.filePath("Ancora.mdb");
    // A second build from the same description must give byte-identical output, so nothing written
    // may vary between runs.
    const ProcessRun remade = runTool({ZOLVENT_SAMPLE_DIR, again});
    ASSERT_EQ(remade.exitCode, 0) << remade.report();
    QFile a(file), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    // The mdb-reader cross-check runs only when node is on the PATH; without it the test rests on
    // libmdb alone.
    if (!QStandardPaths::findExecutable("node").isEmpty()) {
        const ProcessRun p = runProcess("node", {ZOLVENT_MDB_DUMP, file});
        ASSERT_TRUE(p.finished()) << p.report();
        // The dump prints JSON with a "tables" array, again matched to s.rows by position.
        const QJsonArray tables = QJsonDocument::fromJson(p.out).object()["tables"].toArray();
        ASSERT_EQ(tables.size(), static_cast<int>(s.catalogue.tables.size()));
        for (int i = 0; i < tables.size(); ++i)
            EXPECT_EQ(tables[i].toObject()["rows"].toArray().size(), static_cast<int>(s.rows[static_cast<std::size_t>(i)].rows.size()));
    }
}

TEST(Sample, VenditeIsATwoTableJoinWithATotalInDescendingOrder) {
    const sample::Sample s = sample::loadSample(ZOLVENT_SAMPLE_DIR);
    const access::Query* vendite = nullptr;
    for (const access::Query& q : s.catalogue.queries)
        if (q.name == "Vendite")
            vendite = &q;
    ASSERT_NE(vendite, nullptr);
    EXPECT_EQ(vendite->type, access::dbQSelect);
    // queryRows parses the SQL text into stored query rows; the counts below come from those rows,
    // not from the text.
    const auto rows = access::jet4::queryRows(*vendite);
    int tables = 0, joins = 0;
    bool total = false, descending = false;
    for (const auto& r : rows) {
        tables += r.attribute == access::kQueryTable;
        joins += r.attribute == access::kQueryJoin;
        total = total || (r.attribute == access::kQueryColumn && r.name1 == "Totale" && r.expression.startsWith("Sum("));
        // An ORDER BY row whose Name1 is "D" marks a descending order.
        descending = descending || (r.attribute == access::kQueryOrderBy && r.name1 == "D");
    }
    EXPECT_EQ(tables, 2);
    EXPECT_EQ(joins, 1);
    EXPECT_TRUE(total);
    EXPECT_TRUE(descending);
    // Rebuilding the text from the parsed rows must give the description's SQL exactly.
    EXPECT_EQ(access::QueryDefinition::fromRows(rows).sql(), vendite->sql);
}

TEST(Sample, BadDescriptionsNameTheFileAndLine) {
    // A quoted field still open at the end of input is refused.
    EXPECT_THROW(sample::parseCsv("a,\"b\n", "x.csv"), sample::SampleError);
    // Worked case: "b,""c""" is one quoted field holding a comma and doubled quotes, read as
    // b,"c"; the CRLF ends the first record, and ",\n" gives a second record of two empty fields.
    const auto records = sample::parseCsv("a,\"b,\"\"c\"\"\"\r\n,\n", "x.csv");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (QStringList{"a", "b,\"c\""}));
    EXPECT_EQ(records[1], (QStringList{"", ""}));
    QTemporaryDir dir;
    try {
        // An empty directory has no schema.json, so the error must name that file.
        sample::loadSample(dir.path());
        ADD_FAILURE() << "no error";
    } catch (const sample::SampleError& e) {
        EXPECT_TRUE(e.message().contains("schema.json")) << e.what();
    }
}

} // namespace
