#pragma once

// What the single-page writers work from, read once before any file is written: the project,
// the run's options, the tables the project selects and the source database's definitions.
// A read that fails is kept here, so that the writer that needs it reports it.

#include "access/catalogue.h"
#include "core/app_state.h"
#include "core/settings.h"
#include "core/ui.h"
#include "generator/common/site_snapshot.h"
#include "repository/repository.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace zolvent::single {

// A failure a writer met: the run shows it as a message with this title and icon.
struct Problema {
    QString titolo;
    QString testo;
    core::Icon icona = core::Icon::Critical;
};

// What a writer returns: the file's lines, the failures it met, and whether the text is whole
// (a file whose text is not whole is not written).
struct Testo {
    QStringList lines;
    std::vector<Problema> problemi;
    bool completo = true;
};

struct SingleSnapshot {
    core::MyStruct project; // the current project
    bool aruba = false;     // the hosted server's connection is chosen
    QString suffisso;       // SuffissoInclude: six digits, hhmmss of the run's start
    QString dest;           // the destination folder, without a trailing separator
    QString pageName;       // the page's file name, ending in ".asp"
    QDateTime creato;       // when the run started, written into the page's header

    // Names of the project's selected rows, one per row (a name selected twice comes twice).
    gen::Section<QStringList> selezionate;

    QString sourcePath;                     // the source database file
    gen::Section<access::Catalogue> source; // its tables and saved queries

    // The site's accounts the page shares (Include/Common.inc: users, cipher, access
    // check, error log): the project, the settings and the cipher key of a site already in
    // the destination (App_Data/Chiave.txt), so that a page beside a site keeps its users.
    gen::Site site;
};

// The source database file of a project: DirDBLocale when it names an .mdb file itself,
// otherwise the file Database in the folder DirDBLocale.
QString percorsoSorgente(const core::MyStruct& project);

// Reads the selected names of the project and the source database's definitions into `s`
// (whose project is already set); failures are recorded, never thrown.
void caricaDati(SingleSnapshot& s, repo::Repository& repo);

// What a single-page run writes from: the project, the run's answers (page name, hosted
// server, time of the run), the settings, the selected names and the source database's
// definitions, and the cipher key of a site already in `dest`. Never throws: a failing read
// is recorded in its section.
SingleSnapshot caricaSingola(repo::Repository& repo, const core::MyStruct& project,
                             const core::Settings& settings, const QString& dest,
                             const QString& pageName, bool aruba, const QDateTime& now);

// The include's file name below the destination: FilInc/AutoInclude<suffisso>.inc.
QString percorsoInclude(const SingleSnapshot& s);

} // namespace zolvent::single
