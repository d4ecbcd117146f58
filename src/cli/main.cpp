// zolvent: the command line. Every window command has a command here, so the whole job
// runs headless. With no command and a display, the windows open instead.

#include "command.h"

#include "core/procedure.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <optional>

namespace zolvent::cli {

int runWindows(int argc, char** argv, const QString& home); // windows.cpp

namespace {

void printHelp(QTextStream& out) {
    out << "zolvent " ZOLVENT_VERSION " - genera applicazioni web ASP da un database Access\n\n"
        << "Uso: zolvent [opzioni globali] COMANDO [argomenti]\n\n"
        << "Opzioni globali (prima del comando):\n"
        << "  --home DIR    cartella del programma (predefinita: quella dell'eseguibile)\n"
        << "  --yes, --no   risposta alle domande Si/No\n"
        << "  --quiet       stampa solo gli errori\n"
        << "  --help        questo aiuto\n"
        << "  --version     la versione\n\n"
        << "Comandi:\n";
    for (const Command& c : commands()) {
        out << "  " << c.usage << "\n";
        out << "      " << c.summary << "\n";
    }
    out << "\nSenza comando, su un computer con schermo, si aprono le finestre del programma.\n";
}

bool hasDisplay() {
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // Global options come before the command.
    QString home;
    CliUi ui;
    bool help = false;
    while (!args.isEmpty() && args.front().startsWith(QStringLiteral("--"))) {
        const QString a = args.takeFirst();
        if (a == u"--home") {
            if (args.isEmpty()) {
                std::fprintf(stderr, "zolvent: manca la cartella dopo --home\n");
                return 2;
            }
            home = args.takeFirst();
        } else if (a.startsWith(QStringLiteral("--home="))) {
            home = a.mid(7);
        } else if (a == u"--yes") {
            ui.forcedAnswer = true;
        } else if (a == u"--no") {
            ui.forcedAnswer = false;
        } else if (a == u"--quiet") {
            ui.quiet = true;
        } else if (a == u"--help" || a == u"-h") {
            help = true;
        } else if (a == u"--version") {
            std::printf("zolvent %s\n", ZOLVENT_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "zolvent: opzione sconosciuta %s (zolvent --help)\n",
                         a.toLocal8Bit().constData());
            return 2;
        }
    }

    if (args.isEmpty() && !help && hasDisplay()) {
        const int rc = runWindows(argc, argv, home);
        if (rc >= 0)
            return rc;
    }

    QCoreApplication qapp(argc, argv);
    QTextStream out(stdout);
    if (help || args.isEmpty()) {
        printHelp(out);
        return 0;
    }
    if (home.isEmpty())
        home = core::ProgramFolder::executableFolder();
    home = QDir(home).absolutePath();

    const QString name = args.takeFirst();
    const Command* command = nullptr;
    for (const Command& c : commands()) {
        if (c.name == name)
            command = &c;
    }
    if (!command) {
        std::fprintf(stderr, "zolvent: comando sconosciuto %s (zolvent --help)\n",
                     name.toLocal8Bit().constData());
        return 2;
    }

    core::Application app(home);
    repo::Repository repo;
    if (command->needsRepository) {
        core::Procedure main(ui, QStringLiteral("Procedura MAIN - "));
        if (!main.step([&] { repo.open(app.folder.repositoryFile()); }))
            return 1;
    }
    // While it runs the program marks the repository as in use (Database/Zolvent.ldb).
    std::optional<util::RepositoryLock> lock;
    if (command->needsRepository) {
        try {
            lock.emplace(util::lockFilePath(app.folder));
        } catch (const core::Error&) {
            // A folder that cannot take the mark: the command still runs.
        }
    }

    CommandContext ctx{app, repo, ui, args, out};
    try {
        const int rc = command->run(ctx);
        out.flush();
        return rc;
    } catch (const UsageError& e) {
        out.flush();
        std::fprintf(stderr, "zolvent %s: %s\nUso: zolvent %s\n", name.toLocal8Bit().constData(),
                     e.what(), command->usage.toLocal8Bit().constData());
        return 2;
    } catch (const std::exception& e) {
        out.flush();
        ui.message(QString::fromUtf8(e.what()), core::Icon::Critical, QStringLiteral("Errore"));
        return 1;
    }
}

} // namespace zolvent::cli

int main(int argc, char** argv) {
    return zolvent::cli::main(argc, argv);
}
