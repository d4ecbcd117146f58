// The single-page run and the menu of single pages, over a real repository, a real source
// database and real folders, with the recording Ui where the dialogs appear.

#include "single_fixture.h"

#include "generator/single/menu_singole.h"
#include "generator/single/run.h"
#include "generator/site/run.h"

#include "core/resources.h"
#include "core/text_file.h"

#include <QFile>
#include <QFileInfo>

using namespace zolvent;
using namespace zolvent::single;
using namespace zolvent::single::testing;

// Each test starts with the source database written, the usual selection made, every picture of
// core::kPictures present in the program folder's Picture directory, and the project's destination
// folder created.
class RunTest : public SingleFixture {
protected:
    void SetUp() override {
        SingleFixture::SetUp();
        writeSource();
        selectUsual();
        // The contents only need to exist: the run copies these files into the destination's
        // Picture folder, and a test that removes one checks that it is left out.
        for (const char16_t* p : core::kPictures)
            core::writeFileAtomic(home.filePath(QStringLiteral("Picture/") + QString::fromUtf16(p)),
                                  "img");
        // An ASSERT inside SetUp stops the test if the destination cannot be made, since every run
        // writes its page and FilInc there.
        ASSERT_TRUE(QDir().mkpath(dest()));
    }
    QString dest() const { return app->state.myStruct.DirDestinazioneAsp; }
    // The clock is fixed at 09:05:07, so the include is named AutoInclude090507.inc. Passing false
    // answers the hosted-server question in advance, while std::nullopt leaves it to the Ui, which
    // then asks it.
    SingleRunResult run(std::optional<bool> aruba = false) {
        SingleRunOptions o;
        o.dest = dest();
        o.aruba = aruba;
        o.now = QTime(9, 5, 7);
        // The options carry no page name, so the run takes it from ui.inputs, one entry for each
        // time it asks.
        return PaginaUnica(app->folder, app->settings, app->state.myStruct, repo, ui, o);
    }
    // Gives the page names of the project's menu rows in the order repo.menu returns them, with
    // duplicates kept.
    QStringList menuPages() {
        QStringList out;
        for (const repo::MenuRow& r : repo.menu(projectId))
            out << r.NomeAsp;
        return out;
    }
    // The mark a single-page run leaves in the program folder's LOG directory, holding the page's
    // name.
    QString paginaUnica() const { return app->folder.path(u"LOG/PaginaUnica.ini"); }
};

TEST_F(RunTest, WritesTheIncludeRecordsThePageAndCopiesThePictures) {
    // The name is typed without an extension, so the run adds ".asp".
    ui.inputs = {u"Vendite"_qs};
    // std::nullopt makes the run ask the hosted-server question, and the LOCALE line checked below
    // shows it was answered No.
    const SingleRunResult r = run(std::nullopt);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join(u", "_qs).toStdString();
    EXPECT_EQ(r.pageName, u"Vendite.asp"_qs);
    // The include path is relative to the destination: FilInc, then the clock time 09:05:07
    // written as hhmmss.
    EXPECT_EQ(r.include, u"FilInc/AutoInclude090507.inc"_qs);
    const QString include = dest() + u"/FilInc/AutoInclude090507.inc"_qs;
    ASSERT_TRUE(QFileInfo::exists(include));
    // The query count of the source written in SetUp is carried into the include as a constant.
    EXPECT_TRUE(core::readTextLines(include).contains(u"Const NUM_QUERY = 7"_qs));
    EXPECT_EQ(core::readTextLines(paginaUnica()), QStringList{u"Vendite.asp"_qs});
    const std::vector<repo::MenuRow> rows = repo.menu(projectId);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].NomeAsp, u"Vendite.asp"_qs);
    // The menu row keeps the folder the page was written to.
    EXPECT_EQ(rows[0].Directory, dest());
    // The question about the hosted server; No gives the local connection.
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, u"Vuoi generare i file per il SERVER ARUBA?"_qs);
    EXPECT_TRUE(core::readTextLines(include).contains(u"Const AMBIENTE    = \"LOCALE\""_qs));
    // The page names its include and carries the project's rows per page.
    const QStringList page = core::readTextLines(dest() + u"/Vendite.asp"_qs);
    ASSERT_GE(page.size(), 2);
    // The include directive sits on the page's second line and names the include by its
    // time-stamped path.
    EXPECT_EQ(page[1], u"<!--#include file=\"FilInc/AutoInclude090507.inc\"-->"_qs);
    EXPECT_TRUE(page.contains(u"' Pagina:              Vendite.asp"_qs));
    // The page now exists: it is opened on the local web server (no editor asked for).
    EXPECT_EQ(ui.opened, QStringList{u"http://localhost/sito/Vendite.asp"_qs});
    for (const char16_t* p : core::kPictures)
        EXPECT_TRUE(QFileInfo::exists(dest() + u"/Picture/"_qs + QString::fromUtf16(p)));
    // Rettangolo.jpg is placed at the destination's root, besides the copies under Picture.
    EXPECT_TRUE(QFileInfo::exists(dest() + u"/Rettangolo.jpg"_qs));
}

