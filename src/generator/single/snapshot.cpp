#include "snapshot.h"

#include "access/reader.h"
#include "core/error.h"
#include "core/program_folder.h"

namespace zolvent::single {

QString percorsoSorgente(const core::MyStruct& project) {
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
    s.sourcePath = percorsoSorgente(s.project);
    try {
        s.source = gen::Section<access::Catalogue>(access::readCatalogue(s.sourcePath));
    } catch (const std::exception& e) {
        s.source = gen::Section<access::Catalogue>::failed(core::describe(e));
    }
}

QString percorsoInclude(const SingleSnapshot& s) {
    return QStringLiteral("FilInc/AutoInclude") + s.suffisso + QStringLiteral(".inc");
}

} // namespace zolvent::single
