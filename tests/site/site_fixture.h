#pragma once

// The one fixture of the generator tests: a program folder with a repository holding one
// project (and the tables a test adds), the snapshot a run of it writes from, a recording
// Ui and an in-memory sink.

#include "generator/common/sink.h"
#include "generator/common/site_snapshot.h"
#include "generator/site/run.h"

#include "core/application.h"
#include "core/recording_ui.h"
#include "repository/repository.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zolvent::site::testing {

struct FieldSpec {
    FieldSpec(QString c, QString t, int s, bool i = false, QString a = {})
        : campo(std::move(c)), tipo(std::move(t)), size(s), index(i), alias(std::move(a)) {}
    QString campo;
    QString tipo;
    int size = 0;
    bool index = false;
    QString alias;
};

// The program folder and its repository, without a test framework around them (the
// behaviour tests' site builder and the benchmarks use it too).
class ProjectHome {
public:
    // A project "Prova" of Esempio.mdb by Mario Rossi, destination `<home>/sito` unless
    // `dest` is given, 20 rows per grid page.
    explicit ProjectHome(const QString& dest = {}) {
        for (const char* d : {"Database", "LOG", "Picture"})
            QDir(home.path()).mkpath(QString::fromLatin1(d));
        repo::Repository::create(home.filePath(QStringLiteral("Database/Zolvent.MDB")));
        repo.open(home.filePath(QStringLiteral("Database/Zolvent.MDB")));
        app = std::make_unique<core::Application>(home.path());
        repo::Progetto p;
        p.Nomeprogetto = QStringLiteral("Prova");
        p.Database = QStringLiteral("Esempio.mdb");
        p.Autore = QStringLiteral("Mario Rossi");
        p.DirDestinazioneAsp = dest.isEmpty() ? home.filePath(QStringLiteral("sito")) : dest;
        p.GridNRow = 20;
        projectId = repo.addProgetto(p);
    }

    // The project `id` (default: the fixture's) as a main window opened on it holds it.
    core::MyStruct project(int id = 0) {
        const repo::Progetto p = *repo.progetto(id ? id : projectId);
        core::MyStruct s;
        core::SettaVariabili(s, p.ID, p.Nomeprogetto, p.Database, p.DirDBLocale,
                             p.DirDestinazioneAsp, p.ServerMaphPath, p.Autore, p.GridNRow);
        return s;
    }
    // Changes the project's row.
    template <class F> void changeProject(F&& change) {
        repo::Progetto p = *repo.progetto(projectId);
        change(p);
        repo.updateProgetto(p);
    }

    int addTable(const QString& name, bool selected, const std::vector<FieldSpec>& fields = {},
                 const QString& sql = {}, int project = 0) {
        repo::Tabella t;
        t.IdProgetto = project ? project : projectId;
        t.NomeTabella = name;
        t.Seleziona = selected;
        t.Query = !sql.isEmpty();
        t.MyQuery = sql;
        const int id = repo.addTabella(t);
        for (const FieldSpec& f : fields) {
            repo::Campo c;
            c.IdTabella = id;
            c.IdProgetto = t.IdProgetto;
            c.Campo = f.campo;
            c.Tipo = f.tipo;
            c.Size = f.size;
            c.Index = f.index;
            c.TabQuery_As = f.alias;
            repo.addCampo(c);
        }
        return id;
    }

    // The snapshot of a run of project `id` (default: the fixture's) on 5 March 2026.
    Site site(const RunOptions& options, int id = 0) {
        return gen::loadSite(repo, project(id), app->settings, options, QDate(2026, 3, 5));
    }
    Site site(int id = 0) { return site(RunOptions::forProject(project(id)), id); }

    QTemporaryDir home;
    repo::Repository repo;
    std::unique_ptr<core::Application> app;
    int projectId = 0;
};

class SiteFixture : public ::testing::Test, public ProjectHome {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    // The text the writer table's entry for `path` builds from `s`; a writer's failure
    // fails the test.
    static QStringList text(const Site& s, const QString& path) {
        for (const WriterEntry& w : kWriters) {
            if (QStringView(w.path) == path) {
                QStringList problems;
                const QStringList lines = w.writer(s, problems);
                EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
                return lines;
            }
        }
        ADD_FAILURE() << "no writer for " << path.toStdString();
        return {};
    }
    QStringList text(const QString& path) { return text(site(), path); }

    // Runs the whole generation of `s` (the Aruba answer in its options).
    RunResult run(const Site& s) { return MnuNuovoGenera(app->folder, s, ui); }
    RunResult run() { return run(site()); }

    core::RecordingUi ui;
};

// The rule lines of the generated files.
inline QString eqRule() {
    return u'\'' + QString(79, u'=') + u' ';
}
inline QString dashRule() {
    return u'\'' + QString(79, u'-') + u' ';
}

// The header block at the head of a generated file: between two rules the program line of
// Esempio.mdb with its author, the creation line, the file's name and its description.
inline QStringList headerBlock(const QString& file, const QStringList& description,
                               const QString& author = QStringLiteral("Mario Rossi"),
                               const QString& created = QStringLiteral("' Data creazione: 07/11/2026 ")) {
    QStringList out{eqRule(), QStringLiteral("' Programma creato con IA - Esempio.mdb - Autore:  ") + author,
                    created, QStringLiteral("' File: ") + file + u' '};
    for (qsizetype i = 0; i < description.size(); ++i)
        out << (i == 0 ? QStringLiteral("' Descrizione: ") : QStringLiteral("'              ")) +
                   description[i] + u' ';
    out << eqRule();
    return out;
}

// The lines of `lines` from the first equal to `from` up to and including the first equal
// to `to` after it (empty when `from` is absent).
inline QStringList section(const QStringList& lines, const QString& from, const QString& to) {
    const qsizetype a = lines.indexOf(from);
    if (a < 0)
        return {};
    const qsizetype b = lines.indexOf(to, a + 1);
    return lines.mid(a, b < 0 ? -1 : b - a + 1);
}

} // namespace zolvent::site::testing
