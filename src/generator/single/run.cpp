#include "run.h"

#include "auto_include.h"

#include "core/error.h"
#include "core/procedure.h"
#include "core/program_folder.h"
#include "core/resources.h"
#include "core/text_file.h"
#include "generator/common/sink.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace zolvent::single {

namespace {

QString pathPagina(const SingleSnapshot& s) {
    return s.pageName;
}

void makeFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkdir(path))
        throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(path));
}

QString withoutTrailingSeparator(QString dir) {
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    return dir;
}

} // namespace

const std::vector<SingleWriterEntry>& singleWriters() {
    static const std::vector<SingleWriterEntry> writers = {
        {&pathPagina, u"CreaPaginaUnica", &CreaPaginaUnica},
        {&percorsoInclude, u"CreaAutoInclude", &CreaAutoInclude},
    };
    return writers;
}

QString nomeConEstensione(const QString& name) {
    if (name.contains(QStringLiteral(".asp"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".asp");
}

QString problemaNome(const QString& name) {
    const QString t = name.trimmed();
    if (t.isEmpty())
        return QStringLiteral("nome vuoto");
    if (t == u"." || t == u"..")
        return QStringLiteral("il nome \"%1\" indica una cartella, non un file").arg(name);
    for (QChar c : name) {
        if (c.unicode() < 32 || QStringView(u"\\/:*?\"<>|").contains(c))
            return QStringLiteral(
                       "il nome \"%1\" contiene un carattere non ammesso in un nome di file (%2): "
                       "la pagina deve stare nella cartella di destinazione")
                .arg(name,
                     c.unicode() < 32 ? QStringLiteral("carattere di controllo") : QString(c));
    }
    return {};
}

QString indirizzoLocale(const QString& dest, const QString& page) {
    const QString folder = core::CartellaSito(withoutTrailingSeparator(dest));
    return QStringLiteral("http://localhost/") +
           QString::fromLatin1(QUrl::toPercentEncoding(folder)) + u'/' +
           QString::fromLatin1(QUrl::toPercentEncoding(page));
}

SingleRunResult PaginaUnica(core::Application& app, repo::Repository& repo, core::Ui& ui,
                            const SingleRunOptions& options) {
    SingleRunResult result;
    core::Procedure proc(ui, QStringLiteral("Procedura mnuInclude - "));
    auto step = [&](const QString& label, auto&& f) {
        if (!proc.step(f))
            result.failed << label;
    };

    // 1. - 3. The destination and the page's name.
    const QString dest = withoutTrailingSeparator(options.dest.trimmed());
    QString name;
    for (;;) {
        std::optional<QString> answer = options.pageName;
        if (!answer)
            answer = ui.input(QStringLiteral("Inserisci il nome del file ASP che vuoi creare"),
                              QStringLiteral("Creazione FIle Asp"), QString());
        if (!answer || answer->trimmed().isEmpty())
            return result;
        name = *answer;
        const QString problem = problemaNome(name);
        if (!problem.isEmpty()) {
            ui.message(QStringLiteral("Nome di pagina non valido: ") + problem,
                       core::Icon::Exclamation, QStringLiteral("Attenzione"));
            if (options.pageName)
                return result;
            continue;
        }
        if (!dest.isEmpty() && QFileInfo::exists(QDir(dest).filePath(name))) {
            const bool replace =
                ui.ask(QStringLiteral("Attenzione, in ") + dest +
                           QStringLiteral(" esiste già un file\r\n") + QStringLiteral("di nome ") +
                           name + QStringLiteral("\r\nLo vuoi sovrapporre?"),
                       core::Icon::Information, QStringLiteral("Attenzione"), false);
            if (!replace) {
                if (options.pageName)
                    return result;
                continue;
            }
        }
        break;
    }
    if (dest.isEmpty()) {
        ui.message(QStringLiteral(
                       "Nessuna cartella di destinazione: indicala prima di generare la pagina"),
                   core::Icon::Critical, QStringLiteral("Errore"));
        result.failed << QStringLiteral("mnuInclude");
        return result;
    }
    result.started = true;

    // 4. - 6. The name, remembered for "LocalHost ..." and recorded for the menu of single pages.
    name = nomeConEstensione(name);
    result.pageName = name;
    step(QStringLiteral("PaginaUnica.ini"), [&] {
        core::TextFile f;
        f.line(name);
        f.save(app.folder.path(u"LOG/PaginaUnica.ini"));
    });
    step(QStringLiteral("menu"), [&] { repo.addMenu({app.state.myStruct.ID, name, dest}); });

    // 7. Hosted or local server.
    const bool aruba = options.aruba
                           ? *options.aruba
                           : ui.ask(QStringLiteral("Vuoi generare i file per il SERVER ARUBA?"),
                                    core::Icon::Information,
                                    QStringLiteral("Compilazione per Pendrano o Locale"), false);
    app.state.FlagAruba = aruba;

    // 8. - 9. The include's folder and stamp.
    step(QStringLiteral("FilInc"), [&] {
        makeFolder(dest);
        makeFolder(core::joinPath(dest, u"FilInc"));
    });

    // 10. The page and its include, from one snapshot.
    SingleSnapshot s;
    s.project = app.state.myStruct;
    s.aruba = aruba;
    s.suffisso = options.now.toString(QStringLiteral("HHmmss"));
    s.creato = QDateTime(options.today, options.now);
    s.dest = dest;
    s.pageName = name;
    caricaDati(s, repo);
    result.include = percorsoInclude(s);

    gen::FolderSink sink(dest);
    for (const SingleWriterEntry& w : singleWriters()) {
        const QString path = w.path(s);
        const QString label = QString::fromUtf16(w.label);
        Testo t = w.writer(s);
        for (const Problema& p : t.problemi)
            ui.message(p.testo, p.icona, p.titolo);
        if (!t.completo) {
            result.failed << label;
            continue;
        }
        core::Procedure writer(ui, QStringLiteral("Procedura ") + label + QStringLiteral(" - "));
        if (writer.step([&] { sink.write(path, t.lines); }))
            result.written << path;
        else
            result.failed << label;
    }

    // The include's last steps: the editor, then the page on the local web server.
    const QString pagePath = core::joinPath(dest, name);
    if (options.editor) {
        if (result.written.contains(result.include))
            ui.open(sink.path(result.include));
        if (QFileInfo::exists(pagePath))
            ui.open(pagePath);
    }
    if (QFileInfo::exists(pagePath))
        ui.open(indirizzoLocale(dest, name));

    // 11. The pictures; Rettangolo.jpg also goes to the destination itself.
    step(QStringLiteral("Picture"), [&] { makeFolder(core::joinPath(dest, u"Picture")); });
    for (const char16_t* picture : core::kPictures) {
        const QString file = QString::fromUtf16(picture);
        const QString from = app.folder.path(QStringLiteral("Picture/") + file);
        step(file, [&] {
            core::copyFileAtomic(from, core::joinPath(dest, QStringLiteral("Picture/") + file));
        });
        if (file == u"Rettangolo.jpg")
            step(file, [&] { core::copyFileAtomic(from, core::joinPath(dest, file)); });
    }
    return result;
}

} // namespace zolvent::single
