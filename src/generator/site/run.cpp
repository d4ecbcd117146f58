#include "run.h"

#include "cnf_template.h"
#include "site_common.h"
#include "table_template.h"
#include "writers.h"

#include "core/format.h"
#include "core/resources.h"
#include "core/text_file.h"
#include "generator/common/sink.h"

#include <QFile>
#include <QFileInfo>

namespace zolvent::site {

QStringList settingsLogLines(const RunOptions& o) {
    using core::printBool;
    using core::printNumber;
    return {printNumber(o.check1),
            o.text1,
            QString(),
            o.text3,
            printNumber(o.check2),
            printNumber(o.check5),
            printNumber(o.check6),
            printBool(o.check5Enabled),
            printBool(o.check6Enabled),
            printNumber(o.check3),
            printNumber(o.check9),
            printNumber(o.check10),
            printNumber(o.check7),
            printNumber(o.check11),
            printNumber(o.check12),
            o.text5};
}

QString settingsLogPath(const core::ProgramFolder& folder, int projectId) {
    return folder.path(QStringLiteral("LOG/LogoZolvent(%1).txt").arg(projectId));
}

RunOptions recordedOptions(const QStringList& lines, RunOptions o) {
    auto value = [&](int line) {
        return line <= lines.size() ? static_cast<int>(core::readNumber(lines.at(line - 1))) : 0;
    };
    o.check1 = value(1);
    o.check2 = value(5);
    o.check5 = value(6);
    o.check6 = value(7);
    o.check5Enabled = value(8) != 0;
    o.check6Enabled = value(9) != 0;
    o.check3 = value(10);
    o.check9 = value(11);
    o.check10 = value(12);
    o.check7 = value(13);
    o.check11 = value(14);
    o.check12 = value(15);
    return o;
}

// The site's files in run order.
const std::array<WriterEntry, 13> kWriters = {{
    {u"js/VerificaSfondo.js", u"VerificaIsNew", &VerificaIsNew},
    {u"Include/CNF_Template.inc", u"MAIN", &CreaCNFTemplate},
    {u"Include/Config.inc", u"CreaConfig", &CreaConfig},
    {u"Include/Common.inc", u"CreaCOMMON", &CreaCOMMON},
    {u"App_Data/Chiave.txt", u"CreaCOMMON", &CreaChiaveSito},
    {u"Include/Table_template.inc", u"CreaTableTemplate", &CreaTableTemplate},
    {u"Default.asp", u"CreaDefault", &CreaDefault},
    {u"Index.asp", u"CreaDefault", &CreaDefault},
    {u"Login.asp", u"CreaLogin", &CreaLogin},
    {u"Logout.asp", u"CreaLogin", &CreaLogout},
    {u"Menu.asp", u"CreaMenu", &CreaMenu},
    {u"Registra.asp", u"RegistraMy", &RegistraMy},
    {u"web.config", u"CreaWebConfig", &CreaWebConfig},
}};

const std::array<TableWriterEntry, 2> kTableWriters = {{
    {u"%1.asp", u"CreaTabella", &CreaTabella},
    {u"%1Cnf.asp", u"CreaTabella", &CreaTabellaCnf},
}};

namespace {

// The failures of one run, each as the message it would once have been on its own.
class Failures {
public:
    void add(QStringView label, const QString& why) {
        list << QStringLiteral("Procedura ") + label.toString() + QStringLiteral(" - ") + why;
    }
    // Runs one step; a thrown error is recorded under `label`. True when the step succeeded.
    template <class F> bool step(QStringView label, F&& f, const QString& detail = {}) {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const std::exception& e) {
            add(label, core::describe(e) + detail);
            return false;
        }
    }
    QStringList list;
};

// The final message: success, or how many steps failed and which.
void report(core::Ui& ui, const QStringList& failures) {
    if (failures.isEmpty()) {
        ui.message(
            QStringLiteral("Compilazione moduli e creazione Progetto effettuato con successo"),
            core::Icon::Information, QStringLiteral("OK!!"));
        return;
    }
    const QString count = failures.size() == 1
                              ? QStringLiteral("1 passo non riuscito")
                              : QStringLiteral("%1 passi non riusciti").arg(failures.size());
    ui.message(QStringLiteral("Creazione Progetto non completata: %1.\r\n\r\n").arg(count) +
                   failures.join(QStringLiteral("\r\n")),
               core::Icon::Critical, QStringLiteral("Errore"));
}

} // namespace

bool askAruba(core::Ui& ui) {
    return ui.ask(QStringLiteral("Vuoi generare i file per il SERVER ARUBA?"),
                  core::Icon::Information, QStringLiteral("Compilazione per Pendrano o Locale"),
                  false);
}

RunResult MnuNuovoGenera(const core::ProgramFolder& folder, const Site& site, core::Ui& ui) {
    gen::FolderSink sink(site.dest);
    return MnuNuovoGenera(folder, site, ui, sink);
}

