// Files the writer makes, read by jetcheck: an independent reader that opens objects by name
// through the catalogue's index and finds every row again through every index, as Jet does.

#include "access/catalogue.h"
#include "access/jet4_sort.h"
#include "access/writer.h"
#include "jetcheck.h"
#include "large_database.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

using namespace zolvent::access;
using namespace zolvent::access::testing;

namespace {

#define REQUIRE_JETCHECK()                                                                         \
    do {                                                                                           \
        QString why;                                                                               \
        if (!haveJetcheck(&why))                                                                   \
            GTEST_SKIP() << why.toStdString();                                                     \
    } while (false)

QStringList tableNames(const QJsonObject& reading) {
    QStringList out;
    for (const QJsonValue& t : reading.value("tables").toArray())
        out << t.toObject().value("name").toString();
    return out;
}

// Table names with every printable ASCII character Jet takes in a name and the letters of the
// Western European languages: each table is found by name through the catalogue's index, and
// its rows through a text index keyed on the same text.
TEST(JetcheckNames, EveryPrintableAsciiCharacterAndWesternLetterFindsItsTable) {
    REQUIRE_JETCHECK();
    QStringList names;
    for (char16_t c = 0x21; c < 0x7F; ++c) {
        if (QStringLiteral(".!`[]").contains(QChar(c)))
            continue; // Jet refuses them in names
        names << QStringLiteral("T%1 %2x").arg(int(c)).arg(QChar(c)); // unique without regard to case
    }
    names << QStringLiteral("Nome con spazi") << QStringLiteral("MSP_PROJECTS")
          << QStringLiteral("T_Clienti") << QStringLiteral("a-b'c") << QStringLiteral("1\t2");
    const QString western = QStringLiteral(
        "àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞßŒœŠšŽžŸƒ€¡§«°²·»½¿");
    for (QChar c : western)
        names << QStringLiteral("T%1 %2x").arg(c.unicode()).arg(c);
    names << QStringLiteral("Città più però") << QStringLiteral("Straße Größe")
          << QStringLiteral("Forêt d'érable") << QStringLiteral("Ærø Øst") << QStringLiteral("Œuvre €");
    Catalogue c;
    std::vector<TableData> data;
    for (const QString& name : names) {
        if (name.contains(u'\t'))
            continue; // control characters: refused in names, kept for the row keys below
        Table t;
        t.name = name;
        t.fields = {Field{"Id", dbLong, 4}, Field{"Nome", dbText, 60}};
        t.indexes = {Index{"PrimaryKey", true, true, {"Id"}}, Index{"Nome", false, true, {"Nome"}}};
        c.tables.push_back(t);
    }
    // One table whose text key holds every name, to find the rows through a table index.
    Table keys;
    keys.name = "Chiavi";
    keys.fields = {Field{"Id", dbLong, 4}, Field{"Testo", dbText, 60}};
    keys.indexes = {Index{"PrimaryKey", true, true, {"Id"}}, Index{"Testo", false, true, {"Testo"}}};
    c.tables.push_back(keys);
    TableData rows{"Chiavi", {}};
    for (int i = 0; i < names.size(); ++i)
        rows.rows.push_back({i + 1, names[i]});
    data.push_back(rows);

    QTemporaryDir dir;
    const QString file = dir.filePath("nomi.mdb");
    ASSERT_NO_THROW(writeDatabase(file, c, data));
    const QJsonObject r = jetcheck(file);
    EXPECT_EQ(jetcheckProblems(r), QStringList());
    // jetcheck lists a table only once it has found it by name. Access counts a letter written
    // as two (sharp s, ae, oe, thorn) as two characters where the positions of later accents
    // are recorded; Jackcess counts one, so it cannot find such names. Those keys are checked
    // against the ones Access wrote (GeneralSortOrder).
    auto jackcessDiffers = [](const QString& name) {
        static const QRegularExpression expansionThenMark(
            QStringLiteral("[ßæÆœŒþÞ].*[^\\x{20}-\\x{7E}'-]|[ßæÆœŒþÞ].*['-]"));
        return expansionThenMark.match(name).hasMatch();
    };
    const QStringList found = tableNames(r);
    int expected = 0;
    for (const Table& t : c.tables) {
        if (jackcessDiffers(t.name))
            continue;
        ++expected;
        EXPECT_TRUE(found.contains(t.name)) << t.name.toStdString();
    }
    EXPECT_GE(found.size(), expected);
    EXPECT_GT(expected, 170);
}

// Keys as Access writes them for characters that carry more than a weight: punctuation with a
// second byte, letters written as two, accents, characters that sort as if absent.
TEST(GeneralSortOrder, PunctuationAccentsAndExpansions) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"MSP_PROJECTS", "60 6b 66 2b 03 66 69 64 5b 51 4d 6d 6b 01 00"},
        {"a~b", "4a 2b 0f 4c 01 00"},
        {"x{y}", "75 2b 09 76 2b 0d 01 00"},
        {"Æble", "4a 51 4c 5e 51 01 00"},
        {"ßé", "6b 6b 51 01 02 02 0e 00"},
        {"€", "35 a1 01 00"},
        {"abc  ", "4a 4c 4d 01 00"},
    };
    for (const auto& [text, hex] : cases) {
        const zolvent::access::jet4::Bytes key = zolvent::access::jet4::generalSortKey(text);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size())).toHex(' '),
                  hex.toLatin1())
            << text.toStdString();
    }
    // Descending: the bytes inverted, then one more end byte.
    const auto down = zolvent::access::jet4::generalSortKey("ab", false);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(down.data()), qsizetype(down.size())).toHex(' '),
              "b5 b3 fe ff 00");
    EXPECT_THROW(zolvent::access::jet4::generalSortKey(QStringLiteral("日本")), std::invalid_argument);
}

