/*
 * Gives each schema test a fresh program folder in a temporary directory. SetUp makes its
 * Database/Backup and LOG folders, builds the Application on it, then creates and opens the
 * repository file. project() adds a project and makes it current through SettaVariabili, as the
 * project window does. archiveLines reads the per-project structure archive under LOG. The free
 * builders make access catalogues in code. Members are destroyed in reverse order (ui, repo, app,
 * home), so the temporary folder is removed last.
 */
#pragma once

// A program folder in a temporary directory with an open repository, the application
// object and a recording Ui: what the schema procedures run against.

#include "access/catalogue.h"
#include "core/application.h"
#include "core/recording_ui.h"
#include "core/text_file.h"
#include "repository/repository.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zolvent::test {

// Example: fixture("a.mdb") gives ZOLVENT_FIXTURES_DIR "/a.mdb". The file is not checked for
// existence.
inline QString fixture(const char* name) {
    return QStringLiteral(ZOLVENT_FIXTURES_DIR) + u'/' + QString::fromUtf8(name);
}

// An unbraced if, so it must stand as a statement on its own. GTEST_SKIP returns from the test
// body, so it belongs at the top of a test.
#define SKIP_WITHOUT_FIXTURES()                                                                                   \
    if (!QFileInfo(QStringLiteral(ZOLVENT_FIXTURES_DIR)).isDir())                                                 \
    GTEST_SKIP() << "Access fixtures not found in " ZOLVENT_FIXTURES_DIR " (the shared fixtures folder is absent)"

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and googletest then does not run the test body.
        ASSERT_TRUE(home.isValid());
        for (const char* d : {"Database/Backup", "LOG"})
            QDir().mkpath(home.filePath(QString::fromLatin1(d)));
        app = std::make_unique<core::Application>(home.path());
        // The file is created first and then opened, so the repository exists empty before any
        // project is added.
        repo::Repository::create(app->folder.repositoryFile());
        repo.open(app->folder.repositoryFile());
    }

    // A project made current, as the project window does.
    int project(const QString& name, const QString& source = QString()) {
        repo::Progetto p;
        p.Nomeprogetto = name;
        p.DirDBLocale = source;
        p.GridNRow = 20;
        const int id = repo.addProgetto(p);
        makeCurrent(id);
        return id;
    }
    void makeCurrent(int id) {
        // The id must name an existing project, since the result of progetto() is dereferenced
        // without a check.
        const repo::Progetto p = *repo.progetto(id);
        core::SettaVariabili(app->state.myStruct, p.ID, p.Nomeprogetto, p.Database, p.DirDBLocale,
                             p.DirDestinazioneAsp, p.ServerMaphPath, p.Autore, p.GridNRow);
    }

    QString archivePath(int id) const {
        // Example: id 7 gives "<home>/LOG/ArchivioTabelleCampi(7).txt".
        return app->folder.path(QString(QStringLiteral("LOG/ArchivioTabelleCampi(") + QString::number(id) + QStringLiteral(").txt")));
    }
    QStringList archiveLines(int id) const { return core::readTextLines(archivePath(id)); }

    QTemporaryDir home;
    std::unique_ptr<core::Application> app;
    repo::Repository repo;
    core::RecordingUi ui;
};

// Small builders for catalogues made in code.
inline access::Field field(const QString& name, int type, int size) { return {name, type, size}; }

inline access::Table table(const QString& name, std::vector<access::Field> fields, QStringList key = {}) {
    access::Table t;
    t.name = name;
    t.fields = std::move(fields);
    if (!key.isEmpty())
        t.indexes.push_back({QStringLiteral("PrimaryKey"), true, true, key});
    return t;
}

inline access::Query query(const QString& name, const QString& sql, int type = access::dbQSelect,
                           std::vector<access::QueryColumn> columns = {}) {
    return {name, type, sql, std::move(columns)};
}

} // namespace zolvent::test
