/*
 * Runs a single-page generation. PaginaUnica checks the page's name, records it in
 * LOG/PaginaUnica.ini and in the project's menu, asks for the server type, loads the snapshot and
 * passes it to GeneraPaginaSingola. That function builds every text from singleWriters before
 * writing anything, then creates the folders, writes the files in table order and copies the
 * pictures. Step failures are gathered by label in the result instead of propagating. The page is
 * opened in the editor and on the local server only when this run wrote it.
 */
#include "run.h"

#include "auto_include.h"

#include "core/error.h"
#include "core/procedure.h"
#include "core/program_folder.h"
#include "core/resources.h"
#include "core/text_file.h"
#include "generator/common/sink.h"
#include "generator/site/writers.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace zolvent::single {

namespace {

// Each path is relative to the destination. An empty path makes GeneraPaginaSingola skip that
// writer's text and file.
QString pathPagina(const SingleSnapshot& s) {
    return s.pageName;
}
QString pathCommon(const SingleSnapshot&) {
    return QStringLiteral("Include/Common.inc");
}
// The cipher key is written only for a destination without one: a site beside the page keeps
// its own (its users' passwords stay valid).
QString pathChiave(const SingleSnapshot& s) {
    return s.site.existingKey.isEmpty() ? QStringLiteral("App_Data/Chiave.txt") : QString();
}
QString pathWebConfig(const SingleSnapshot&) {
    return QStringLiteral("web.config");
}

// A writer of the site as a writer of the run.
template <site::Writer W> Testo siteWriter(const SingleSnapshot& s) {
    // Problems the writer lists are reported but leave the text complete. Only an exception marks
    // it incomplete, and that stops the whole run from writing.
    Testo t;
    try {
        QStringList problems;
        t.lines = W(s.site, problems);
        for (const QString& p : problems)
            t.problemi.push_back({QStringLiteral("Errore"), p});
    } catch (const std::exception& e) {
        t.problemi.push_back({QStringLiteral("Errore"), core::describe(e)});
        t.completo = false;
    }
    return t;
}

QString withoutTrailingSeparator(QString dir) {
    // Strips trailing slashes and backslashes but keeps a lone one, e.g. "C:/Sito//" becomes
    // "C:/Sito", while "/" stays "/".
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    return dir;
}

// The whole content of `path`; throws when it cannot be read.
QByteArray readWhole(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw core::IoError(
            QStringLiteral("Impossibile leggere %1: %2").arg(path, in.errorString()));
    const QByteArray bytes = in.readAll();
    // A read that returns fewer bytes than the file's size also fails. A reported size of 0 skips
    // that comparison.
    if (in.error() != QFileDevice::NoError || (in.size() > 0 && bytes.size() != in.size()))
        throw core::IoError(
            QStringLiteral("Impossibile leggere %1: %2").arg(path, in.errorString()));
    return bytes;
}

} // namespace

const std::vector<SingleWriterEntry>& singleWriters() {
    // The page's entry is last, so it is written only after the include, Common.inc, the key and
    // web.config. Two entries share the label CreaCOMMON, so either one's failure lists that label
    // once in `failed`.
    static const std::vector<SingleWriterEntry> writers = {
        {&percorsoInclude, u"CreaAutoInclude", &CreaAutoInclude},
        {&pathCommon, u"CreaCOMMON", &siteWriter<&site::CreaCOMMON>},
        {&pathChiave, u"CreaCOMMON", &siteWriter<&site::CreaChiaveSito>},
        {&pathWebConfig, u"CreaWebConfig", &siteWriter<&site::CreaWebConfig>},
        {&pathPagina, u"CreaPaginaUnica", &CreaPaginaUnica},
    };
    return writers;
}

SingleRunResult GeneraPaginaSingola(const core::ProgramFolder& folder, const SingleSnapshot& s,
                                    gen::Sink& sink) {
    SingleRunResult result;
    result.started = true;
    result.pageName = s.pageName;
    result.include = percorsoInclude(s);
    // A label enters `failed` once, but every message is added to `failures`.
    auto fail = [&](const QString& label, const QString& why) {
        if (!result.failed.contains(label))
            result.failed << label;
        result.failures << QStringLiteral("Procedura ") + label + QStringLiteral(" - ") + why;
    };
    // Turns any std::exception from f into a failure under `label`; returns whether f completed.
    auto step = [&](const QString& label, auto&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            fail(label, core::describe(e));
            return false;
        }
    };

    // Every text first: a page whose include (or account files) cannot be built is not
    // written at all, and nothing else is.
    std::vector<std::pair<const SingleWriterEntry*, Testo>> texts;
    bool whole = true;
    for (const SingleWriterEntry& w : singleWriters()) {
        // For example, the key's entry is skipped when the destination already has a key.
        if (w.path(s).isEmpty())
            continue;
        Testo t = w.writer(s);
        for (const Problema& p : t.problemi)
            result.problemi.push_back(p);
        if (!t.completo) {
            whole = false;
            fail(QString::fromUtf16(w.label),
                 QStringLiteral("testo non completo: nessun file scritto"));
        }
        texts.emplace_back(&w, std::move(t));
    }
    // Any incomplete text stops the run before any folder is made. Problems and failures are still
    // returned.
    if (!whole)
        return result;

    // The folders: the destination with any missing parent, then its own.
    const QString run = QStringLiteral("mnuInclude");
    // The run stops when the destination itself cannot be made. A failed subfolder is recorded,
    // but the run goes on.
    if (!step(run, [&] { sink.makeFolder(QString()); }))
        return result;
    for (const char16_t* sub : {u"FilInc", u"Include", u"App_Data", u"Picture"})
        step(run, [&] { sink.makeFolder(QString::fromUtf16(sub)); });

    // The files in table order; the page only after everything it includes.
    bool includesWritten = true;
    for (const auto& [w, t] : texts) {
        const QString path = w->path(s);
        const QString label = QString::fromUtf16(w->label);
        // The page's entry is recognised by its writer function's address.
        if (w->writer == &CreaPaginaUnica && !includesWritten) {
            fail(label,
                 QStringLiteral("pagina non scritta: i file che include non sono stati scritti"));
            continue;
        }
        // Any failed write clears includesWritten. Since the page comes last, its check covers
        // every other file of the run.
        if (step(label, [&] { sink.write(path, t.lines); })) {
            result.written << path;
            if (w->writer == &CreaPaginaUnica)
                result.pageWritten = true;
        } else {
            includesWritten = false;
        }
    }

    // The pictures; Rettangolo.jpg also goes to the destination itself.
    for (const char16_t* picture : core::kPictures) {
        const QString file = QString::fromUtf16(picture);
        const QString from = folder.path(QStringLiteral("Picture/") + file);
        if (!QFileInfo(from).isFile())
            continue;
        step(file, [&] { sink.writeBytes(QStringLiteral("Picture/") + file, readWhole(from)); });
        if (file == u"Rettangolo.jpg")
            step(file, [&] { sink.writeBytes(file, readWhole(from)); });
    }
    return result;
}