TEST_F(RunTest, NameRules) {
    // Each pair is a typed name and the resulting file name. Only a name with no extension gains
    // ".asp"; ".ASP", ".aspx" and even "x.asp.old" are kept as typed.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"Vendite"_qs, u"Vendite.asp"_qs},
        {u"Vendite.ASP"_qs, u"Vendite.ASP"_qs},
        {u"Vendite.aspx"_qs, u"Vendite.aspx"_qs},
        {u"x.asp.old"_qs, u"x.asp.old"_qs},
    };
    for (const auto& [typed, name] : cases)
        EXPECT_EQ(nomeConEstensione(typed), name);
    // problemaNome returns a non-empty message for a dot entry, a name that climbs out of the
    // folder, a path separator of either kind, and characters such as ':' or '<'.
    for (const char16_t* bad :
         {u"..", u".", u"../fuori", u"sub/pagina", u"sub\\pagina", u"a:b", u"a<b"})
        EXPECT_FALSE(problemaNome(QString::fromUtf16(bad)).isEmpty())
            << QString::fromUtf16(bad).toStdString();
    // An empty result means the name is accepted; spaces and digits are allowed.
    EXPECT_TRUE(problemaNome(u"Vendite 2024.asp"_qs).isEmpty());
}

TEST_F(RunTest, ExistingFileAsTypedIsAskedAbout) {
    // Only the file's existence matters here, not its contents.
    core::writeFileAtomic(dest() + u"/Vendite.asp"_qs, "vecchia");
    // Typed without the extension: no question (the name as typed does not exist).
    ui.inputs = {u"Vendite"_qs};
    // The existence check uses the name as typed, "Vendite", for which no file exists. The run
    // therefore proceeds without asking and writes the first menu row.
    run();
    EXPECT_TRUE(ui.questions.empty());
    // Typed whole: the question, default No; No asks the name again, and an empty name ends.
    ui.inputs = {u"Vendite.asp"_qs, u""_qs};
    ui.answers = {false};
    const SingleRunResult r = run();
    EXPECT_FALSE(r.started);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].title, u"Attenzione"_qs);
    // The message carries the destination path and the full page name, with CRLF breaks inside the
    // text.
    EXPECT_EQ(ui.questions[0].text,
              u"Attenzione, in "_qs + dest() +
                  u" esiste già un file\r\ndi nome Vendite.asp\r\nLo vuoi sovrapporre?"_qs);
    // The refused second run added no row.
    EXPECT_EQ(menuPages(), QStringList{u"Vendite.asp"_qs}); // only the first run's row
}

TEST_F(RunTest, NoThenEmptyNameChangesNothing) {
    core::writeFileAtomic(dest() + u"/Vendite.asp"_qs, "vecchia");
    // A name made only of spaces counts as empty, so the run ends after the No.
    ui.inputs = {u"Vendite.asp"_qs, u"   "_qs};
    ui.answers = {false};
    const SingleRunResult r = run();
    EXPECT_FALSE(r.started);
    // None of these exists: no menu row, no mark, no FilInc and no Picture folder. So all of them
    // are made only after the name is settled.
    EXPECT_TRUE(menuPages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paginaUnica()));
    EXPECT_FALSE(QFileInfo::exists(dest() + u"/FilInc"_qs));
    EXPECT_FALSE(QFileInfo::exists(dest() + u"/Picture"_qs));
}

TEST_F(RunTest, NamesLeavingTheFolderAreRefused) {
    // After the refusal the run asks for the name again, and the std::nullopt entry ends it.
    ui.inputs = {u"../fuori"_qs, std::nullopt};
    const SingleRunResult r = run();
    EXPECT_FALSE(r.started);
    ASSERT_EQ(ui.messages.size(), 1u);
    // Exactly one message, the refusal; only its opening words are checked, not the reason that
    // follows.
    EXPECT_TRUE(ui.messages[0].text.startsWith(u"Nome di pagina non valido"_qs));
    EXPECT_TRUE(menuPages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paginaUnica()));
}

