// zolvent: the command line. Every window command has a command here, so the whole job
// runs headless. With no command and a display, the windows open instead.

#include "command.h"

#include "core/procedure.h"
#include "core/site_secrets.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace zolvent::cli {

namespace {

void printHelp(QTextStream& out) {
    out << "zolvent " ZOLVENT_VERSION " - genera applicazioni web ASP da un database Access\n\n"
        << "Uso: zolvent [opzioni globali] COMANDO [argomenti] [opzioni globali]\n\n"
        << commonHelp() << "  --version     la versione\n\n"
        << "Comandi (zolvent COMANDO --help per le opzioni di ciascuno):\n";
    for (const Command& c : commands()) {
        out << "  " << c.usage << "\n";
        out << "      " << c.summary << "\n";
    }
    out << "\nSenza comando, su un computer con schermo, si aprono le finestre del programma.\n";
}

bool hasDisplay() {
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// Replaces this process with the windows program beside the executable (zolvent-windows);
// returns only when it cannot be started.
void runWindows(const char* self, const QString& home) {
    const QByteArray exe =
        QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() +
                          QStringLiteral("/zolvent-windows"));
    const QByteArray homeArg = QFile::encodeName(home);
    std::vector<char*> argv{const_cast<char*>(self), nullptr};
    if (!home.isEmpty())
        argv = {const_cast<char*>(self), const_cast<char*>("--home"),
                const_cast<char*>(homeArg.constData()), nullptr};
    std::fflush(nullptr);
    execv(exe.constData(), argv.data());
    std::fprintf(stderr, "%simpossibile aprire le finestre (%s: %s)\n", kErrorPrefix,
                 exe.constData(), std::strerror(errno));
}

// A path as a shell command line takes it.
QString shellQuoted(const QString& path) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString q = path;
    q.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + q + u'\'';
}

void printError(const QString& text) {
    const QByteArray bytes = (QString::fromLatin1(kErrorPrefix) + text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

// `zolvent help [COMMAND]`.
int runHelp(CommandContext& ctx) {
    Args args(ctx.args);
    const QStringList pos = args.positional();
    if (pos.isEmpty()) {
        printHelp(ctx.out);
        return kSuccess;
    }
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("help vuole al più un comando"));
    const Command* c = findCommand(pos[0]);
    if (!c)
        throw UsageError(QStringLiteral("comando sconosciuto %1").arg(pos[0]));
    ctx.out << commandHelp(*c);
    return kSuccess;
}

const CommandRegistrar helpCommand({QStringLiteral("help"), QStringLiteral("help [COMANDO]"),
                                    QStringLiteral("mostra l'aiuto del programma o di un comando"),
                                    false, runHelp});

// The command line split into the global options (accepted before and after the command),
// the command's name and the command's own arguments. "--" passes what follows untouched.
struct CommandLine {
    QString home;
    std::optional<bool> answer;
    bool yes = false;
    bool no = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    QString command;
    QStringList args;
};

CommandLine parse(QStringList in) {
    CommandLine cl;
    bool passThrough = false;
    while (!in.isEmpty()) {
        const QString a = in.takeFirst();
        if (passThrough) {
            cl.args << a;
        } else if (a == u"--") {
            passThrough = true;
        } else if (a == u"--home") {
            if (in.isEmpty())
                throw UsageError(QStringLiteral("manca la cartella dopo --home"));
            cl.home = in.takeFirst();
        } else if (a.startsWith(QStringLiteral("--home="))) {
            cl.home = a.mid(7);
        } else if (a == u"--yes") {
            cl.yes = true;
        } else if (a == u"--no") {
            cl.no = true;
        } else if (a == u"--quiet") {
            cl.quiet = true;
        } else if (a == u"--help" || a == u"-h") {
            cl.help = true;
        } else if (a == u"--version" && cl.command.isEmpty()) {
            cl.version = true;
        } else if (cl.command.isEmpty()) {
            if (a.startsWith(u'-'))
                throw UsageError(QStringLiteral("opzione sconosciuta %1 (zolvent --help)").arg(a));
            cl.command = a;
        } else {
            cl.args << a;
        }
    }
    if (cl.yes && cl.no)
        throw UsageError(QStringLiteral("--yes e --no si escludono"));
    if (cl.yes || cl.no)
        cl.answer = cl.yes;
    return cl;
}

} // namespace

