#pragma once

// The multi-page generation run: selection check, the Aruba question, the settings log,
// the destination tree, manual and pictures, the writers in their order, the table pages.

#include "site_context.h"

#include "core/application.h"
#include "core/ui.h"
#include "repository/repository.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace zolvent::site {

// The main window's options that the run records in the settings log. A check box state
// is 0 (clear), 1 (checked) or 2 (grey). Only `check7` changes what the run does.
struct RunOptions {
    int check1 = 0;                          // login frame, "Crea"
    QString text1 = QStringLiteral("admin"); // user name
    QString text3;                           // destination folder shown in the window
    int check2 = 0;                          // general-menu frame, "Crea"
    int check5 = 0;                          // "Su 1 colonna"
    int check6 = 0;                          // "Su 2 colonne"
    bool check5Enabled = false;
    bool check6Enabled = false;
    int check3 = 0;  // page-menu frame, "Crea"
    int check9 = 0;  // "Tutte le pagine"
    int check10 = 0; // "Pagine selezionate"
    int check7 = 0;  // "Visualizza Editor a fine creazione Progetto": open the site folder
    int check11 = 0; // "Creazione Progetto per ARUBA"
    int check12 = 0; // "Inserisci  Controllo LoginOK e IdUtente"
    QString text5;   // author shown in the window

    // The options of a freshly opened main window for the project: destination and author
    // from the project, every box clear.
    static RunOptions forProject(const core::MyStruct& project);
};

// The sixteen lines of the settings log. The password of the login frame is not kept:
// its line stays, empty.
QStringList settingsLogLines(const RunOptions& options);
// The settings log of a project, LOG/LogoZolvent(<ID>).txt, under the program folder.
QString settingsLogPath(const core::Application& app, int projectId);

// One entry of the run's writer table: the file(s) it produces and the writer. An entry
// without a writer is a place kept for a writer that is not part of this build.
struct WriterEntry {
    const char16_t* files;
    Writer writer;
};
// The writers in the order the run calls them.
extern const std::array<WriterEntry, 9> kWriters;

// What the run did, for callers that want more than the messages.
struct RunResult {
    bool generated = false; // false when nothing was selected (nothing written)
    QStringList tables;     // the table pages written, in order
};

// Generates the site of the current project (app.state.IdProgettoCorrente, myStruct) into
// myStruct.DirDestinazioneAsp. Every message goes through `ui`; the run never throws.
RunResult MnuNuovoGenera(core::Application& app, repo::Repository& repo, core::Ui& ui,
                         const RunOptions& options, QDate today = QDate::currentDate());

} // namespace zolvent::site
