#pragma once

#include "app/context.h"
#include "core/application.h"
#include "core/recording_ui.h"
#include "repository/repository.h"

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zolvent::app {
class MainWindow;
class ProjectWindow;
} // namespace zolvent::app

// A control of a window by its name, as the user sees it; fails the test when missing.
template <class T> T* child(const QObject& window, const char* name) {
    T* c = window.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        ADD_FAILURE() << "no control " << name;
    return c;
}

// A program folder in a temporary directory with an empty repository, a Zolvent.ini whose
// web root lies inside it, and a recording Ui.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // A project row; returns its ID.
    int addProject(const QString& name, int tables = 0);
    // A file under the program folder with the given lines (CR LF).
    void writeFile(const QString& relative, const QStringList& lines);
    QString path(const QString& relative) const;
    // The main window on project `id`, as the project window opens it.
    std::unique_ptr<zolvent::app::MainWindow> openMainWindow(int id);
    // A project window whose main window is not built: the project it was asked for is added
    // to `opened`.
    std::unique_ptr<zolvent::app::ProjectWindow> openProjectWindow();

    QTemporaryDir dir;
    std::unique_ptr<zolvent::core::Application> app;
    zolvent::repo::Repository repo;
    zolvent::core::RecordingUi ui;
    std::vector<int> opened;
};
