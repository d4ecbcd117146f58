// Generating the multi-page site of a project of 1,000 selected tables of 30 fields, timed
// side by side with copying the produced tree (cp -r). Targets: under half a second, and
// within 3 times the copy. Exit code 1 when a target is missed.
//
// Usage: bench_site [tables] [fields] [runs]; BENCH_PHASES=1 also times the repository reads
// and the largest writers alone (in memory). Wall and CPU times are printed: on a loaded
// machine the wall time of both sides grows, the CPU time shows the work itself.

#include "generator/site/run.h"
#include "generator/site/writers.h"

#include "core/application.h"
#include "core/recording_ui.h"
#include "repository/repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <cstdio>
#include <vector>

using namespace zolvent;

namespace {
// CPU seconds (user + system) of this process, or of its finished children.
double cpuSeconds(int who) {
    // RUSAGE_CHILDREN counts only children that have ended and been waited for. The copy's CPU
    // time is therefore read as a difference around QProcess::execute, which waits for cp.
    rusage u{};
    getrusage(who, &u);
    // Seconds plus microseconds of both user and system time. For example, 1 s 200000 µs of user
    // time and 0 s 300000 µs of system time give 1.5.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    // Defaults are 1000 tables, 30 fields and 5 runs.
    const int tables = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int fields = argc > 2 ? std::atoi(argv[2]) : 30;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;

    QTemporaryDir home;
    // Database, LOG and Picture exist before the repository and the application are created in
    // home.
    for (const char* d : {"Database", "LOG", "Picture"})
        QDir(home.path()).mkpath(QString::fromLatin1(d));
    const QString repoPath = home.filePath(QStringLiteral("Database/Zolvent.MDB"));
    repo::Repository::create(repoPath);
    repo::Repository repo;
    repo.open(repoPath);
    core::Application app(home.path());

    repo::Progetto p;
    p.Nomeprogetto = QStringLiteral("Bench");
    p.Database = QStringLiteral("Grande.mdb");
    p.Autore = QStringLiteral("Bench");
    p.DirDestinazioneAsp = home.filePath(QStringLiteral("sito"));
    const int id = repo.addProgetto(p);
    {
        // All inserts go into one transaction, committed once after the last field.
        repo::Transaction t(repo);
        for (int i = 0; i < tables; ++i) {
            repo::Tabella tab;
            tab.IdProgetto = id;
            // Names are padded to four digits, from Tabella0000 upward.
            tab.NomeTabella = QStringLiteral("Tabella%1").arg(i, 4, 10, QLatin1Char('0'));
            tab.Seleziona = true;
            const int tid = repo.addTabella(tab);
            for (int f = 0; f < fields; ++f) {
                repo::Campo c;
                c.IdTabella = tid;
                c.IdProgetto = id;
                c.Campo = QStringLiteral("Campo%1").arg(f);
                // Field 0 is a 4-byte Long marked as index; every other field is 50-character
                // Testo.
                c.Tipo = f == 0 ? QStringLiteral("Long") : QStringLiteral("Testo");
                c.Size = f == 0 ? 4 : 50;
                c.Index = f == 0;
                repo.addCampo(c);
            }
        }
        t.commit();
    }
    // The state filled here is what RunOptions::forProject and loadSite read.
    core::SettaVariabili(app.state.myStruct, id, p.Nomeprogetto, p.Database, {}, p.DirDestinazioneAsp, {}, p.Autore, 20);

    const site::RunOptions options = site::RunOptions::forProject(app.state.myStruct);
    // The phases are timed once, before the runs. Their output stays in memory and is discarded.
    if (qEnvironmentVariableIsSet("BENCH_PHASES")) {
        QElapsedTimer t;
        t.start();
        const site::Site snapshot = gen::loadSite(repo, app.state.myStruct, app.settings, options);
        std::printf("  snapshot (every repository read): %.3f s\n", t.nsecsElapsed() / 1e9);
        QStringList problems;
        t.restart();
        site::CreaConfig(snapshot, problems);
        std::printf("CreaConfig (memory): %.3f s\n", t.nsecsElapsed() / 1e9);
        t.restart();
        site::CreaMenu(snapshot, problems);
        std::printf("CreaMenu (memory): %.3f s\n", t.nsecsElapsed() / 1e9);
        t.restart();
        for (const QString& n : snapshot.selected.get()) {
            site::CreaTabella(snapshot, n);
            site::CreaTabellaCnf(snapshot, n);
        }
        std::printf("CreaTabella x %d (memory): %.3f s\n", tables, t.nsecsElapsed() / 1e9);
    }
    std::vector<double> gen, copy, genCpu, copyCpu;
    for (int r = 0; r < runs; ++r) {
        // The output folder is removed before each run, so every run generates into an empty tree.
        QDir(p.DirDestinazioneAsp).removeRecursively();
        core::RecordingUi ui;
        QElapsedTimer t;
        double cpu = cpuSeconds(RUSAGE_SELF);
        t.start();
        // loadSite is called inside the timed span, so the generation time includes the repository
        // reads.
        const site::RunResult result = site::MnuNuovoGenera(
            app.folder, gen::loadSite(repo, app.state.myStruct, app.settings, options), ui);
        gen.push_back(t.nsecsElapsed() / 1e9);
        genCpu.push_back(cpuSeconds(RUSAGE_SELF) - cpu);
        // A good run must leave exactly one message; otherwise the first message is printed and
        // the bench exits with status 2.
        if (!result.ok() || ui.messages.size() != 1) {
            std::fprintf(stderr, "run failed: %s\n", ui.messages.empty() ? "" : qPrintable(ui.messages[0].text));
            return 2;
        }
        const QString copyDest = home.filePath(QStringLiteral("copia"));
        // The copy's destination is removed first, because cp -r into an existing folder would
        // nest the tree inside it.
        QDir(copyDest).removeRecursively();
        cpu = cpuSeconds(RUSAGE_CHILDREN);
        t.restart();
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), p.DirDestinazioneAsp, copyDest});
        copy.push_back(t.nsecsElapsed() / 1e9);
        copyCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);
    }
    const double g = median(gen), c = median(copy);
    // Only files directly in the output folder are counted, not those in subfolders.
    const int files = static_cast<int>(QDir(p.DirDestinazioneAsp).entryList(QDir::Files).size());
    std::printf("site: %d tables x %d fields, %d files in the root\n", tables, fields, files);
    std::printf("generate (median of %d): %.3f s wall, %.3f s CPU\n", runs, g, median(genCpu));
    std::printf("cp -r    (median of %d): %.3f s wall, %.3f s CPU\n", runs, c, median(copyCpu));
    std::printf("ratio: %.2f (target <= 3), absolute target < 0.5 s\n", g / c);
    // Both targets must hold. For example, 0.25 s against a 0.1 s copy passes; 0.4 s against the
    // same copy fails the ratio, since 0.4 > 0.3.
    const bool ok = g < 0.5 && g <= 3 * c;
    std::printf("%s\n", ok ? "OK" : "TARGET MISSED");
    return ok ? 0 : 1;
}
