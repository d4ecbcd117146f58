/*
 * Builds the snapshot the single-page writers read before any file is written. caricaSingola
 * copies the project and the run's answers, then calls caricaDati. caricaDati reads the selected
 * names from the repository and the source database's catalogue. Each read catches its exception
 * and stores it as a failed section, so nothing is thrown. The site part gets only the account
 * fields and the key of any site already in the destination.
 */
#include "snapshot.h"

#include "access/reader.h"
#include "core/error.h"
#include "core/program_folder.h"
#include "core/text_file.h"

#include <QFile>

namespace zolvent::single {

QString percorsoSorgente(const core::MyStruct& project) {
    // Any ".mdb" in the text, in any case, marks the file itself: "C:\Dati\Vendite.MDB" is
    // returned as it is, while "C:\Dati" is joined with Database.
    if (project.DirDBLocale.contains(QStringLiteral(".mdb"), Qt::CaseInsensitive))
        return project.DirDBLocale;
    return core::joinPath(project.DirDBLocale, project.Database);
}

void caricaDati(SingleSnapshot& s, repo::Repository& repo) {
    try {
        s.selezionate = gen::Section<QStringList>(repo.tabelleSelezionate(s.project.ID));
    } catch (const std::exception& e) {
        s.selezionate = gen::Section<QStringList>::failed(core::describe(e));
    }
    // Set before the catalogue read, so a failed read still records which file it tried.
    s.sourcePath = percorsoSorgente(s.project);
    try {
        s.source = gen::Section<access::Catalogue>(access::readCatalogue(s.sourcePath));
    } catch (const std::exception& e) {
        s.source = gen::Section<access::Catalogue>::failed(core::describe(e));
    }
}

SingleSnapshot caricaSingola(repo::Repository& repo, const core::MyStruct& project,
                             const core::Settings& settings, const QString& dest,
                             const QString& pageName, bool aruba, const QDateTime& now) {
    SingleSnapshot s;
    s.project = project;
    s.aruba = aruba;
    // The include's name comes from this: a run started at 14:05:09 gives "140509", so
    // percorsoInclude yields FilInc/AutoInclude140509.inc.
    s.suffisso = now.time().toString(QStringLiteral("HHmmss"));
    s.creato = now;
    s.dest = dest;
    s.pageName = pageName;
    caricaDati(s, repo);
    gen::RunOptions options = gen::RunOptions::forProject(project);
    options.text3 = dest;
    options.aruba = aruba;
    // Only the account part of the site is read: no catalogue section is needed.
    s.site.projectId = project.ID;
    s.site.database = project.Database;
    s.site.author = project.Autore;
    s.site.dest = dest;
    s.site.gridNRow = project.GridNRow;
    s.site.options = options;
    s.site.settings = settings;
    s.site.today = now.date();
    // Taken from the destination so that a page written beside an existing site enciphers with
    // that site's key.
    s.site.existingKey = gen::chiaveEsistente(dest);
    return s;
}

QString percorsoInclude(const SingleSnapshot& s) {
    return QStringLiteral("FilInc/AutoInclude") + s.suffisso + QStringLiteral(".inc");
}

} // namespace zolvent::single
