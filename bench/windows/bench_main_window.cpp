// Opens the main window on a project of 2,000 tables (five fields each) and reports the time
// from construction to the first painted frame; exit code 1 when the median of five runs is
// 0.3 s or more. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "app/main_window.h"
#include "core/application.h"
#include "core/recording_ui.h"
#include "core/text_file.h"
#include "repository/repository.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zolvent;

int main(int argc, char** argv) {
    // The offscreen platform is set before QApplication is built, so the bench needs no display;
    // an existing setting is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    constexpr int kTables = 2000;
    constexpr int kFields = 5;
    constexpr qint64 kLimitMs = 300;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Database"));
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    // The ini file is written before core::Application is built on the folder. Its [Web] root
    // points inside the temporary folder.
    core::TextFile()
        .lines({QStringLiteral("[Web]"),
                QStringLiteral("Radice = ") + dir.path() + QStringLiteral("/wwwroot")})
        .save(dir.path() + QStringLiteral("/Zolvent.ini"));
    core::Application app(dir.path());
    repo::Repository::create(app.folder.repositoryFile());
    repo::Repository repo;
    repo.open(app.folder.repositoryFile());

    repo::Progetto p;
    p.Nomeprogetto = QStringLiteral("Grande");
    p.Database = QStringLiteral("Grande.mdb");
    p.DirDestinazioneAsp = dir.path() + QStringLiteral("/wwwroot/Grande");
    p.ServerMaphPath = dir.path() + QStringLiteral("/wwwroot/mdb-database");
    p.Autore = QStringLiteral("Bench");
    p.GridNRow = 20;
    // The new ID is stored back into p, for the tables, the fields and SettaVariabili.
    p.ID = repo.addProgetto(p);
    {
        // All 2,000 tables and their 10,000 fields go into one transaction, committed once.
        repo::Transaction t(repo);
        for (int i = 0; i < kTables; ++i) {
            repo::Tabella tab;
            tab.IdProgetto = p.ID;
            tab.NomeTabella = QStringLiteral("Tabella%1").arg(i, 4, 10, QLatin1Char('0'));
            const int idTab = repo.addTabella(tab);
            for (int f = 0; f < kFields; ++f) {
                repo::Campo c;
                c.IdTabella = idTab;
                c.IdProgetto = p.ID;
                c.Campo = QStringLiteral("Campo%1").arg(f);
                c.Tipo = QStringLiteral("Testo");
                c.Size = 50;
                repo.addCampo(c);
            }
        }
        t.commit();
    }
    core::SettaVariabili(app.state.myStruct, p.ID, p.Nomeprogetto, p.Database, p.DirDBLocale,
                         p.DirDestinazioneAsp, p.ServerMaphPath, p.Autore, p.GridNRow);

    std::vector<qint64> times;
    for (int run = 0; run < 5; ++run) {
        core::RecordingUi ui;
        QElapsedTimer timer;
        // The timer covers construction, show, event processing and repaint. The window is
        // destroyed after the time is taken, so destruction is not counted.
        timer.start();
        {
            app::MainWindow w(app, repo, ui);
            w.show();
            // Pending events are handled first, then repaint paints the window at once, so the
            // frame is drawn before elapsed is read.
            QApplication::processEvents();
            w.repaint();
            times.push_back(timer.elapsed());
            // This check comes after the time is taken, so it does not enter the measure. Any
            // message from the UI, or a table count other than 2,000, ends the bench with status
            // 2.
            if (w.tables().total() != kTables || ui.messages.size() != 0) {
                std::fprintf(stderr,
                             "bench_windows: the window did not open the project as expected\n");
                return 2;
            }
        }
    }
    std::sort(times.begin(), times.end());
    // With five runs the median is the third of the sorted times.
    const qint64 median = times[times.size() / 2];
    std::printf("main window, %d tables: median %lld ms (runs:", kTables,
                static_cast<long long>(median));
    for (qint64 t : times)
        std::printf(" %lld", static_cast<long long>(t));
    std::printf("), limit %lld ms: %s\n", static_cast<long long>(kLimitMs),
                median < kLimitMs ? "OK" : "TOO SLOW");
    return median < kLimitMs ? 0 : 1;
}
