#include "run.h"

#include "cnf_template.h"
#include "site_sink.h"
#include "table_template.h"
#include "writers.h"

#include "core/format.h"
#include "core/procedure.h"
#include "core/resources.h"
#include "core/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zolvent::site {

RunOptions RunOptions::forProject(const core::MyStruct& project) {
    RunOptions o;
    o.text3 = project.DirDestinazioneAsp;
    o.text5 = project.Autore;
    return o;
}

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

QString settingsLogPath(const core::Application& app, int projectId) {
    return app.folder.path(QStringLiteral("LOG/LogoZolvent(%1).txt").arg(projectId));
}

// The writers in run order.
const std::array<WriterEntry, 9> kWriters = {{
    {u"js/VerificaSfondo.js", &VerificaIsNew},
    {u"Include/CNF_Template.inc", &CreaCNFTemplate},
    {u"Include/Config.inc", &CreaConfig},
    {u"Include/Common.inc", &CreaCOMMON},
    {u"Include/Table_template.inc", &CreaTableTemplate},
    {u"Default.asp, Index.asp", &CreaDefault},
    {u"Login.asp, Logout.asp", &CreaLogin},
    {u"Menu.asp", &CreaMenu},
    {u"Registra.asp", &RegistraMy},
}};

namespace {

// Creates `path` (one level) unless a folder of that name exists.
void makeFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkdir(path))
        throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(path));
}

// Copies `from` over `to`, replacing it atomically.
void copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw core::IoError(
            QStringLiteral("Impossibile leggere %1: %2").arg(from, in.errorString()));
    core::writeFileAtomic(to, in.readAll());
}

} // namespace

RunResult MnuNuovoGenera(core::Application& app, repo::Repository& repo, core::Ui& ui,
                         const RunOptions& options, QDate today) {
    RunResult result;
    core::AppState& state = app.state;
    QString nomeFile; // the document or picture last tested
    core::Procedure proc(ui, QStringLiteral("Procedura MnuNuovoGenera - "));
    proc.setDetail([&nomeFile] { return QStringLiteral("\r\nNomeFile = ") + nomeFile; });

    // 1. The selection.
    QStringList tables;
    proc.step([&] { tables = repo.tabelleSelezionate(state.IdProgettoCorrente); });
    if (tables.isEmpty()) {
        ui.message(QStringLiteral("Nessuna Tabella selezionata ... nessun elemento creato\r\n"
                                  "-->>  Seleziona prima le tabelle da generare  <<--"),
                   core::Icon::Critical, QStringLiteral("OK"));
        return result;
    }
    result.generated = true;

    // 2. Hosted or local server.
    state.FlagAruba =
        ui.ask(QStringLiteral("Vuoi generare i file per il SERVER ARUBA?"), core::Icon::Information,
               QStringLiteral("Compilazione per Pendrano o Locale"), false);
    // 3. Header values.
    state.AutoreCorrente = state.myStruct.Autore;
    state.DatabaseCorrente = state.myStruct.Database;

    // 4. Settings log.
    proc.step([&] {
        core::TextFile f;
        f.lines(settingsLogLines(options));
        f.save(settingsLogPath(app, state.myStruct.ID));
    });

    // 5. Folder tree.
    const QString dest = state.myStruct.DirDestinazioneAsp;
    proc.step([&] { makeFolder(dest); });
    for (const char16_t* sub : {u"Include", u"Js", u"Picture"})
        proc.step([&] { makeFolder(core::resolvePath(dest, QStringView(sub))); });

    // 6. The manual, only into a new Log folder.
    const QString logDir = core::resolvePath(dest, u"Log");
    if (!QFileInfo(logDir).isDir()) {
        if (proc.step([&] { makeFolder(logDir); })) {
            nomeFile = app.folder.path(u"log/Manuale_Installazione_IIS.docx");
            if (QFileInfo(nomeFile).isFile())
                proc.step([&] {
                    copyFile(nomeFile,
                             core::resolvePath(logDir, u"Manuale_Installazione_IIS.docx"));
                });
        }
    }

    // 7. Pictures; Rettangolo.jpg also goes to the site's root.
    for (const char16_t* picture : core::kPictures) {
        const QString name = QString::fromUtf16(picture);
        nomeFile = app.folder.path(QStringLiteral("Picture/") + name);
        if (!QFileInfo(nomeFile).isFile())
            continue;
        proc.step([&] {
            copyFile(nomeFile, core::resolvePath(dest, QStringLiteral("Picture/") + name));
        });
        if (name == u"Rettangolo.jpg")
            proc.step([&] { copyFile(nomeFile, core::resolvePath(dest, name)); });
    }

    // 8. The writers, in their order.
    SiteSink sink(dest);
    SiteContext ctx{app, repo, ui, sink, dest, today};
    for (const WriterEntry& w : kWriters) {
        if (w.writer)
            w.writer(ctx);
    }

    // 9. The pages of every selected table, in name order.
    for (const QString& table : tables) {
        ui.processEvents();
        CreaTabella(ctx, table);
        result.tables << table;
    }

    // 10. - 12.
    ui.message(QStringLiteral("Compilazione moduli e creazione Progetto effettuato con successo"),
               core::Icon::Information, QStringLiteral("OK!!"));
    if (options.check7 == 1)
        ui.open(dest);
    const QString paginaUnica = app.folder.path(u"LOG/PaginaUnica.ini");
    if (QFileInfo::exists(paginaUnica))
        proc.step([&] {
            if (!QFile::remove(paginaUnica))
                throw core::IoError(QStringLiteral("Impossibile cancellare %1").arg(paginaUnica));
        });
    return result;
}

} // namespace zolvent::site
