// Files the writer makes, read by jetcheck: an independent reader that opens objects by name
// through the catalogue's index and finds every row again through every index, as Jet does.

#include "../support/process_run.h"
#include "access/catalogue.h"
#include "access/jet4_format.h"
#include "access/jet4_sort.h"
#include "access/jet4_values.h"
#include "access/writer.h"
#include "jetcheck.h"
#include "large_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>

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
    for (const char* name : {"A", "B"}) {
        Table t;
        t.name = name;
        Field f;
        f.name = name == QStringLiteral("A") ? "x" : "y";
        f.type = dbLong;
        f.size = 4;
        t.fields.push_back(f);
        c.tables.push_back(t);
    }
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


namespace {

using zolvent::tests::ProcessRun;

struct Rebuilt {
    QString file;    // the rebuilt database; empty when there is none
    QString skipped; // why the source was not rebuilt (it does not read yet, it has no table)
    QString refused; // the rebuild refused an object the file cannot hold, naming it
    QString failure; // the rebuild failed otherwise
};

// init, project add, import, select all, rebuild: as a user does it.
Rebuilt rebuildFromCommandLine(const QString& source, const QString& home) {
    auto z = [&](const QStringList& args) {
        return zolvent::tests::runProcess(ZOLVENT_CLI, QStringList{"--home", home} + args,
                                          {.timeoutMs = 300000});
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
        out.skipped = (r.text() + r.errText()).trimmed().section(u'\n', -1);
        return out;
    }
    for (const QStringList& step : {QStringList{"select", "Prova", "--all"}, QStringList{"rebuild", "Prova"}}) {
        const ProcessRun r = z(step);
        const QString said = r.text() + r.errText();
        // A database without tables has nothing to rebuild, and the rebuild says so.
        if (r.exitCode != 0 && said.contains("Tabelle Vuote")) {
            out.skipped = QStringLiteral("no table to rebuild");
            return out;
        }
        // A link, a field of a type newer than Access 2000 (calculated and extended Date/Time
        // fields among them), or one of a type this reading does not know (kept with its size,
        // too long for a text): refused by name.
        static const QRegularExpression refusal(QStringLiteral(
            "Tabella \"[^\"]+\": (campo \"[^\"]+\": (tipo \\d+ non supportato|Testo di \\d+ caratteri "
            "\\(massimo 255\\)|campo calcolato|Data/ora estesa)|le tabelle collegate non si possono "
            "creare).*"));
        if (const auto m = refusal.match(said); r.exitCode != 0 && m.hasMatch()) {
            out.refused = m.captured(0).trimmed();
            return out;
        }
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
    QStringList problems, skipped, refused;
    int sourceProblems = 0;
    for (const QString& source : sources) {
        const QString name = QFileInfo(source).fileName();
        QTemporaryDir home;
        const Rebuilt r = rebuildFromCommandLine(source, home.path());
        if (!r.skipped.isEmpty()) {
            skipped << name + ": " + r.skipped;
            continue;
        }
        if (!r.refused.isEmpty()) {
            refused << name + ": " + r.refused;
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
        Facts sourceFacts = jetcheckFacts(before), rebuildFacts = jetcheckFacts(after);
        addPropertyFacts(sourceFacts, jetProperties(source));
        addPropertyFacts(rebuildFacts, jetProperties(r.file));
        compared.push_back({name, {sourceFacts, rebuildFacts}});
    }
    for (const QString& s : skipped)
        std::printf("skipped: %s\n", qPrintable(s));
    for (const QString& s : refused)
        std::printf("refused: %s\n", qPrintable(s));
    std::printf("%s: %d rebuilt, %d refused, %d skipped; jetcheck problems: sources %d, rebuilds %d\n",
                qPrintable(title), int(compared.size()), int(refused.size()), int(skipped.size()),
                sourceProblems, int(problems.size()));
    if (!haveJavac())
        std::printf(
            "javac not installed (default-jdk-headless): the properties are not compared\n");
    QStringList differences = compareAndPrint(title, compared);
    for (const QString& d : differences)
        std::printf("  %s\n", qPrintable(d));
    for (const QString& p : problems)
        std::printf("  problem: %s\n", qPrintable(p));
    std::fflush(stdout);
    EXPECT_EQ(problems.size(), 0);
    EXPECT_EQ(differences.size(), 0);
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

// ---- The keys of the catalogue's index as Access wrote them, against the writer's.


namespace {

std::uint32_t le16(const QByteArray& b, qsizetype at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t le32(const QByteArray& b, qsizetype at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

// The entries of one index page, prefixes restored.
std::vector<QByteArray> pageEntries(const QByteArray& page) {
    const qsizetype prefix = le16(page, 0x18);
    std::vector<QByteArray> out;
    qsizetype last = 0;
    QByteArray shared;
    for (int bit = 0; bit < 453 * 8; ++bit) {
        if (!(std::uint8_t(page[0x1B + bit / 8]) & (1u << (bit % 8))))
            continue;
        const QByteArray stored = page.mid(0x1E0 + last, bit - last);
        if (out.empty())
            shared = stored.left(prefix);
        out.push_back(out.empty() ? stored : shared + stored);
        last = bit;
    }
    return out;
}

// Every key of the index whose root is `root`, in the order of its leaves, without the rows'
// addresses: down the first entries to the first leaf, then along the leaves' next links.
std::vector<QByteArray> indexKeys(const QByteArray& file, std::uint32_t root) {
    auto page = [&](std::uint32_t n) { return file.mid(qsizetype(n) * 4096, 4096); };
    QByteArray p = page(root);
    while (p[0] == 0x03) {
        const QByteArray first = pageEntries(p).at(0);
        const qsizetype n = first.size();
        p = page(std::uint32_t(std::uint8_t(first[n - 4])) << 24 | std::uint32_t(std::uint8_t(first[n - 3])) << 16 |
                 std::uint32_t(std::uint8_t(first[n - 2])) << 8 | std::uint32_t(std::uint8_t(first[n - 1])));
    }
    std::vector<QByteArray> keys;
    for (int guard = 0; guard < 100000; ++guard) {
        for (const QByteArray& e : pageEntries(p))
            keys.push_back(e.chopped(4));
        const std::uint32_t next = le32(p, 0x10);
        if (next == 0)
            break;
        p = page(next);
    }
    return keys;
}

// The root of MSysObjects' index on ParentId and Name (its definition is on page 2).
std::uint32_t parentIdNameRoot(const QByteArray& file) {
    const QByteArray d = file.mid(2 * 4096, 4096);
    const int columns = int(le16(d, 0x2D));
    const int reals = int(le32(d, 0x33));
    qsizetype at = 0x3F + 12 * reals;
    std::vector<int> numbers;
    for (int c = 0; c < columns; ++c, at += 25)
        numbers.push_back(int(le16(d, at + 5)));
    QStringList names;
    for (int c = 0; c < columns; ++c) {
        const qsizetype n = le16(d, at);
        names << QString::fromUtf16(reinterpret_cast<const char16_t*>(d.constData() + at + 2), n / 2);
        at += 2 + n;
    }
    const int parent = numbers[std::size_t(names.indexOf("ParentId"))];
    const int name = numbers[std::size_t(names.indexOf("Name"))];
    for (int r = 0; r < reals; ++r, at += 52)
        if (int(le16(d, at + 4)) == parent && int(le16(d, at + 7)) == name)
            return le32(d, at + 4 + 30 + 4);
    return 0;
}

TEST(AccessKeys, CatalogueIndexKeysOfAccessFilesAreTheWritersKeys) {
    QStringList files;
    for (const QString& folder : {QString(ZOLVENT_FIXTURES_DIR), QString(ZOLVENT_FIXTURES_DIR "/real")})
        for (const QFileInfo& f : QDir(folder).entryInfoList({"*.mdb"}, QDir::Files, QDir::Name))
            files << f.absoluteFilePath();
    if (files.isEmpty())
        GTEST_SKIP() << "Access fixtures not found in " << ZOLVENT_FIXTURES_DIR;
    int checked = 0, names = 0;
    for (const QString& path : files) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        if (std::uint8_t(file[0x14]) != 1)
            continue; // Jet 4 files only: Access 97 sorts otherwise
        SCOPED_TRACE(QFileInfo(path).fileName().toStdString());
        const std::uint32_t root = parentIdNameRoot(file);
        ASSERT_NE(root, 0u);
        std::vector<QByteArray> access = indexKeys(file, root);
        const ProcessRun r = zolvent::tests::runProcess(
            "mdb-export", {"-H", "-b", "strip", "-d", QString(QChar(0x1F)), "-R", QString(QChar(0x1E)), "-q", "",
                           path, "MSysObjects"});
        ASSERT_EQ(r.exitCode, 0) << r.report();
        std::vector<QByteArray> ours;
        for (const QByteArray& row : r.out.split('\x1e')) {
            const QList<QByteArray> v = row.split('\x1f');
            if (v.size() < 3)
                continue;
            QByteArray key;
            for (const auto& part : {zolvent::access::jet4::encodeKeyPart(zolvent::access::jet4::kLong, v[1].toLongLong(), true),
                                     zolvent::access::jet4::encodeKeyPart(zolvent::access::jet4::kText, QString::fromUtf8(v[2]), true)})
                key.append(reinterpret_cast<const char*>(part.data()), qsizetype(part.size()));
            ours.push_back(key);
            ++names;
        }
        std::sort(ours.begin(), ours.end());
        std::sort(access.begin(), access.end());
        EXPECT_EQ(ours, access);
        ++checked;
    }
    EXPECT_GT(checked, 10);
    std::printf("catalogue keys of %d Access files (%d names) compared\n", checked, names);
}

} // namespace