TEST_F(RunTest, TwoRunsAddTwoMenuRows) {
    // With the same name twice, each run appends its own row and none is merged or replaced.
    ui.inputs = {u"Vendite"_qs, u"Vendite"_qs};
    run();
    run();
    EXPECT_EQ(menuPages(), (QStringList{u"Vendite.asp"_qs, u"Vendite.asp"_qs}));
}

TEST_F(RunTest, NameWithApostropheIsRecordedAsTyped) {
    // The apostrophe reaches the repository unchanged, with ".asp" added.
    ui.inputs = {u"L'anno"_qs};
    run();
    ASSERT_EQ(repo.menu(projectId).size(), 1u);
    EXPECT_EQ(repo.menu(projectId)[0].NomeAsp, u"L'anno.asp"_qs);
}

// A Ui that, when asked about the hosted server, looks at what the run has already recorded.
class LookingUi : public core::RecordingUi {
public:
    // When set, it is called just before a question that mentions ARUBA is recorded and answered,
    // so a test can inspect what the run has done by then.
    std::function<void()> onAruba;
    bool ask(const QString& text, core::Icon icon, const QString& title, bool defaultYes) override {
        if (text.contains(u"ARUBA"_qs) && onAruba)
            onAruba();
        // Delegating keeps RecordingUi's record of questions and its queued answers working.
        return RecordingUi::ask(text, icon, title, defaultYes);
    }
};

TEST_F(RunTest, PageRecordedBeforeTheArubaQuestion) {
    LookingUi looking;
    bool checked = false;
    // These checks run inside the question. The mark and the menu row already exist, but FilInc
    // does not, so the include is written only after the answer.
    looking.onAruba = [&] {
        checked = true;
        EXPECT_EQ(core::readTextLines(paginaUnica()), QStringList{u"Vendite.asp"_qs});
        EXPECT_EQ(menuPages(), QStringList{u"Vendite.asp"_qs});
        EXPECT_FALSE(QFileInfo::exists(dest() + u"/FilInc"_qs));
    };
    looking.inputs = {u"Vendite"_qs};
    // Answering Yes to the hosted-server question makes the include's AMBIENTE constant "RETE".
    looking.answers = {true};
    SingleRunOptions o;
    o.dest = dest();
    // The time 23:59:01 gives the include suffix 235901.
    o.now = QTime(23, 59, 1);
    PaginaUnica(app->folder, app->settings, app->state.myStruct, repo, looking, o);
    // This guards against the hook never being called, in which case its checks would never run.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(core::readTextLines(dest() + u"/FilInc/AutoInclude235901.inc"_qs)
                    .contains(u"Const AMBIENTE    = \"RETE\""_qs));
}

TEST_F(RunTest, AFailedRunWritesNoPageAndOpensNothing) {
    // A picture missing from the program folder is left out, as the site's run does.
    QFile::remove(home.filePath(u"Picture/ok.png"_qs));
    ui.inputs = {u"Vendite"_qs};
    SingleRunResult r = run();
    EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join(u", "_qs).toStdString();
    EXPECT_FALSE(QFileInfo::exists(dest() + u"/Picture/ok.png"_qs));
    // A source that cannot be read: reported under ScriviCampi; no include, no page, nothing
    // opened, and the run's message says which step failed.
    core::writeFileAtomic(sourcePath(), "rotto");
    ui.inputs = {u"Altra"_qs};
    // The first run's opened entries and messages are cleared so that only the second run's
    // remain.
    ui.opened.clear();
    ui.messages.clear();
    r = run();
    // The failed step is listed by name in r.failed.
    EXPECT_TRUE(r.failed.contains(u"CreaAutoInclude"_qs));
    EXPECT_FALSE(r.pageWritten);
    EXPECT_FALSE(QFileInfo::exists(dest() + u"/Altra.asp"_qs));
    // The clock is still 09:05:07, so the first run's include exists at this path. The check only
    // demands that it was not rewritten for the page Altra.
    EXPECT_FALSE(QFileInfo::exists(dest() + u"/FilInc/AutoInclude090507.inc"_qs) &&
                 core::readTextLines(dest() + u"/FilInc/AutoInclude090507.inc"_qs)
                     .join(u'\n')
                     .contains(u"Altra"_qs));
    EXPECT_TRUE(ui.opened.isEmpty()) << ui.opened.join(u", "_qs).toStdString();
    bool scriviCampi = false, summary = false;
    // Two messages are expected: one titled ScriviCampi from the failing write, and an Errore
    // summary that names CreaAutoInclude.
    for (const auto& m : ui.messages) {
        scriviCampi = scriviCampi || m.title == u"ScriviCampi"_qs;
        summary = summary || (m.title == u"Errore"_qs && m.text.contains(u"CreaAutoInclude"_qs));
    }
    EXPECT_TRUE(scriviCampi);
    EXPECT_TRUE(summary);
}

