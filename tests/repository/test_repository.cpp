#include "repository/repository.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent::repo;

namespace {

class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath(QStringLiteral("Zolvent.MDB"));
        Repository::create(path);
        repo.open(path);
    }

    int project(const QString& name) {
        Progetto p;
        p.Nomeprogetto = name;
        p.GridNRow = 20;
        return repo.addProgetto(p);
    }

    int table(int idProgetto, const QString& name) {
        Tabella t;
        t.IdProgetto = idProgetto;
        t.NomeTabella = name;
        return repo.addTabella(t);
    }

    QTemporaryDir dir;
    QString path;
    Repository repo;
};

const QString kHostile[] = {u"L'Esempio"_qs, u"Nome \"doppio\""_qs, u"[Parentesi]"_qs, u"a]b[c"_qs,
                            u"x'; DROP TABLE Progetti; --"_qs, u"Città è"_qs};

} // namespace

TEST_F(RepositoryTest, HostileNamesAreStoredAndFoundAsTheyAre) {
    const int id = project(u"P"_qs);
    for (const QString& name : kHostile) {
        const int t = table(id, name);
        Campo c;
        c.IdTabella = t;
        c.IdProgetto = id;
        c.Campo = name;
        c.Tipo = u"Testo"_qs;
        c.Size = 50;
        repo.addCampo(c);
        repo.setQuery(t, u"SELECT \"x\" FROM ["_qs + name + u"];"_qs);
        EXPECT_EQ(repo.setSelezionaPerNome(id, name, true), 1) << name.toStdString();
        EXPECT_EQ(repo.campi(t).at(0).Campo, name);
    }
    EXPECT_EQ(repo.tabelleSelezionate(id).size(), std::size(kHostile));
    Progetto p = *repo.progetto(id);
    p.Nomeprogetto = kHostile[0];
    p.Autore = kHostile[1];
    repo.updateProgetto(p);
    EXPECT_EQ(repo.progetto(id)->Nomeprogetto, kHostile[0]);
    EXPECT_EQ(repo.progetti().size(), 1u); // nothing was dropped
}

TEST_F(RepositoryTest, TextComparisonsIgnoreCase) {
    const int id = project(u"P"_qs);
    table(id, u"Clienti"_qs);
    table(id, u"articoli"_qs);
    table(id, u"Ordini"_qs);
    EXPECT_EQ(repo.setSelezionaPerNome(id, u"CLIENTI"_qs, true), 1);
    EXPECT_EQ(repo.setSelezionaPerNome(id, u"ordini"_qs, true), 1);
    EXPECT_EQ(repo.setSelezionaPerNome(id, u"Articoli"_qs, true), 1);
    // Name order ignores case too.
    EXPECT_EQ(repo.tabelleSelezionate(id), (QStringList{u"articoli"_qs, u"Clienti"_qs, u"Ordini"_qs}));
}

TEST_F(RepositoryTest, SelectionChangesOnlyTheGivenProject) {
    const int a = project(u"A"_qs);
    const int b = project(u"B"_qs);
    table(a, u"T"_qs);
    table(b, u"T"_qs);
    repo.setSelezionaTutte(a, true);
    EXPECT_EQ(repo.tabelleSelezionate(a).size(), 1);
    EXPECT_TRUE(repo.tabelleSelezionate(b).isEmpty());
    // New rows start unselected, not a query, not a key.
    const Tabella t = repo.tabelle(b).at(0);
    EXPECT_FALSE(t.Seleziona);
    EXPECT_FALSE(t.Query);
    Campo c;
    c.IdTabella = t.ID;
    repo.addCampo(c);
    EXPECT_FALSE(repo.campi(t.ID).at(0).Index);
    EXPECT_FALSE(repo.campi(t.ID).at(0).Seleziona);
}

TEST_F(RepositoryTest, IdentifiersAreNeverReused) {
    const int first = project(u"A"_qs);
    const int second = project(u"B"_qs);
    repo.deleteProgetto(second);
    EXPECT_GT(project(u"C"_qs), second);
    const int t = table(first, u"T"_qs);
    repo.deleteTabelle(first);
    EXPECT_GT(table(first, u"U"_qs), t);
}

TEST_F(RepositoryTest, DeletingAProjectRemovesItsRows) {
    const int keep = project(u"Keep"_qs);
    const int gone = project(u"Gone"_qs);
    for (int id : {keep, gone}) {
        const int t = table(id, u"T"_qs);
        Campo c;
        c.IdTabella = t;
        c.IdProgetto = id;
        c.Campo = u"F"_qs;
        repo.addCampo(c);
        repo.addMenu({id, u"Pagina.asp"_qs, u"/www"_qs});
    }
    repo.deleteProgetto(gone);
    auto count = [&](const char* table) {
        QSqlQuery q = repo.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table));
        q.next();
        return q.value(0).toInt();
    };
    EXPECT_EQ(count("Tabelle"), 1);
    EXPECT_EQ(count("Campi"), 1);
    EXPECT_EQ(count("menu"), 1);
    EXPECT_EQ(repo.menu(keep).size(), 1u);
    // A table's fields go with the table.
    repo.deleteTabelle(keep);
    EXPECT_EQ(count("Campi"), 0);
    EXPECT_THROW(repo.deleteProgetto(gone), RepositoryError);
}

TEST_F(RepositoryTest, TransactionRollsBackUnlessCommitted) {
    const int id = project(u"P"_qs);
    {
        Transaction tx(repo);
        table(id, u"Lost"_qs);
    }
    EXPECT_FALSE(repo.hasTabelle(id));
    {
        Transaction tx(repo);
        table(id, u"Kept"_qs);
        tx.commit();
    }
    EXPECT_TRUE(repo.hasTabelle(id));
}

TEST(RepositoryFile, CreateRefusesToReplaceAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Zolvent.MDB"));
    Repository::create(path);
    {
        Repository r;
        r.open(path);
        Progetto p;
        p.Nomeprogetto = u"Resta"_qs;
        r.addProgetto(p);
    }
    EXPECT_THROW(Repository::create(path), RepositoryError);
    Repository r;
    r.open(path);
    EXPECT_EQ(r.progetti().size(), 1u);
}

TEST(RepositoryFile, MissingOrDamagedFilesAreReportedWithoutACrash) {
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.MDB"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5A'));
    }
    const QString empty = dir.filePath(QStringLiteral("empty.MDB"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString truncated = dir.filePath(QStringLiteral("truncated.MDB"));
    Repository::create(dir.filePath(QStringLiteral("whole.MDB")));
    {
        QFile whole(dir.filePath(QStringLiteral("whole.MDB")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile t(truncated);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(whole.read(1000));
    }
    for (const QString& path : {dir.filePath(QStringLiteral("none.MDB")), garbage, empty, truncated, dir.path()}) {
        Repository r;
        try {
            r.open(path);
            FAIL() << "opened " << path.toStdString();
        } catch (const RepositoryError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
        EXPECT_FALSE(r.isOpen());
        EXPECT_THROW(r.progetti(), RepositoryError);
    }
    // Opening a missing file does not create it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.MDB"))));
}