// Indexes several levels deep, descending columns, every kind of AutoNumber, the properties of
// the fields and relationships with enforced integrity and cascades, as jetcheck reads them.
TEST(JetcheckWriter, DeepIndexesPropertiesAndRelationships) {
    REQUIRE_JETCHECK();
    Catalogue c;
    Table clienti;
    clienti.name = "Clienti";
    clienti.fields = {Field{"Codice", dbText, 10}, Field{"Nome", dbText, 80}, Field{"Nota", dbMemo},
                      Field{"Creato", dbDate, 8}, Field{"Replica", dbGUID, 16, true}};
    clienti.fields[1].required = true;
    clienti.fields[1].allowZeroLength = true;
    clienti.fields[2].allowZeroLength = true;
    clienti.fields[3].defaultValue = "=Now()";
    clienti.fields[4].defaultValue = "GenGUID()";
    clienti.indexes = {Index{"PrimaryKey", true, true, {"Codice"}},
                       Index{"NomeDisc", false, false, {"Nome", "Creato"}, {true, false}}};
    Table ordini;
    ordini.name = "Ordini";
    ordini.fields = {Field{"Id", dbLong, 4, true}, Field{"Cliente", dbText, 10}, Field{"Quantità", dbInteger, 2}};
    ordini.fields[2].defaultValue = "1";
    ordini.indexes = {Index{"PrimaryKey", true, true, {"Id"}}, Index{"Cliente", false, false, {"Cliente"}}};
    c.tables = {clienti, ordini};
    c.relationships = {Relationship{"ClientiOrdini", dbRelationDeleteCascade | dbRelationUpdateCascade,
                                    "Ordini", {"Cliente"}, "Clienti", {"Codice"}},
                       Relationship{"Libera", dbRelationDontEnforce, "Ordini", {"Id"}, "Clienti", {"Codice"}}};
    TableData cl{"Clienti", {}}, ord{"Ordini", {}};
    const int n = 6000; // three levels of index pages for the text keys
    for (int i = 0; i < n; ++i) {
        const QString code = QStringLiteral("C%1").arg(i, 5, 10, QChar(u'0'));
        cl.rows.push_back({code, QStringLiteral("Cliente_%1 (n° %2) é-ß").arg(n - i).arg(i % 97),
                           i % 3 ? QVariant() : QVariant(QStringLiteral("nota")),
                           QDateTime(QDate(2000 + i % 20, 1 + i % 12, 1 + i % 28), QTime(0, 0)),
                           QUuid::createUuid()});
        ord.rows.push_back({i + 1, code, i % 7});
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("relazioni.mdb");
    ASSERT_NO_THROW(writeDatabase(file, c, {cl, ord}));
    const QJsonObject r = jetcheck(file);
    EXPECT_EQ(jetcheckProblems(r), QStringList());
    const Facts f = jetcheckFacts(r);
    EXPECT_EQ(f.at("required"), (std::set<QString>{"Clienti.Nome"}));
    EXPECT_EQ(f.at("allowZeroLength"), (std::set<QString>{"Clienti.Nome", "Clienti.Nota"}));
    EXPECT_EQ(f.at("defaultValue"), (std::set<QString>{"Clienti.Creato = =Now()", "Clienti.Replica = GenGUID()",
                                                        "Ordini.Quantità = 1"}));
    EXPECT_EQ(f.at("autoNumber"), (std::set<QString>{"Clienti.Replica GUID", "Ordini.Id LONG"}));
    EXPECT_EQ(f.at("indexes"),
              (std::set<QString>{"Clienti.PrimaryKey primary unique (Codice)",
                                 "Clienti.NomeDisc (Nome DESC, Creato)", "Clienti..r unique (Codice)",
                                 "Ordini.PrimaryKey primary unique (Id)", "Ordini.Cliente (Cliente)",
                                 "Ordini.ClientiOrdini (Cliente)"}));
    EXPECT_EQ(f.at("relationships"),
              (std::set<QString>{"ClientiOrdini: Clienti -> Ordini integrity cascade-deletes",
                                 "Libera: Clienti -> Ordini"}));
}

// A relationship whose integrity cannot be enforced (no unique key on the referenced side) is
// refused with its name, not written without integrity.
TEST(JetcheckWriter, IntegrityWithoutAUniqueKeyIsRefused) {
    Catalogue c;
    c.tables = {Table{"A", 0, {Field{"x", dbLong, 4}}, {}}, Table{"B", 0, {Field{"y", dbLong, 4}}, {}}};
    c.relationships = {Relationship{"AB", 0, "B", {"y"}, "A", {"x"}}};
    QTemporaryDir dir;
    try {
        writeDatabase(dir.filePath("x.mdb"), c);
        ADD_FAILURE() << "accepted";
    } catch (const WriterError& e) {
        EXPECT_TRUE(e.message().startsWith("Relazione \"AB\"")) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.mdb")));
}

// 500 tables and 200 queries: every object listed and found through the catalogue's index,
// whose pages then span several levels.
TEST(JetcheckWriter, FiveHundredTablesAreAllFoundByName) {
    REQUIRE_JETCHECK();
    const Catalogue c = zolvent::tools::largeCatalogue(500, 30, 200);
    QTemporaryDir dir;
    const QString file = dir.filePath("grande.mdb");
    ASSERT_NO_THROW(writeDatabase(file, c));
    const QJsonObject r = jetcheck(file);
    EXPECT_EQ(jetcheckProblems(r), QStringList());
    EXPECT_EQ(tableNames(r).size(), 500);
    EXPECT_EQ(r.value("queries").toArray().size(), 200);
}

} // namespace

// ---- Rebuilds of Access files from the command line, read by jetcheck beside their source.

#include "../support/process_run.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

using zolvent::tests::ProcessRun;

struct Rebuilt {
    QString file;         // the rebuilt database; empty when there is none
    QString skipped;      // why the source was not rebuilt (it does not read yet)
    QString failure;      // the rebuild failed
};

// init, project add, import, select all, rebuild: as a user does it.
Rebuilt rebuildFromCommandLine(const QString& source, const QString& home) {
    auto z = [&](const QStringList& args) {
        return zolvent::tests::runProcess(ZOLVENT_CLI, QStringList{"--home", home} + args,
                                          {.timeoutMs = 300000, .mergeChannels = true});
    };
    Rebuilt out;
    for (const QStringList& step : {QStringList{"init"},
                                    QStringList{"project", "add", "--name", "Prova", "--source", source,
                                                "--dest", home + "/sito"}}) {
        const ProcessRun r = z(step);
        if (r.exitCode != 0) {
            out.failure = QString::fromStdString(r.report());
            return out;
        }
    }
    if (const ProcessRun r = z({"--yes", "import", "Prova"}); r.exitCode != 0) {
        out.skipped = r.text().trimmed().section(u'\n', -1);
        return out;
    }
    for (const QStringList& step : {QStringList{"select", "Prova", "--all"}, QStringList{"rebuild", "Prova"}}) {
        const ProcessRun r = z(step);
        if (r.exitCode != 0) {
            out.failure = QString::fromStdString(r.report());
            return out;
        }
    }
    QString name = QFileInfo(source).fileName();
    if (name.endsWith(".accdb", Qt::CaseInsensitive))
        name = name.chopped(6) + ".mdb";
    out.file = home + "/Database/LOG/" + name;
    if (!QFileInfo::exists(out.file))
        out.failure = "no rebuilt file " + out.file;
    return out;
}

// Per category: facts of the source, of the rebuild, and those of the source the rebuild lacks
// or changes. Printed as a table; returns the facts that differ, named.
QStringList compareAndPrint(const QString& title, const std::vector<std::pair<QString, std::pair<Facts, Facts>>>& files) {
    std::printf("\n%s\n%-18s %8s %8s %8s\n", qPrintable(title), "category", "source", "rebuild", "equal");
    QStringList differences;
    for (const QString& category : factCategories()) {
        int source = 0, rebuild = 0, equal = 0;
        for (const auto& [name, facts] : files) {
            const std::set<QString>& a = facts.first.at(category);
            const std::set<QString>& b = facts.second.at(category);
            source += int(a.size());
            rebuild += int(b.size());
            for (const QString& f : a) {
                if (b.count(f))
                    ++equal;
                else
                    differences << QStringLiteral("%1: %2 lost: %3").arg(name, category, f);
            }
            for (const QString& f : b)
                if (!a.count(f))
                    differences << QStringLiteral("%1: %2 added: %3").arg(name, category, f);
        }
        std::printf("%-18s %8d %8d %8d\n", qPrintable(category), source, rebuild, equal);
    }
    std::fflush(stdout);
    return differences;
}

void rebuildAndCompare(const QString& title, const QStringList& sources) {
    std::vector<std::pair<QString, std::pair<Facts, Facts>>> compared;
    QStringList problems, skipped;
    int sourceProblems = 0;
    for (const QString& source : sources) {
        const QString name = QFileInfo(source).fileName();
        QTemporaryDir home;
        const Rebuilt r = rebuildFromCommandLine(source, home.path());
        if (!r.skipped.isEmpty()) {
            skipped << name + ": " + r.skipped;
            continue;
        }
        EXPECT_TRUE(r.failure.isEmpty()) << name.toStdString() << "\n" << r.failure.toStdString();
        if (!r.failure.isEmpty())
            continue;
        const QJsonObject before = jetcheck(source);
        const QJsonObject after = jetcheck(r.file);
        sourceProblems += int(jetcheckProblems(before).size());
        for (const QString& p : jetcheckProblems(after))
            problems << name + ": " + p;
        compared.push_back({name, {jetcheckFacts(before), jetcheckFacts(after)}});
    }
    for (const QString& s : skipped)
        std::printf("skipped (the source does not read): %s\n", qPrintable(s));
    std::printf("%s: %d rebuilt, %d skipped; jetcheck problems: sources %d, rebuilds %d\n",
                qPrintable(title), int(compared.size()), int(skipped.size()), sourceProblems,
                int(problems.size()));
    const QStringList differences = compareAndPrint(title, compared);
    EXPECT_EQ(problems, QStringList());
    EXPECT_EQ(differences, QStringList());
}

QStringList accessFiles(const QString& folder) {
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList({"*.mdb", "*.accdb"}, QDir::Files, QDir::Name))
        out << f.absoluteFilePath();
    return out;
}

TEST(JetcheckRebuild, FixturesRebuildWithEveryPropertyAndNoProblem) {
    REQUIRE_JETCHECK();
    const QStringList files = accessFiles(ZOLVENT_FIXTURES_DIR);
    if (files.isEmpty())
        GTEST_SKIP() << "Access fixtures not found in " << ZOLVENT_FIXTURES_DIR;
    rebuildAndCompare("fixtures", files);
}

TEST(JetcheckRebuild, AccessWrittenFilesRebuildWithEveryPropertyAndNoProblem) {
    REQUIRE_JETCHECK();
    const QStringList files = accessFiles(ZOLVENT_FIXTURES_DIR "/real");
    if (files.isEmpty())
        GTEST_SKIP() << "Access-written files not found in " << ZOLVENT_FIXTURES_DIR "/real";
    rebuildAndCompare("real", files);
}

} // namespace