TEST_F(RunTest, MissingParentsAreCreatedAndTheAccountFilesWritten) {
    SingleRunOptions o;
    // Neither nuova nor cartella exists, so the run must create the whole chain of folders.
    o.dest = home.filePath(u"nuova/cartella/sito"_qs);
    o.aruba = false;
    // With pageName set the run asks for no name, and aruba false removes the hosted-server
    // question, so this run needs no queued input.
    o.pageName = u"Vendite"_qs;
    o.now = QTime(9, 5, 7);
    const SingleRunResult r =
        PaginaUnica(app->folder, app->settings, app->state.myStruct, repo, ui, o);
    EXPECT_TRUE(r.failed.isEmpty()) << r.failures.join(u"\n"_qs).toStdString();
    EXPECT_TRUE(r.pageWritten);
    // Besides the page and the include, a first run lays down the common include, the App_Data key
    // file, web.config and the picture.
    for (const char16_t* f :
         {u"Vendite.asp", u"FilInc/AutoInclude090507.inc", u"Include/Common.inc",
          u"App_Data/Chiave.txt", u"web.config", u"Picture/Rettangolo.jpg"})
        EXPECT_TRUE(QFileInfo::exists(o.dest + u'/' + QString::fromUtf16(f)))
            << QString::fromUtf16(f).toStdString();
    // A site's key already in the destination is kept: its users' passwords stay valid.
    core::writeFileAtomic(o.dest + u"/App_Data/Chiave.txt"_qs, "ChiaveDelSito\r\n");
    // Yes answers any question the second run asks, so it goes on over the files the first run
    // left.
    ui.answers = {true};
    PaginaUnica(app->folder, app->settings, app->state.myStruct, repo, ui, o);
    EXPECT_EQ(core::readTextLines(o.dest + u"/App_Data/Chiave.txt"_qs),
              QStringList{u"ChiaveDelSito"_qs});
}

TEST_F(RunTest, ExistingPageIsOpenedOnTheLocalServer) {
    core::writeFileAtomic(dest() + u"/Vendite.asp"_qs, "pagina");
    // The name is typed with its extension over an existing file, so the overwrite question comes
    // and is answered Yes.
    ui.inputs = {u"Vendite.asp"_qs};
    ui.answers = {true};
    SingleRunOptions o;
    o.dest = dest();
    o.aruba = false;
    // editor true makes the run open the include and the page before the local URL, and the order
    // of ui.opened is checked.
    o.editor = true;
    o.now = QTime(1, 2, 3);
    PaginaUnica(app->folder, app->settings, app->state.myStruct, repo, ui, o);
    EXPECT_EQ(ui.opened,
              (QStringList{dest() + u"/FilInc/AutoInclude010203.inc"_qs,
                           dest() + u"/Vendite.asp"_qs, u"http://localhost/sito/Vendite.asp"_qs}));
}

TEST_F(RunTest, MultiPageRunDeletesTheSinglePageMark) {
    ui.inputs = {u"Vendite"_qs};
    run();
    ASSERT_TRUE(QFileInfo::exists(paginaUnica()));
    // Loads the project as a whole multi-page site with its default options, then generates it
    // through the same Ui.
    const gen::Site site = gen::loadSite(repo, app->state.myStruct, app->settings,
                                         gen::RunOptions::forProject(app->state.myStruct));
    site::MnuNuovoGenera(app->folder, site, ui);
    // Generating the multi-page site removes the single-page mark.
    EXPECT_FALSE(QFileInfo::exists(paginaUnica()));
}

// ---- The menu of single pages

class MenuTest : public SingleFixture {
protected:
    // Keeps each line whose trimmed form starts a button of class btn, stored trimmed so that
    // indentation plays no part in comparisons.
    QStringList buttons(const QStringList& lines) {
        QStringList out;
        for (const QString& l : lines)
            if (l.trimmed().startsWith(u"<button class=\"btn\""_qs))
                out << l.trimmed();
        return out;
    }
    // Counts the lines that start with the column div at eight spaces of indentation.
    int columns(const QStringList& lines) {
        return static_cast<int>(startingWith(lines, u"        <div class=\"colonna\">"_qs).size());
    }
    QString dest() const { return app->state.myStruct.DirDestinazioneAsp; }
};

