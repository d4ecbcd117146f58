// zolvent preview PROJECT [--port N] [--open]

#include "command.h"

#include "core/program_folder.h"
#include "preview/preview_server.h"

#include "asp_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zolvent::cli {

namespace {

// The two ends of a socket pair: [1] is written by the signal handler and [0] is watched by the
// event loop. Both stay -1 until socketpair succeeds in runPreview.
int signalPipe[2] = {-1, -1};

// The handler only writes one byte, which write() allows inside a signal handler. The event loop
// is quit later by the notifier, in normal code. A failed write is ignored.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// Where Wine keeps the engine's Windows files for the preview: the user's cache.
QString previewWinePrefix() {
    // The Wine prefix is a folder named zolvent/wineprefix under the user's generic cache
    // location.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/zolvent/wineprefix");
}

int runPreview(CommandContext& ctx) {
    Args args(ctx.args);
    quint16 port = preview::kDefaultPort;
    // The port is parsed as unsigned. Text that is not a number, or a value above 65535 such as
    // 70000, gives a usage error. 0 passes, and the help text describes it as a free port.
    if (const auto p = args.option(QStringLiteral("port"))) {
        bool ok = false;
        const uint n = p->toUInt(&ok);
        if (!ok || n > 65535)
            throw UsageError(QStringLiteral("porta non valida: %1").arg(*p));
        port = static_cast<quint16>(n);
    }
    const bool open = args.flag(QStringLiteral("open"));
    const QString project = args.onlyPositional(QStringLiteral("preview vuole un progetto"));
    const repo::Progetto p = openProjectForSite(ctx, project);

    const QString site = p.DirDestinazioneAsp;
    // The start page comes from the site folder and LOG/PaginaUnica.ini. A missing site folder or
    // an empty page both mean the site is not generated yet.
    const QString page = preview::startPageOf(site, ctx.app.folder.path(u"LOG/PaginaUnica.ini"));
    if (!QFileInfo(site).isDir() || page.isEmpty())
        throw core::Error(QStringLiteral("il sito del progetto %1 non è ancora generato in %2: "
                                         "eseguire prima zolvent generate %3")
                              .arg(p.Nomeprogetto, site)
                              .arg(p.ID));

    const QString prefix = previewWinePrefix();
    // The prefix is always passed to the engine. The first-time note appears only when
    // ZOLVENT_WINEPREFIX is unset and the prefix has no system.reg yet.
    aspengine::setWinePrefix(prefix);
    if (!qEnvironmentVariableIsSet("ZOLVENT_WINEPREFIX") &&
        !QFileInfo::exists(prefix + QStringLiteral("/system.reg")))
        note(ctx, QStringLiteral("Preparazione di Wine in %1 (solo la prima volta, qualche "
                                 "minuto)...")
                      .arg(prefix));
    note(ctx,
         QStringLiteral("Lettura dei dati di %1 in una copia di lavoro...").arg(p.DirDBLocale));
    // Flushes so the notes are visible before the slow steps that follow: preparing Wine and
    // copying the data.
    ctx.out.flush();

    // Ctrl+C (and a polite kill) end the event loop, even when pressed while the data is read:
    // the scratch copy goes with the server.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        throw core::Error(QStringLiteral("impossibile preparare la gestione di Ctrl+C"));
    // The notifier watches the read end. When a byte arrives it quits the application's event
    // loop, which makes exec() below return.
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by one of these signals resume instead of failing.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // The server is built only after the handlers are in place. It is a local, so it lives until
    // runPreview returns after the event loop ends.
    preview::PreviewServer server({site, p.DirDBLocale, port});
    // The URL shown and opened is the server's address followed by the start page found above.
    const QString url = server.address() + page;
    note(ctx, QStringLiteral("Copia di lavoro: %1").arg(server.scratchFolder()));
    note(ctx, QStringLiteral("Le modifiche fatte dalle pagine restano nella copia di lavoro; "
                             "Ctrl+C termina l'anteprima."));
    // The address goes out last, even with --quiet: it is what the command is for, and once
    // it is printed the preview is ready.
    ctx.out << QStringLiteral("Anteprima di %1: %2").arg(p.Nomeprogetto, url) << Qt::endl;
    ctx.out.flush();
    if (open)
        ctx.ui.open(url);

    // Blocks until the notifier quits the loop after SIGINT, SIGTERM or SIGHUP.
    QCoreApplication::exec();
    // After the loop, SIGINT and SIGTERM go back to their default handling.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    note(ctx, QStringLiteral("Anteprima terminata: la copia di lavoro è stata rimossa."));
    return kSuccess;
}

const CommandRegistrar
    reg({QStringLiteral("preview"), QStringLiteral("preview PROGETTO [--port N] [--open]"),
         QStringLiteral("mostra il sito generato in un browser, su una copia dei dati"), true,
         runPreview,
         QStringLiteral("  PROGETTO     ID o nome del progetto\n"
                        "  --port N     porta su 127.0.0.1 (predefinita 8088; 0: una libera)\n"
                        "  --open       apre il browser sull'anteprima\n"
                        "Le pagine girano sul motore VBScript di Wine con i dati del database "
                        "sorgente copiati in una cartella temporanea: il database non viene "
                        "modificato. Ctrl+C termina e rimuove la copia.")});

} // namespace
} // namespace zolvent::cli
