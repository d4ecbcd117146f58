#include "main_commands.h"

#include "core/program_folder.h"
#include "core/text_file.h"
#include "dialogs.h"
#include "generator/single/analysis.h"
#include "generator/single/definitions.h"
#include "generator/single/menu_singole.h"
#include "generator/single/run.h"
#include "main_window.h"
#include "qt_ui.h"
#include "schema/processing.h"
#include "schema/structure_log.h"
#include "util/utilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

namespace zolvent::app {

using core::Icon;

namespace {
// Opens one of the program folder's documents.
void apriDocumentoProgramma(Context& ctx, QStringView relative) {
    util::ApriDocumento(ctx.ui, ctx.app.folder.path(relative));
}

// The structure archive of the current project's source database.
void creaLog(Context& ctx, bool mostra) {
    schema::StructureLog(ctx.app, ctx.repo, ctx.ui)
        .CreaLogStruttura(ctx.app.state.myStruct.DirDBLocale, mostra);
}
} // namespace

std::function<bool(const QUrl&)> localWebServerAnswers = [](const QUrl& url) {
    QTcpSocket socket;
    socket.connectToHost(url.host(), static_cast<quint16>(url.port(80)));
    return socket.waitForConnected(700);
};

QString previewProgram;

MainCommands::MainCommands(MainWindow& window) : QObject(&window), w_(window) {}

MainCommands::~MainCommands() {
    if (preview_ && preview_->state() != QProcess::NotRunning) {
        // Politely: the preview removes its scratch copy on the way out.
        preview_->terminate();
        if (!preview_->waitForFinished(15000))
            preview_->kill();
    }
}

QString MainCommands::siteFolder() const {
    return core::CartellaSito(w_.context().app.state.myStruct.DirDestinazioneAsp);
}

void MainCommands::selezionaTutte() {
    Context& ctx = w_.context();
    QPushButton* command5 = w_.command5();
    const bool select = command5->text() == QStringLiteral("Seleziona tutte le tabelle");
    command5->setText(select ? QStringLiteral("DeSeleziona tutte le tabelle")
                             : QStringLiteral("Seleziona tutte le tabelle"));
    const int row = w_.currentTableRow();
    try {
        // Only the rows of the project on screen.
        ctx.repo.setSelezionaTutte(ctx.app.state.myStruct.ID, select);
        w_.tables().load(ctx.app.state.myStruct.ID);
        if (row >= 0 && row < w_.tables().rowCount())
            w_.setCurrentTableRow(row);
    } catch (const std::exception& e) {
        ctx.ui.message(core::describe(e), Icon::Critical, QStringLiteral("Errore"));
    }
}

void MainCommands::backupToggled(bool on) {
    Context& ctx = w_.context();
    const QString marker = ctx.app.folder.path(u"ScriviFaiBackup.TXT");
    if (on) {
        try {
            core::TextFile().line().save(marker);
        } catch (const std::exception& e) {
            ctx.ui.message(core::describe(e), Icon::Critical, QStringLiteral("Errore"));
        }
        try {
            if (util::FaiBackup(ctx.app))
                w_.label3()->show();
        } catch (const std::exception& e) {
            ctx.ui.message(core::describe(e), Icon::Critical, QStringLiteral("Errore"));
        }
    } else {
        if (QFileInfo::exists(marker))
            QFile::remove(marker);
        w_.label3()->hide();
    }
}

void MainCommands::metadataToggled(bool on) {
    Context& ctx = w_.context();
    core::MyStruct& s = ctx.app.state.myStruct;
    try {
        std::optional<repo::Progetto> p = ctx.repo.progetto(s.ID);
        if (!p)
            throw core::Error(QStringLiteral("Progetto %1 non trovato").arg(s.ID));
        p->useMetadata = on;
        ctx.repo.updateProgetto(*p);
        s.useMetadata = on;
    } catch (const std::exception& e) {
        // Not recorded: the box shows what the project keeps.
        const QSignalBlocker quiet(w_.metadataCheck());
        w_.metadataCheck()->setChecked(!on);
        ctx.ui.message(core::describe(e), Icon::Critical, QStringLiteral("Errore"));
    }
}

void MainCommands::pictureDoubleClicked() {
    Context& ctx = w_.context();
    QCheckBox* check8 = w_.check(8);
    if (check8->isChecked()) {
        check8->setChecked(false);
        ctx.ui.message(QStringLiteral("FaiBackup KO"), Icon::Information, QStringLiteral("KO"));
    } else {
        check8->setChecked(true);
        ctx.ui.message(QStringLiteral("FaiBackup OK"), Icon::Information, QStringLiteral("OK"));
    }
}

void MainCommands::scegliDestinazione() {
    Context& ctx = w_.context();
    const QString dir = SfogliaCartella(ctx.ui, ctx.app.settings, w_.text(3)->text(),
                                        QStringLiteral("Scegli la cartella di destinazione"));
    if (!dir.isEmpty())
        w_.text(3)->setText(dir);
}

void MainCommands::creaDestinazione() {
    Context& ctx = w_.context();
    // Kept as typed: on this file system the case of a name matters.
    const QString dest = ctx.app.state.myStruct.DirDestinazioneAsp.trimmed();
    if (!dest.isEmpty() && !QFileInfo::exists(dest))
        util::CreaDirectory(ctx.ui, dest);
}

void MainCommands::apriCopiaDatabase() {
    ApriDatabase(w_.context().ui, w_.text(4)->text());
}

void MainCommands::localHost() {
    Context& ctx = w_.context();
    const QString base = QStringLiteral("http://localhost/") + siteFolder() + u'/';
    const QString single = ctx.app.folder.path(u"LOG/PaginaUnica.ini");
    QString page;
    if (QFileInfo::exists(single)) {
        try {
            const QStringList lines = core::readTextLines(single);
            if (!lines.isEmpty())
                page = lines.front().trimmed();
        } catch (const std::exception& e) {
            ctx.ui.message(core::describe(e), Icon::Critical, QStringLiteral("Errore"));
            return;
        }
    } else {
        const QString dest = ctx.app.state.myStruct.DirDestinazioneAsp;
        if (dest.isEmpty())
            return;
        if (QFileInfo::exists(core::joinPath(dest, u"Default.asp")))
            page = QStringLiteral("Default.asp");
        else if (QFileInfo::exists(core::joinPath(dest, u"index.asp")))
            page = QStringLiteral("Index.asp");
        else
            return;
    }
    if (localWebServerAnswers(QUrl(base)))
        ctx.ui.open(base + page);
    else
        anteprima(page);
}

void MainCommands::anteprima(const QString& page) {
    Context& ctx = w_.context();
    const QString title = QStringLiteral("Anteprima");
    QString browser;
    for (const char* name :
         {"xdg-open", "x-www-browser", "sensible-browser", "chromium", "firefox"}) {
        browser = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!browser.isEmpty())
            break;
    }
    if (browser.isEmpty()) {
        ctx.ui.message(QStringLiteral("Nessun server web risponde su localhost e nessun browser è "
                                      "installato per l'anteprima: installare il pacchetto Debian "
                                      "'chromium' (o 'firefox-esr') e 'xdg-utils'."),
                       Icon::Exclamation, title);
        return;
    }
    if (preview_ && preview_->state() != QProcess::NotRunning && !previewAddress_.isEmpty()) {
        ctx.ui.open(previewAddress_ + page);
        return;
    }
    const QString program = previewProgram.isEmpty() ? QCoreApplication::applicationDirPath() +
                                                           QStringLiteral("/zolvent")
                                                     : previewProgram;
    if (!QFileInfo(program).isExecutable()) {
        ctx.ui.message(QStringLiteral("Nessun server web risponde su localhost e il programma %1, "
                                      "che ne fa l'anteprima, non c'è: ricompilare Zolvent.")
                           .arg(program),
                       Icon::Exclamation, title);
        return;
    }
    delete preview_;
    preview_ = new QProcess(this);
    preview_->setProcessChannelMode(QProcess::MergedChannels);
    preview_->start(program,
                    {QStringLiteral("--home"), ctx.app.folder.root(), QStringLiteral("preview"),
                     QString::number(ctx.app.state.myStruct.ID)});
    // The first run prepares Wine (a minute or two); later ones take a few seconds.
    core::BusyGuard busy(ctx.ui);
    static const QRegularExpression address(QStringLiteral("http://127\\.0\\.0\\.1:\\d+/"));
    QString output;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300000) {
        if (preview_->waitForReadyRead(200))
            output += QString::fromUtf8(preview_->readAll());
        const QRegularExpressionMatch m = address.match(output);
        if (m.hasMatch()) {
            previewAddress_ = m.captured(0);
            // What the preview writes from now on (errors of pages) is not kept: a full pipe
            // would stop it.
            QProcess* p = preview_;
            connect(p, &QProcess::readyRead, p, [p] { p->readAll(); });
            ctx.ui.open(previewAddress_ + page);
            return;
        }
        if (preview_->state() == QProcess::NotRunning)
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    output += QString::fromUtf8(preview_->readAll());
    if (preview_->state() != QProcess::NotRunning)
        preview_->kill();
    ctx.ui.message(QStringLiteral("Nessun server web risponde su localhost e l'anteprima non è "
                                  "partita:\n") +
                       output.trimmed(),
                   Icon::Exclamation, title);
}