RunResult MnuNuovoGenera(const core::ProgramFolder& folder, const Site& site, core::Ui& ui,
                         gen::Sink& sink) {
    RunResult result;
    Failures failures;
    const QStringView run = u"MnuNuovoGenera";
    QString nomeFile; // the document or picture last tested
    auto detail = [&nomeFile] { return QStringLiteral("\r\nNomeFile = ") + nomeFile; };

    // 1. The selection.
    if (!site.selected.ok() || site.selected.get().isEmpty()) {
        if (!site.selected.ok())
            ui.message(QStringLiteral("Procedura MnuNuovoGenera - ") + site.selected.error() +
                           detail(),
                       core::Icon::Critical, QStringLiteral("Errore"));
        ui.message(QStringLiteral("Nessuna Tabella selezionata ... nessun elemento creato\r\n"
                                  "-->>  Seleziona prima le tabelle da generare  <<--"),
                   core::Icon::Critical, QStringLiteral("OK"));
        return result;
    }
    result.generated = true;

    // 2. Settings log.
    failures.step(
        run,
        [&] {
            core::TextFile f;
            f.lines(settingsLogLines(site.options));
            f.save(settingsLogPath(folder, site.projectId));
        },
        detail());

    // 3. Folder tree: the destination with any missing parent; without it nothing can be
    // written and the run ends here.
    if (!failures.step(
            run, [&] { sink.makeFolder(QString()); }, detail())) {
        result.failures = failures.list;
        report(ui, result.failures);
        return result;
    }
    for (const char16_t* sub : {u"Include", u"Js", u"Picture", u"App_Data"})
        failures.step(
            run, [&] { sink.makeFolder(QString::fromUtf16(sub)); }, detail());

    // A copy replaces its target only when the source was read to its end.
    auto copy = [&](const QString& from, const QString& to) {
        failures.step(
            run, [&] { sink.writeBytes(to, core::readWholeFile(from)); }, detail());
    };

    // 4. The manual, only into a new Log folder.
    if (!sink.isFolder(QStringLiteral("Log"))) {
        if (failures.step(
                run, [&] { sink.makeFolder(QStringLiteral("Log")); }, detail())) {
            nomeFile = folder.path(u"log/Manuale_Installazione_IIS.docx");
            if (QFileInfo(nomeFile).isFile())
                copy(nomeFile, QStringLiteral("Log/Manuale_Installazione_IIS.docx"));
        }
    }

    // 5. Pictures; Rettangolo.jpg also goes to the site's root.
    for (const char16_t* picture : core::kPictures) {
        const QString name = QString::fromUtf16(picture);
        nomeFile = folder.path(QStringLiteral("Picture/") + name);
        if (!QFileInfo(nomeFile).isFile())
            continue;
        copy(nomeFile, QStringLiteral("Picture/") + name);
        if (name == u"Rettangolo.jpg")
            copy(nomeFile, name);
    }

    // 6. The writers, in their order. A file is replaced only when its whole text was built.
    for (const WriterEntry& w : kWriters) {
        QStringList lines, problems;
        const QStringView label(w.label);
        if (!failures.step(label, [&] { lines = w.writer(site, problems); }))
            continue;
        for (const QString& p : problems)
            failures.add(label, p);
        // A text with a part missing (a section of the catalogue that could not be read)
        // leaves the old file.
        if (problems.isEmpty())
            failures.step(label, [&] { sink.write(QString::fromUtf16(w.path), lines); });
    }

    // 7. The pages of every selected table, in name order. The name is the file name as it
    // stands, unless another page would take it (then the run says which name it got); one
    // that a file name cannot hold is refused.
    const PageNames pages = pageNames(site.selected.get());
    if (!pages.renamed.isEmpty())
        ui.message(QStringLiteral("Pagine con un nome diverso dalla tabella (il nome della tabella "
                                  "è già di un'altra pagina del sito o di un dispositivo di "
                                  "Windows):\r\n") +
                       pages.renamed.join(QStringLiteral("\r\n")),
                   core::Icon::Information, QStringLiteral("Nomi delle pagine"));
    for (const QString& table : site.selected.get()) {
        ui.processEvents();
        if (const QString problem = fileNameProblem(table); !problem.isEmpty()) {
            failures.add(
                kTableWriters.front().label,
                problem +
                    QStringLiteral(": pagine della tabella non create, tabella esclusa dal menu"));
            continue;
        }
        bool written = true;
        for (const TableWriterEntry& w : kTableWriters) {
            const QStringView label(w.label);
            QStringList lines;
            const QString page = pages.of(table);
            written = failures.step(label, [&] {
                lines = w.writer(site, table, page);
            }) && failures.step(label, [&] {
                sink.write(QString::fromUtf16(w.path).arg(page), lines);
            }) && written;
        }
        if (written)
            result.tables << table;
    }

    // The parts of the database the reading left out: the site has nothing of them. When the
    // record of them cannot be read, what the site lacks cannot be told.
    if (!site.metadata.ok()) {
        failures.add(run, site.metadata.error());
    } else if (!site.metadata.get().unread.isEmpty()) {
        result.lacking = site.metadata.get().unread;
        ui.message(QStringLiteral("Parti del database non lette, assenti dal sito:\r\n") +
                       result.lacking.join(QStringLiteral("\r\n")),
                   core::Icon::Exclamation, QStringLiteral("Parti non lette"));
    }

    // 8. - 10.
    const QString paginaUnica = folder.path(u"LOG/PaginaUnica.ini");
    if (QFileInfo::exists(paginaUnica))
        failures.step(run, [&] {
            if (!QFile::remove(paginaUnica))
                throw core::IoError(QStringLiteral("Impossibile cancellare %1").arg(paginaUnica));
        });
    result.failures = failures.list;
    report(ui, result.failures);
    if (site.options.check7 == 1)
        ui.open(site.dest);
    return result;
}

} // namespace zolvent::site
