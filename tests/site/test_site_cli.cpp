// The select and generate commands, run as the real executable on a seeded repository.

#include "../support/process_run.h"
#include "site_fixture.h"

#include <QFileInfo>

using namespace zolvent::site::testing;

namespace {

// Runs the built executable as a child process against a repository seeded by the fixture, then
// checks its exit code, console text, the selection stored in the repository, the files written
// and the project's log. Each run goes through one helper, which closes the fixture's handle to
// the repository before the command starts and reopens it afterwards, so the checks that follow
// read what the command stored. The tests take exit code 0 as success, 1 as a run that failed and
// 2 as wrong usage. Besides select and generate, one test also runs project set to switch the
// metadata option.
class SiteCli : public SiteFixture {
protected:
    // Holds the exit code and the captured standard output and standard error of one run.
    struct Result {
        int code;
        QString out, err;
    };
    // Puts --home and the fixture directory before the caller's arguments, so the command works on
    // the fixture's files whatever else is passed.
    Result zolvent(const QStringList& args) {
        repo.close(); // the command opens the repository itself
        const zolvent::tests::ProcessRun p = zolvent::tests::runProcess(
            QStringLiteral(ZOLVENT_BIN), QStringList{u"--home"_qs, home.path()} + args);
        // A run that did not finish is a non-fatal failure: the repository is still reopened and
        // an empty or partial result is returned, so later checks can go on.
        if (!p.finished())
            ADD_FAILURE() << p.report();
        // Reopens the same file the command used, so repository queries see its writes.
        repo.open(home.filePath(u"Database/Zolvent.MDB"_qs));
        return {p.exitCode, p.text(), p.errText()};
    }
};

TEST_F(SiteCli, SelectThenGenerate) {
    addTable(u"Ordini"_qs, false, {{u"ID"_qs, u"Long"_qs, 4, true}});
    addTable(u"Clienti"_qs, false, {{u"ID"_qs, u"Long"_qs, 4, true}});
    // A table with no fields and the text SELECT 1; --all later selects it, but generate writes no
    // page for it.
    addTable(u"Vista"_qs, false, {}, u"SELECT 1"_qs);

    // The three tables were added with the flag false, and generate fails with code 1 because
    // nothing is selected.
    Result r = zolvent({u"generate"_qs, u"Prova"_qs, u"--no-aruba"_qs});
    EXPECT_EQ(r.code, 1);
    // Nothing to generate is a failure, said as one.
    EXPECT_TRUE(r.err.contains(u"[Errore] nessuna tabella selezionata nel progetto Prova"_qs))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(u"[OK]"_qs));

    // One unknown name rejects the whole command: the valid clienti is not stored either.
    r = zolvent(
        {u"select"_qs, u"Prova"_qs, u"clienti"_qs, u"Manca"_qs}); // an unknown name: wrong usage
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(u"Manca"_qs));
    EXPECT_TRUE(repo.tabelleSelezionate(projectId).isEmpty());

    r = zolvent({u"select"_qs, u"Prova"_qs, u"--all"_qs});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The count is 3, so --all also selects Vista.
    EXPECT_EQ(repo.tabelleSelezionate(projectId).size(), 3);
    r = zolvent({u"select"_qs, u"Prova"_qs, u"--none"_qs});
    EXPECT_TRUE(repo.tabelleSelezionate(projectId).isEmpty());
    r = zolvent({u"select"_qs, u"Prova"_qs, u"clienti"_qs, u"Ordini"_qs, u"--verbose"_qs});
    EXPECT_EQ(r.code, 0);
    // The lowercase clienti is stored with the catalog's spelling Clienti.
    EXPECT_EQ(repo.tabelleSelezionate(projectId), (QStringList{u"Clienti"_qs, u"Ordini"_qs}));
    EXPECT_TRUE(r.out.contains(u"2 tabelle selezionate: Clienti, Ordini"_qs))
        << r.out.toStdString();
    // Listing names together with --all is wrong usage.
    EXPECT_EQ(zolvent({u"select"_qs, u"Prova"_qs, u"--all"_qs, u"Ordini"_qs}).code, 2);

    r = zolvent({u"generate"_qs, u"Prova"_qs, u"--aruba"_qs});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(u"SERVER ARUBA?"_qs)); // given, not asked
    EXPECT_TRUE(r.out.contains(u"[OK!!] Compilazione moduli e creazione Progetto effettuato con successo"_qs));
    const QString dest = home.filePath(u"sito"_qs);
    // Clienti is written as ClientiCnf.asp and Ordini as Ordini.asp, so the page names differ
    // between the two tables.
    EXPECT_TRUE(QFileInfo(dest + u"/ClientiCnf.asp"_qs).isFile());
    EXPECT_TRUE(QFileInfo(dest + u"/Ordini.asp"_qs).isFile());
    EXPECT_FALSE(QFileInfo(dest + u"/Vista.asp"_qs).exists());
    QFile config(dest + u"/Include/Config.inc"_qs);
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // The configuration written for --aruba contains Server.MapPath.
    EXPECT_TRUE(config.readAll().contains("Server.MapPath"));
    // The log file name carries the project id in brackets.
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("LOG/LogoZolvent(%1).txt").arg(projectId)))
                    .isFile());

    // Conflicting flags and an unknown project name are both usage errors, code 2.
    EXPECT_EQ(zolvent({u"generate"_qs, u"Prova"_qs, u"--aruba"_qs, u"--no-aruba"_qs}).code, 2);
    EXPECT_EQ(zolvent({u"generate"_qs, u"Nessuno"_qs}).code, 2);

    // Without --aruba / --no-aruba the question is asked; --no answers it.
    r = zolvent({u"--no"_qs, u"generate"_qs, u"Prova"_qs});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"[Compilazione per Pendrano o Locale] Vuoi generare i file per il SERVER ARUBA? -> No"_qs));
    QFile local(dest + u"/Include/Config.inc"_qs);
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    // This run writes the same Config.inc again, now without Server.MapPath, so the earlier file
    // is replaced.
    EXPECT_FALSE(local.readAll().contains("Server.MapPath"));
}

