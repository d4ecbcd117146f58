/*
 * Builds the snapshot a run writes from: loadSite copies the project's plain fields, reads the
 * existing cipher key, then fills each catalogue section through read. read turns a thrown
 * exception into a failed section, so one bad read leaves the others to be tried. chiaveEsistente
 * raises when a key file exists but cannot be read. fieldsOf looks names up in upper case,
 * matching how loadSite groups them.
 */
#include "site_snapshot.h"

#include "core/program_folder.h"
#include "core/text_file.h"

#include <QFile>

#include <exception>

namespace zolvent::gen {

namespace {

// Runs one read into its section; a failure keeps the reason.
template <class T, class Read> Section<T> read(Read&& readSection) {
    // The lambda runs inside the try, so any std::exception it throws is caught here and kept as
    // the section's reason instead of a value.
    try {
        return Section<T>(readSection());
    } catch (const std::exception& e) {
        return Section<T>::failed(core::describe(e));
    }
}

} // namespace

QString chiaveEsistente(const QString& dest) {
    const QString path = core::resolvePath(dest, u"App_Data/Chiave.txt");
    QFile f(path);
    // A missing file gives an empty key, which the snapshot records as no key.
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw core::IoError(QStringLiteral("Impossibile leggere la chiave del sito %1: %2")
                                .arg(path, f.errorString()));
    // Only the first line is read. readLine keeps its line break, and trimmed below removes it
    // along with any CR.
    const QByteArray line = f.readLine();
    // The read is checked apart from the open, so a file that opens but fails while reading still
    // raises rather than giving a partial or empty key.
    if (f.error() != QFileDevice::NoError)
        throw core::IoError(QStringLiteral("Impossibile leggere la chiave del sito %1: %2")
                                .arg(path, f.errorString()));
    // The key's bytes are decoded as Windows-1252.
    return core::fromWindows1252(line).trimmed();
}

RunOptions RunOptions::forProject(const core::MyStruct& project) {
    RunOptions o;
    // Only destination and author come from the project. Every check box keeps its default 0 and
    // text1 keeps "admin".
    o.text3 = project.DirDestinazioneAsp;
    o.text5 = project.Autore;
    return o;
}

const std::vector<repo::Campo>& Site::fieldsOf(const QString& table) const {
    static const std::vector<repo::Campo> none;
    const auto& all = fields.get();
    // loadSite upper-cased the keys, so "clienti" and "CLIENTI" find one entry. An unknown name
    // gets the static empty vector, whose reference stays valid.
    const auto it = all.find(table.toUpper());
    return it == all.end() ? none : it->second;
}

Site loadSite(repo::Repository& repo, const core::MyStruct& project, const core::Settings& settings,
              const RunOptions& options, QDate today) {
    Site s;
    s.projectId = project.ID;
    s.database = project.Database;
    s.author = project.Autore;
    s.dest = project.DirDestinazioneAsp;
    s.gridNRow = project.GridNRow;
    s.options = options;
    s.settings = settings;
    s.today = today;
    // A site generated again keeps its cipher key (the first line of App_Data/Chiave.txt).
    s.existingKey = chiaveEsistente(s.dest);
    const int id = project.ID;
    s.selected = read<QStringList>([&] { return repo.tabelleSelezionate(id); });
    s.selectedInOrder =
        read<QStringList>([&] { return repo::tabelleSelezionateInOrdine(repo, id); });
    s.tableNames = read<QStringList>([&] { return repo::nomiTabelle(repo, id); });
    // Fields of tables whose names differ only in case end up in one vector, in the order
    // campiDelProgetto returns them.
    s.fields = read<std::map<QString, std::vector<repo::Campo>>>([&] {
        std::map<QString, std::vector<repo::Campo>> byName;
        for (auto& [nome, campo] : repo::campiDelProgetto(repo, id))
            byName[nome.toUpper()].push_back(std::move(campo));
        return byName;
    });
    s.queries =
        read<std::vector<repo::QueryPubblicata>>([&] { return repo::queryPubblicate(repo, id); });
    // Read whatever the option says: the run names the parts of the database the site lacks
    // either way. The option is the one the project records (a window changes it there).
    s.useMetadata = project.useMetadata;
    // The project's row, when present, overrides the option given, inside the same guarded read.
    // If the repository throws first, useMetadata keeps project.useMetadata and metadata records
    // the error.
    s.metadata = read<repo::ProjectMeta>([&] {
        if (const std::optional<repo::Progetto> row = repo.progetto(id))
            s.useMetadata = row->useMetadata;
        return repo::readMetadata(repo, id);
    });
    return s;
}

} // namespace zolvent::gen