QString nomeConEstensione(const QString& name) {
    // The test is "contains", ignoring case: "Home.ASP" and "a.aspx" stay as they are, and "Home"
    // becomes "Home.asp".
    if (name.contains(QStringLiteral(".asp"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".asp");
}

// An empty result means the name is valid. Blank, "." and ".." are rejected first. Then the
// untrimmed name is checked for control characters and characters Windows forbids in file names,
// and the first one found is reported.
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
    // Trailing separators are removed before the site folder is derived. The folder and the page
    // are percent-encoded separately, so the '/' between them stays literal.
    const QString folder = core::CartellaSito(withoutTrailingSeparator(dest));
    return QStringLiteral("http://localhost/") +
           QString::fromLatin1(QUrl::toPercentEncoding(folder)) + u'/' +
           QString::fromLatin1(QUrl::toPercentEncoding(page));
}

SingleRunResult PaginaUnica(const core::ProgramFolder& folder, const core::Settings& settings,
                            const core::MyStruct& project, repo::Repository& repo, core::Ui& ui,
                            const SingleRunOptions& options) {
    SingleRunResult result;
    core::Procedure proc(ui, QStringLiteral("Procedura mnuInclude - "));

    // 1. - 3. The destination and the page's name.
    const QString dest = withoutTrailingSeparator(options.dest.trimmed());
    QString name;
    // When the name was asked for interactively, an invalid name or a refused replacement asks
    // again. With options.pageName given, each rejection ends the run, since the same answer would
    // come back. A cancelled or blank answer returns with started false.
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
    // Checked only after the name is settled; recorded as a failure of mnuInclude.
    if (dest.isEmpty()) {
        ui.message(QStringLiteral(
                       "Nessuna cartella di destinazione: indicala prima di generare la pagina"),
                   core::Icon::Critical, QStringLiteral("Errore"));
        result.failed << QStringLiteral("mnuInclude");
        return result;
    }

    // 4. - 6. The name, remembered for "LocalHost ..." and recorded for the menu of single pages.
    name = nomeConEstensione(name);
    QStringList recordFailures;
    if (!proc.step([&] {
            core::TextFile f;
            f.line(name);
            f.save(folder.path(u"LOG/PaginaUnica.ini"));
        }))
        recordFailures << QStringLiteral("PaginaUnica.ini");
    if (!proc.step([&] { repo.addMenu({project.ID, name, dest}); }))
        recordFailures << QStringLiteral("menu");

    // 7. Hosted or local server.
    const bool aruba = options.aruba
                           ? *options.aruba
                           : ui.ask(QStringLiteral("Vuoi generare i file per il SERVER ARUBA?"),
                                    core::Icon::Information,
                                    QStringLiteral("Compilazione per Pendrano o Locale"), false);

    // 8. - 11. The snapshot, then the files.
    const SingleSnapshot s = caricaSingola(repo, project, settings, dest, name, aruba,
                                           QDateTime(options.today, options.now));
    gen::FolderSink sink(dest);
    result = GeneraPaginaSingola(folder, s, sink);
    // GeneraPaginaSingola returns a fresh result, so the recording failures are merged in
    // afterwards.
    result.failed = recordFailures + result.failed;
    for (const Problema& p : result.problemi)
        ui.message(p.testo, p.icona, p.titolo);
    if (!result.failures.isEmpty()) {
        // One failure reads "1 passo non riuscito"; more read "N passi non riusciti".
        const QString count =
            result.failures.size() == 1
                ? QStringLiteral("1 passo non riuscito")
                : QStringLiteral("%1 passi non riusciti").arg(result.failures.size());
        ui.message(QStringLiteral("Pagina %1 non completata: %2.\r\n\r\n").arg(name, count) +
                       result.failures.join(QStringLiteral("\r\n")),
                   core::Icon::Critical, QStringLiteral("Errore"));
    }

    // The include's last steps: the editor, then the page on the local web server; only for a
    // page this run wrote.
    if (result.pageWritten) {
        if (options.editor) {
            // The include is opened only if this run wrote it; the page always is, since
            // pageWritten holds.
            if (result.written.contains(result.include))
                ui.open(sink.path(result.include));
            ui.open(sink.path(name));
        }
        ui.open(indirizzoLocale(dest, name));
    }
    return result;
}

} // namespace zolvent::single
