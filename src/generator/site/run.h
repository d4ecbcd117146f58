#pragma once

// The multi-page generation run: the settings log, the destination tree, manual and pictures,
// the writers in their order, the table pages, and one report at the end.

#include "site_context.h"

#include "core/program_folder.h"
#include "core/ui.h"
#include "generator/common/sink.h"

#include <QString>
#include <QStringList>

#include <array>

namespace zolvent::site {

// The sixteen lines of the settings log. The password of the login frame is not kept:
// its line stays, empty.
QStringList settingsLogLines(const RunOptions& options);
// The settings log of a project, LOG/LogoZolvent(<ID>).txt, under the program folder.
QString settingsLogPath(const core::ProgramFolder& folder, int projectId);
// The options recorded in `lines` (a settings log) over `options`: the check boxes of the
// main window (lines 1, 5-7, 10-15 and the enabled states of lines 8 and 9, which read as
// their leading number, so 0 for the words written there); the texts are not read back.
RunOptions recordedOptions(const QStringList& lines, RunOptions options);

// One entry of the writer table: the file, relative to the destination, the writer's label
// (its failures read "Procedura <label> - ...") and the writer.
struct WriterEntry {
    const char16_t* path;
    const char16_t* label;
    Writer writer;
};
// The site's files in the order the run writes them.
extern const std::array<WriterEntry, 13> kWriters;

// The pages of each selected table or query; "%1" in the path is the page's name (the
// table's own unless pageNames chose another).
struct TableWriterEntry {
    const char16_t* path;
    const char16_t* label;
    TableWriter writer;
};
extern const std::array<TableWriterEntry, 2> kTableWriters;

// What the run did.
struct RunResult {
    bool generated = false; // false when nothing was selected (nothing written)
    QStringList tables;     // the tables and queries whose pages were written, in order
    QStringList failures;   // one message per failed step, "Procedura <label> - <why>"
    // The parts of the database the reading left out (Site::metadata's unread), which the site
    // lacks; said by the run, not a failure.
    QStringList lacking;
    bool ok() const { return generated && failures.isEmpty(); }
};

// Asks "Vuoi generare i file per il SERVER ARUBA?" (Yes and No, default No): true for Yes.
// The window asks it before a run whose snapshot has a selection.
bool askAruba(core::Ui& ui);

// Generates the site described by `site` into site.dest, taking the pictures and the manual
// from `folder`, where it also records the settings log. Files are replaced only when their
// whole text was built; a step that fails is recorded and the run goes on. The parts of the
// database that the reading left out are named in a message of their own. It ends with one
// message: the success message, or how many steps failed and which. Never throws.
RunResult MnuNuovoGenera(const core::ProgramFolder& folder, const Site& site, core::Ui& ui);
// The same run through `sink` (the destination as the sink knows it).
RunResult MnuNuovoGenera(const core::ProgramFolder& folder, const Site& site, core::Ui& ui,
                         gen::Sink& sink);

} // namespace zolvent::site
