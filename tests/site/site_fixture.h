#pragma once

// A program folder with a repository and one project, the shared state of a main window
// opened on it, a recording Ui and an in-memory sink: what a site writer needs.

#include "generator/common/sink.h"
#include "generator/site/site_context.h"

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

class SiteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        for (const char* d : {"Database", "LOG", "Picture"})
            ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(d)));
        repo::Repository::create(home.filePath(QStringLiteral("Database/Zolvent.MDB")));
        repo.open(home.filePath(QStringLiteral("Database/Zolvent.MDB")));
        app = std::make_unique<core::Application>(home.path());
        repo::Progetto p;
        p.Nomeprogetto = QStringLiteral("Prova");
        p.Database = QStringLiteral("Esempio.mdb");
        p.Autore = QStringLiteral("Mario Rossi");
        p.DirDestinazioneAsp = home.filePath(QStringLiteral("sito"));
        p.GridNRow = 20;
        projectId = repo.addProgetto(p);
        openProject(projectId);
    }

    // The shared state of a main window opened on the project (and of a run started there).
    void openProject(int id) {
        const repo::Progetto p = *repo.progetto(id);
        core::AppState& s = app->state;
        core::SettaVariabili(s.myStruct, p.ID, p.Nomeprogetto, p.Database, p.DirDBLocale, p.DirDestinazioneAsp,
                             p.ServerMaphPath, p.Autore, p.GridNRow);
        s.IdProgettoCorrente = p.ID;
        s.DatabaseCorrente = p.Database;
        s.AutoreCorrente = p.Autore;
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

    SiteContext context() {
        return SiteContext{*app, repo, ui, sink, app->state.myStruct.DirDestinazioneAsp, QDate(2026, 3, 5)};
    }

    const QStringList& file(const QString& path) const { return sink.file(path); }

    QTemporaryDir home;
    repo::Repository repo;
    std::unique_ptr<core::Application> app;
    core::RecordingUi ui;
    gen::MemorySink sink;
    int projectId = 0;
};

// The rule lines of the generated files.
inline QString eqRule() { return u'\'' + QString(79, u'=') + u' '; }
inline QString dashRule() { return u'\'' + QString(79, u'-') + u' '; }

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
