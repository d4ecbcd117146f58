// The main window's entries of single-page generation, through their menu actions.

#include "../app/app_fixture.h"
#include "single_fixture.h"

#include "app/main_window.h"
#include "core/resources.h"
#include "core/text_file.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>

using namespace zolvent;

class SingleEntries : public AppFixture {};

TEST_F(SingleEntries, SinglePageThenLocalHostThenMenuAndReport) {
    // The project gets a real source database so that the hidden entries below can read it; only
    // Clienti is selected.
    const int id = addProject(QStringLiteral("Vendite"));
    QDir().mkpath(path(QStringLiteral("src")));
    access::writeDatabase(path(QStringLiteral("src/Vendite.mdb")),
                          single::testing::salesCatalogue());
    repo::Tabella t;
    t.IdProgetto = id;
    t.NomeTabella = QStringLiteral("Clienti");
    t.Seleziona = true;
    repo.addTabella(t);
    auto w = openMainWindow(id);
    const QString dest = dir.path() + QStringLiteral("/wwwroot/Vendite");
    QDir().mkpath(dest);
    // The pictures exist so that the run can copy them into the destination.
    for (const char16_t* picture : core::kPictures)
        writeFile(QStringLiteral("Picture/") + QString::fromUtf16(picture), {QStringLiteral("x")});

    // "Progetto Unica ASP con Include": the name, the hosted-server question (No).
    ui.inputs = {QStringLiteral("Pagina")};
    ui.answers = {false};
    // Runs the single-page command through its menu action, as a user would, using the queued name
    // and the No answer.
    child<QAction>(*w, "mnuPaginaUnica")->trigger();
    EXPECT_EQ(core::readTextLines(path(QStringLiteral("LOG/PaginaUnica.ini"))),
              QStringList{QStringLiteral("Pagina.asp")});
    // Exactly one include file is written, named by the run's clock time.
    EXPECT_EQ(QDir(dest + QStringLiteral("/FilInc")).entryList(QDir::Files).size(), 1);
    ASSERT_EQ(repo.menu(id).size(), 1u);
    EXPECT_EQ(repo.menu(id)[0].Directory, dest);

    // "LocalHost ..." opens the single page while its mark exists.
    ui.opened.clear();
    // Command3 reads the single-page mark and opens that page under the destination's last folder,
    // Vendite.
    child<QPushButton>(*w, "Command3")->click();
    EXPECT_EQ(ui.opened, QStringList{QStringLiteral("http://localhost/Vendite/Pagina.asp")});

    // "Crea Menu Utilizzando le pagine singol".
    ui.opened.clear();
    ui.inputs = {QStringLiteral("MenuPagine")};
    // The menu command's URL also uses the destination's last folder.
    child<QAction>(*w, "mnuMenuPagine")->trigger();
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/MenuPagine.asp")));
    EXPECT_EQ(ui.opened, QStringList{QStringLiteral("http://localhost/Vendite/MenuPagine.asp")});

    // The hidden entries are wired.
    EXPECT_FALSE(child<QAction>(*w, "mnuScritturaCampi")->isVisible());
    // Triggering a hidden action still runs it. The field-writing entry writes Log/MyInclude.txt,
    // which has a comment line for the selected table.
    child<QAction>(*w, "mnuScritturaCampi")->trigger();
    EXPECT_TRUE(core::readTextLines(path(QStringLiteral("Log/MyInclude.txt")))
                    .contains(QStringLiteral("' tabella Clienti")));
    EXPECT_FALSE(child<QAction>(*w, "mnuSelezionaDatabase")->isVisible());
    // The answer the file dialog gives to the database selection entry.
    ui.files = {path(QStringLiteral("src/Vendite.mdb"))};
    child<QAction>(*w, "mnuSelezionaDatabase")->trigger();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("LOG/Vendite.mdbConLen.txt"))));
    // No step of the sequence raised a Critical message.
    for (const auto& m : ui.messages)
        EXPECT_NE(m.icon, core::Icon::Critical) << m.text.toStdString();
}