// Runs one command: the program folder's settings, the repository when the command needs
// it, the lock, the command itself.
static int runCommand(const Command& command, const CommandLine& cl, const QString& home, CliUi& ui,
                      QTextStream& out) {
    const QDateTime avvio = QDateTime::currentDateTime();
    core::Application app(home);
    repo::Repository repo;
    if (command.needsRepository) {
        core::Procedure main(ui, QStringLiteral("Procedura MAIN - "));
        if (!QFileInfo::exists(app.folder.repositoryFile())) {
            main.report(QStringLiteral(
                            "il repository %1 non esiste. Per preparare la cartella del programma: "
                            "zolvent --home %2 init")
                            .arg(app.folder.repositoryFile(), shellQuoted(home)));
            return kFailed;
        }
        if (!main.step([&] { repo.open(app.folder.repositoryFile()); }))
            return kFailed;
    }
    // While it runs the program marks the repository as in use (Database/Zolvent.ldb).
    std::optional<util::RepositoryLock> lock;
    if (command.needsRepository) {
        // Unregistered, the command would be invisible to a compaction's guard: it does not run.
        core::Procedure main(ui, QStringLiteral("Procedura MAIN - "));
        if (!main.step([&] { lock.emplace(util::lockFilePath(app.folder)); }))
            return kFailed;
        // What a killed program left behind (temporary copies, half-written files).
        try {
            util::RimuoviAvanzi(app.folder, repo, avvio);
        } catch (const std::exception&) {
        }
    }

    // Settings still holding the shipped site secrets (or none) get new random ones.
    if (command.needsRepository)
        core::renewSiteSecretsAtStart(app.settings, app.folder, ui);
    CommandContext ctx{app, repo, ui, cl.args, out};
    try {
        const int rc = command.run(ctx);
        out.flush();
        ui.endProgress();
        return rc;
    } catch (const UsageError& e) {
        out.flush();
        ui.endProgress();
        std::fprintf(stderr, "%s%s: %s\nUso: zolvent %s\n", kErrorPrefix,
                     command.name.toLocal8Bit().constData(), e.what(),
                     command.usage.toLocal8Bit().constData());
        return kUsage;
    } catch (const std::exception& e) {
        out.flush();
        ui.message(QString::fromUtf8(e.what()), core::Icon::Critical, QStringLiteral("Errore"));
        return kFailed;
    }
}

int main(int argc, char** argv) {
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);

    CommandLine cl;
    try {
        cl = parse(raw);
    } catch (const UsageError& e) {
        printError(QString::fromUtf8(e.what()));
        return kUsage;
    }
    if (cl.version) {
        std::printf("zolvent %s\n", ZOLVENT_VERSION);
        return kSuccess;
    }

    if (cl.command.isEmpty() && !cl.help && hasDisplay())
        runWindows(argv[0], cl.home);

    QCoreApplication qapp(argc, argv);
    QTextStream out(stdout);
    if (cl.command.isEmpty()) {
        printHelp(out);
        return kSuccess;
    }
    const Command* command = findCommand(cl.command);
    if (!command) {
        printError(QStringLiteral("comando sconosciuto %1 (zolvent --help)").arg(cl.command));
        return kUsage;
    }
    if (cl.help) {
        out << commandHelp(*command);
        return kSuccess;
    }

    CliUi ui;
    ui.forcedAnswer = cl.answer;
    ui.quiet = cl.quiet;
    QString home = cl.home;
    if (home.isEmpty())
        home = core::ProgramFolder::executableFolder();
    home = QDir(home).absolutePath();

    // Nothing escapes: a settings file that cannot be read, a repository that fails, an
    // error of any command ends in a message and exit status 1.
    try {
        return runCommand(*command, cl, home, ui, out);
    } catch (const std::exception& e) {
        out.flush();
        ui.message(QString::fromUtf8(e.what()), core::Icon::Critical, QStringLiteral("Errore"));
    } catch (...) {
        out.flush();
        ui.message(QStringLiteral("errore imprevisto"), core::Icon::Critical,
                   QStringLiteral("Errore"));
    }
    return kFailed;
}

} // namespace zolvent::cli

int main(int argc, char** argv) {
    return zolvent::cli::main(argc, argv);
}