void MainCommands::aruba() {
    Context& ctx = w_.context();
    ctx.ui.open(ctx.app.settings.arubaBaseUrl + siteFolder() + QStringLiteral("/Default.asp"));
}

void MainCommands::creaNuovaDirectory() {
    Context& ctx = w_.context();
    const std::optional<QString> name = ctx.ui.input(
        QStringLiteral(
            "Inserisci il nome della directory da creare\r\ndel tipo C:\\Prova\\1bla\\2bla\\3bla"),
        QStringLiteral("Creazione Nuova DIrectory "), QString());
    if (name && !name->trimmed().isEmpty())
        util::CreaDirectory(ctx.ui, name->trimmed());
}

void MainCommands::guidaIIS() {
    apriDocumentoProgramma(w_.context(), u"Log/GuidacompletaconfigurazioneIIS.docx");
}

void MainCommands::manualeAsp() {
    apriDocumentoProgramma(w_.context(), u"log/Manuale_Laboratorio_ASP_IIS_Access.pdf");
}

void MainCommands::manuale() {
    apriDocumentoProgramma(w_.context(), u"Log/Manuale_Installazione_IIS.docx");
}

void MainCommands::erroriIIS() {
    apriDocumentoProgramma(w_.context(), u"Log/Errore.Pdf");
}