TEST_F(SiteCli, DestinationWithMissingParentsIsCreatedAnUnwritableOneFails) {
    addTable(u"Clienti"_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}});
    // The parents a and b do not exist yet, and generate creates the whole chain.
    changeProject([&](zolvent::repo::Progetto& p) { p.DirDestinazioneAsp = home.filePath(u"a/b/c"_qs); });
    Result r = zolvent({u"generate"_qs, u"Prova"_qs, u"--no-aruba"_qs});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"effettuato con successo"_qs));
    EXPECT_TRUE(QFileInfo(home.filePath(u"a/b/c/Clienti.asp"_qs)).isFile());

    // A destination below a file: nothing can be written there.
    QFile blocker(home.filePath(u"file"_qs));
    // Creates an empty ordinary file so that file/sito cannot become a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    changeProject([&](zolvent::repo::Progetto& p) { p.DirDestinazioneAsp = home.filePath(u"file/sito"_qs); });
    r = zolvent({u"generate"_qs, u"Prova"_qs, u"--no-aruba"_qs});
    // The failed folder step turns the run into code 1, and the error text counts one step that
    // did not succeed.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"[Errore] Creazione Progetto non completata: 1 passo non riuscito."_qs))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"Procedura MnuNuovoGenera - Impossibile creare la cartella"_qs));
    EXPECT_FALSE((r.out + r.err).contains(u"effettuato con successo"_qs));
}

TEST_F(SiteCli, GenerateKeepsTheRecordedOptionsUnlessItsOwnChangeThem) {
    addTable(u"Clienti"_qs, true);
    const QString log = home.filePath(QStringLiteral("LOG/LogoZolvent(%1).txt").arg(projectId));
    // Sixteen values written as Latin-1 lines ending in CRLF, in the form the command reads back.
    QStringList recorded = {u" 1 "_qs, u"capo"_qs, u""_qs, u"C:\\vecchia"_qs, u" 1 "_qs, u" 0 "_qs, u" 1 "_qs,
                            u"False"_qs, u"True"_qs, u" 2 "_qs, u" 0 "_qs, u" 1 "_qs, u" 0 "_qs, u" 0 "_qs,
                            u" 1 "_qs, u"Altro"_qs};
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(recorded.join(u"\r\n"_qs).toLatin1() + "\r\n");
    }
    // Returns an empty list when the log cannot be opened, so the comparison fails instead of
    // reading bad data.
    auto lines = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(u"\r\n"_qs) : QStringList();
    };
    ASSERT_EQ(zolvent({u"generate"_qs, u"Prova"_qs, u"--no-aruba"_qs}).code, 0);
    // The check boxes stay; the texts are those of a window opened on the project.
    QStringList expected = recorded;
    // Indexes 1, 3 and 15 are replaced by the project's own texts, and 7 and 8 are both rewritten
    // as False.
    expected[1] = u"admin"_qs;
    expected[3] = home.filePath(u"sito"_qs);
    expected[7] = u"False"_qs;
    expected[8] = u"False"_qs; // an enabled state reads back as its number, 0 for a word
    expected[15] = u"Mario Rossi"_qs;
    // Only the first sixteen lines are compared, so lines the command appends after them are not
    // checked.
    EXPECT_EQ(lines().mid(0, 16), expected);

    // --open and --aruba change their boxes.
    ASSERT_EQ(zolvent({u"generate"_qs, u"Prova"_qs, u"--aruba"_qs, u"--open"_qs}).code, 0);
    // The boxes at indexes 12 and 13 become 1 in this run with --aruba and --open; every other
    // value stays as before.
    expected[12] = u" 1 "_qs;
    expected[13] = u" 1 "_qs;
    EXPECT_EQ(lines().mid(0, 16), expected);
}

TEST_F(SiteCli, GenerateNamesThePartsTheSiteLacksWhateverTheProjectsOption) {
    addTable(u"Clienti"_qs, true, {{u"ID"_qs, u"Long"_qs, 4, true}});
    zolvent::repo::ProjectMeta meta;
    meta.unread << u"campo Foto della tabella Clienti: tipo 18 non supportato"_qs;
    {
        // Stores the list of unread parts in the project's metadata inside a transaction committed
        // before any command runs.
        zolvent::repo::Transaction tx(repo);
        zolvent::repo::CatalogoWriter(repo).setMetadata(projectId, meta);
        tx.commit();
    }
    // The unread parts are listed with the metadata option set to yes and to no, and generate
    // succeeds both times.
    for (const QString& option : {u"si"_qs, u"no"_qs}) {
        Result r = zolvent({u"project"_qs, u"set"_qs, u"Prova"_qs, u"--metadati"_qs, option});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // Confirms that project set stored the option before generate runs with it.
        EXPECT_EQ(repo.progetto(projectId)->useMetadata, option == u"si");
        r = zolvent({u"generate"_qs, u"Prova"_qs, u"--no-aruba"_qs});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(u"Parti del database non lette, assenti dal sito:"_qs)) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(meta.unread.front())) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(u"effettuato con successo"_qs)) << r.out.toStdString();
    }
}

} // namespace
