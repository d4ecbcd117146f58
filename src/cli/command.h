#pragma once

#include "cli_ui.h"

#include "core/application.h"
#include "repository/repository.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

namespace zolvent::cli {

// What a command gets: the application object, the repository (opened when the command
// needs it), the terminal's Ui and its arguments after the command's name.
struct CommandContext {
    core::Application& app;
    repo::Repository& repo;
    CliUi& ui;
    QStringList args;
    QTextStream& out;
};

// Usage error of a command: printed with the command's usage, exit code 2.
class UsageError : public core::Error {
public:
    using core::Error::Error;
};

struct Command {
    QString name;    // "project", "init", ...
    QString usage;   // "project list|show|add|set|delete ..."
    QString summary; // one line for --help
    bool needsRepository = true;
    std::function<int(CommandContext&)> run;
};

// The commands, in the order --help lists them. Each command file registers its own.
std::vector<Command>& commands();

struct CommandRegistrar {
    explicit CommandRegistrar(Command c) { commands().push_back(std::move(c)); }
};

// Helpers for argument lists.
class Args {
public:
    explicit Args(QStringList args) : args_(std::move(args)) {}
    // Removes and returns the value of --name VALUE (or --name=VALUE); nullopt if absent.
    std::optional<QString> option(const QString& name);
    // Removes --name; true if it was there.
    bool flag(const QString& name);
    // The remaining positional arguments; raises UsageError on an unknown option.
    QStringList positional() const;
    QStringList& raw() { return args_; }

private:
    QStringList args_;
};

// Finds a project by ID or by name (case-insensitive); raises UsageError when none matches.
repo::Progetto findProject(repo::Repository& repo, const QString& idOrName);

// Finds a project and makes it the shown one (MyStruct), as the project window does.
repo::Progetto showProject(CommandContext& ctx, const QString& idOrName);

} // namespace zolvent::cli