void MainCommands::aiuto() {
    apriDocumentoProgramma(w_.context(), u"LOG/Istruzioni.pdf");
}

void MainCommands::creaLogStruttura() {
    Context& ctx = w_.context();
    creaLog(ctx, true);
    w_.mnuElabora()->setEnabled(true);
    ctx.ui.setBusy(false);
}

void MainCommands::elabora() {
    Context& ctx = w_.context();
    BarProgressUi barUi(ctx.ui, w_.progressBar());
    Context withBar{ctx.app, ctx.repo, barUi};
    const QString title = w_.windowTitle();
    schema::ElaboraHooks hooks;
    hooks.titolo = [this](const QString& t) { w_.setWindowTitle(t); };
    hooks.creaLog = [&ctx] { creaLog(ctx, false); };
    hooks.ricarica = [this] { w_.reloadCatalogue(); };
    schema::ElaboraLog(withBar.app, withBar.repo, withBar.ui, std::move(hooks)).MnuElabora_Click();
    w_.setWindowTitle(title);
}

void MainCommands::analisiDatabase() {
    Context& ctx = w_.context();
    const QString file = ScegliFile(ctx.ui, ctx.app.folder.root());
    single::mnuSeleziona_Click(ctx.app, ctx.repo, ctx.ui, file, ctx.app.state.myStruct.ID);
}
void MainCommands::paginaUnica() {
    Context& ctx = w_.context();
    single::SingleRunOptions options;
    options.dest = w_.text(3)->text();
    options.editor = w_.options().check7 == 1;
    single::PaginaUnica(ctx.app.folder, ctx.app.settings, ctx.app.state.myStruct, ctx.repo, ctx.ui,
                        options);
}
void MainCommands::generaSito() {
    Context& ctx = w_.context();
    core::AppState& state = ctx.app.state;
    gen::Site site = gen::loadSite(ctx.repo, state.myStruct, ctx.app.settings, w_.options());
    if (site.selected.ok() && !site.selected.get().isEmpty()) {
        site.options.aruba = site::askAruba(ctx.ui);
        // The menu of single pages reads the database's name after a multi-page run.
        state.DatabaseCorrente = state.myStruct.Database;
    }
    site::MnuNuovoGenera(ctx.app.folder, site, ctx.ui);
}
void MainCommands::scritturaCampi() {
    Context& ctx = w_.context();
    single::GeneraDefinizioni(ctx.app, ctx.repo, ctx.ui, ctx.app.state.myStruct);
}
void MainCommands::menuPagineSingole() {
    Context& ctx = w_.context();
    single::MenuPagineSingole(ctx.app, ctx.repo, ctx.ui, w_.text(3)->text());
}

void MainCommands::visualizzaLista() {
    Context& ctx = w_.context();
    const QString archive = schema::percorsoArchivio(ctx.app.folder, ctx.app.state.myStruct.ID);
    if (QFileInfo::exists(archive)) {
        ctx.ui.open(archive);
        return;
    }
    if (ctx.ui.ask(QStringLiteral("Lista non trovata, la vuoi crere?"), Icon::Information,
                   QStringLiteral("Lista è da creare"), false))
        creaLog(ctx, true);
}

void MainCommands::esci() {
    // After the menu bar has let the keyboard go: a question on closing, and the field the
    // user returns to when staying, then take the keys as before the menu.
    QTimer::singleShot(0, &w_, [this] { w_.close(); });
}

} // namespace zolvent::app
