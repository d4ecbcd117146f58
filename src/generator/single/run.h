#pragma once

// The single-page run: one query page and its include for the current project, written into
// a destination folder with the pictures the page needs and the site's account files the
// page logs in with, and recorded in the repository's menu table for the menu of single pages.
//
// The generator proper, GeneraPaginaSingola, is a function of a snapshot written through a
// sink, like the site's run. PaginaUnica is the command around it: it asks the questions,
// records the page, loads the snapshot and shows what the run reports.

#include "pagina_unica.h"
#include "snapshot.h"

#include "core/program_folder.h"
#include "core/settings.h"
#include "core/ui.h"
#include "generator/common/sink.h"
#include "repository/repository.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace zolvent::single {

// A writer of the run: a function of the snapshot returning the file's text.
using SingleWriter = Testo (*)(const SingleSnapshot&);

// One entry of the run's writer table: where the file goes (below the destination), the
// label its failures carry, and the writer.
struct SingleWriterEntry {
    QString (*path)(const SingleSnapshot&);
    const char16_t* label;
    SingleWriter writer;
};

// The writers in the order the run writes their files: the include and the site's account
// files first, the page last (a page is never left naming an include that was not written).
const std::vector<SingleWriterEntry>& singleWriters();

// What a run did.
struct SingleRunResult {
    bool started = false;           // false when no name was given (nothing changed)
    QString pageName;               // with ".asp"
    QString include;                // path of the include below the destination
    QStringList written;            // files written, below the destination
    QStringList failed;             // labels of the steps that failed
    QStringList failures;           // one message per failed step, "Procedura <label> - <why>"
    std::vector<Problema> problemi; // what the writers met, shown as messages
    bool pageWritten = false;
};

// Writes the page of `s` into the sink (the destination as the sink knows it, created with
// any missing parent), taking the pictures from `folder`. The include, the site's Common.inc,
// its cipher key when the destination has none, web.config and the pictures come first; the
// page is written only when its include was. Never throws.
SingleRunResult GeneraPaginaSingola(const core::ProgramFolder& folder, const SingleSnapshot& s,
                                    gen::Sink& sink);

struct SingleRunOptions {
    QString dest;                    // the main window's destination folder (Text3)
    bool editor = false;             // Check7: open the include and the page in the text editor
    std::optional<bool> aruba;       // the hosted server's connection; asked when not given
    std::optional<QString> pageName; // the page's name; asked when not given
    QTime now = QTime::currentTime();
    QDate today = QDate::currentDate(); // the creation date written into the page
};

// The page name rule: ".asp" is added when the name holds no ".asp" in any letter case.
QString nomeConEstensione(const QString& name);
// Why `name` cannot be a file name inside the destination folder ("..", separators, characters
// a Windows file name cannot hold); empty when it can.
QString problemaNome(const QString& name);
// The address of a page of the destination folder on this computer's web server.
QString indirizzoLocale(const QString& dest, const QString& page);

// The command: asks the page's name (and whether to replace an existing file), records the
// page (LOG/PaginaUnica.ini, a menu row), asks about the hosted server, loads the snapshot,
// runs the generator and reports its failures in one message; opens the page (and, when
// asked, the editor) only when this run wrote it. Never throws.
SingleRunResult PaginaUnica(const core::ProgramFolder& folder, const core::Settings& settings,
                            const core::MyStruct& project, repo::Repository& repo, core::Ui& ui,
                            const SingleRunOptions& options);

} // namespace zolvent::single