TEST_F(MenuTest, NoRowsGiveOneEmptyColumn) {
    // The third argument is the database name that appears in the menu's title.
    const Testo t = CreaMenuPagineSingole(caricaMenu(repo, projectId, u"Vendite.mdb"_qs));
    EXPECT_EQ(columns(t.lines), 1);
    EXPECT_TRUE(buttons(t.lines).isEmpty());
    EXPECT_TRUE(t.lines.contains(u"    <title>Menu Principale - Vendite.mdb</title>"_qs));
    // The single-page menu has no link to Registra.asp.
    EXPECT_FALSE(t.lines.join(u'\n').contains(u"Registra.asp"_qs));
    EXPECT_EQ(startingWith(t.lines, u"<br><br>"_qs).size(), 2);
}

TEST_F(MenuTest, EveryRowOfTheProjectIsAButtonInTheSiteMenusColumns) {
    // A duplicate row is kept and the padded name is trimmed in both link and label. The Directory
    // "/altrove" plays no part in the link.
    for (const char16_t* p : {u"Vendite.asp", u"Clienti.asp", u"Vendite.asp", u" Spazi.asp "})
        repo.addMenu({projectId, QString::fromUtf16(p), u"/altrove"_qs});
    repo::Progetto other;
    other.Nomeprogetto = u"Altro"_qs;
    // A row of another project is left out even though its Directory is this destination.
    repo.addMenu({repo.addProgetto(other), u"Estranea.asp"_qs, dest()});
    const Testo t = CreaMenuPagineSingole(caricaMenu(repo, projectId, u"Vendite.mdb"_qs));
    EXPECT_EQ(
        buttons(t.lines),
        (QStringList{
            u"<button class=\"btn\" onclick=\"location.href='Vendite.asp';\">Vendite.asp</button>"_qs,
            u"<button class=\"btn\" onclick=\"location.href='Clienti.asp';\">Clienti.asp</button>"_qs,
            u"<button class=\"btn\" onclick=\"location.href='Vendite.asp';\">Vendite.asp</button>"_qs,
            u"<button class=\"btn\" onclick=\"location.href='Spazi.asp';\">Spazi.asp</button>"_qs}));
    // Four buttons are spread over three columns, the last of which holds two.
    EXPECT_EQ(columns(t.lines), 3); // 4 rows: 1, 1, 2
}

TEST_F(MenuTest, LinkAndLabelAreEncoded) {
    // An apostrophe, angle brackets, a non-ASCII letter and '#' exercise both encodings at once.
    repo.addMenu({projectId, u"L'anno <b> è#1.asp"_qs, dest()});
    const QStringList b =
        buttons(CreaMenuPagineSingole(caricaMenu(repo, projectId, u"V"_qs)).lines);
    ASSERT_EQ(b.size(), 1);
    // The link is percent-encoded from UTF-8 bytes: è becomes %C3%A8 and the apostrophe %27. The
    // label is HTML-encoded: < and > become entities, è becomes &#232; and '#' stays as it is.
    EXPECT_EQ(
        b[0],
        u"<button class=\"btn\" onclick=\"location.href='L%27anno%20%3Cb%3E%20%C3%A8%231.asp';\">"
        "L'anno &lt;b&gt; &#232;#1.asp</button>"_qs);
}

TEST_F(MenuTest, CommandAsksWritesAndOpens) {
    ASSERT_TRUE(QDir().mkpath(dest()));
    repo.addMenu({projectId, u"Vendite.asp"_qs, dest()});
    ui.inputs = {u"Indice"_qs};
    // Asks for the menu's name, writes Indice.asp in dest with one button for the single row, and
    // opens it on the local server.
    MenuRunResult r = MenuPagineSingole(*app, repo, ui, dest());
    EXPECT_TRUE(r.written);
    EXPECT_TRUE(buttons(core::readTextLines(dest() + u"/Indice.asp"_qs)).size() == 1);
    EXPECT_EQ(ui.opened, QStringList{u"http://localhost/sito/Indice.asp"_qs});

    // A name of only spaces ends the command with a KO message.
    ui.inputs = {u"  "_qs};
    r = MenuPagineSingole(*app, repo, ui, dest());
    EXPECT_FALSE(r.started);
    EXPECT_EQ(ui.messages.back().text, u"Nessun nome di menu, esco dalla procedura"_qs);
    EXPECT_EQ(ui.messages.back().title, u"KO"_qs);

    // A name that leaves the folder is refused, and nothing is written one level up.
    ui.inputs = {u"../Indice"_qs};
    r = MenuPagineSingole(*app, repo, ui, dest());
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"Indice.asp"_qs)));
}
