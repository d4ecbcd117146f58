// The select and generate commands, run as the real executable on a seeded repository.

#include "site_fixture.h"

#include <QFileInfo>
#include <QProcess>

using namespace zolvent::site::testing;

namespace {

class SiteCli : public SiteFixture {
protected:
    struct Result {
        int code;
        QString out, err;
    };
    Result zolvent(const QStringList& args) {
        repo.close(); // the command opens the repository itself
        QProcess p;
        p.start(QStringLiteral(ZOLVENT_BIN), QStringList{u"--home"_qs, home.path()} + args);
        const bool finished = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
        if (!finished) {
            ADD_FAILURE() << "zolvent did not finish normally: " << args.join(u' ').toStdString();
            p.kill();
            p.waitForFinished();
        }
        repo.open(home.filePath(u"Database/Zolvent.MDB"_qs));
        return {finished ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }
};

TEST_F(SiteCli, SelectThenGenerate) {
    addTable(u"Ordini"_qs, false, {{u"ID"_qs, u"Long"_qs, 4, true}});
    addTable(u"Clienti"_qs, false, {{u"ID"_qs, u"Long"_qs, 4, true}});
    addTable(u"Vista"_qs, false, {}, u"SELECT 1"_qs);

    Result r = zolvent({u"generate"_qs, u"Prova"_qs, u"--no-aruba"_qs});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"[OK] Nessuna Tabella selezionata ... nessun elemento creato"_qs)) << r.err.toStdString();

    r = zolvent({u"select"_qs, u"Prova"_qs, u"clienti"_qs, u"Manca"_qs});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"Manca"_qs));
    EXPECT_TRUE(repo.tabelleSelezionate(projectId).isEmpty());

    r = zolvent({u"select"_qs, u"Prova"_qs, u"--all"_qs});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(repo.tabelleSelezionate(projectId).size(), 3);
    r = zolvent({u"select"_qs, u"Prova"_qs, u"--none"_qs});
    EXPECT_TRUE(repo.tabelleSelezionate(projectId).isEmpty());
    r = zolvent({u"select"_qs, u"Prova"_qs, u"clienti"_qs, u"Ordini"_qs});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(repo.tabelleSelezionate(projectId), (QStringList{u"Clienti"_qs, u"Ordini"_qs}));
    EXPECT_TRUE(r.out.contains(u"2 tabelle selezionate: Clienti, Ordini"_qs)) << r.out.toStdString();
    EXPECT_EQ(zolvent({u"select"_qs, u"Prova"_qs, u"--all"_qs, u"Ordini"_qs}).code, 2);

    r = zolvent({u"generate"_qs, u"Prova"_qs, u"--aruba"_qs});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"[Compilazione per Pendrano o Locale] Vuoi generare i file per il SERVER ARUBA? -> Si"_qs));
    EXPECT_TRUE(r.out.contains(u"[OK!!] Compilazione moduli e creazione Progetto effettuato con successo"_qs));
    const QString dest = home.filePath(u"sito"_qs);
    EXPECT_TRUE(QFileInfo(dest + u"/ClientiCnf.asp"_qs).isFile());
    EXPECT_TRUE(QFileInfo(dest + u"/Ordini.asp"_qs).isFile());
    EXPECT_FALSE(QFileInfo(dest + u"/Vista.asp"_qs).exists());
    QFile config(dest + u"/Include/Config.inc"_qs);
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(config.readAll().contains("Server.MapPath"));
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("LOG/LogoZolvent(%1).txt").arg(projectId))).isFile());

    EXPECT_EQ(zolvent({u"generate"_qs, u"Prova"_qs, u"--aruba"_qs, u"--no-aruba"_qs}).code, 2);
    EXPECT_EQ(zolvent({u"generate"_qs, u"Nessuno"_qs}).code, 2);
}

} // namespace
