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

// One command of the table. A command file registers its entry with a CommandRegistrar;
// the help texts (`zolvent --help`, `zolvent COMMAND --help`, `zolvent help COMMAND`), the
// global options and the exit statuses are handled for every command by main.cpp.
struct Command {
    QString name;    // "project", "init", ...
    QString usage;   // "project list|show|add|set|delete ...", after "zolvent "
    QString summary; // one line for the command list
    bool needsRepository = true;
    std::function<int(CommandContext&)> run;
    // The command's own help: its options and arguments, one per line ("  --json  ...").
    QString details = {};
};

// Exit statuses of every command.
enum ExitStatus { kSuccess = 0, kFailed = 1, kUsage = 2 };

// The commands, in the order --help lists them. Each command file registers its own.
std::vector<Command>& commands();
const Command* findCommand(const QString& name);
// The usage of one command as `zolvent COMMAND --help` prints it.
QString commandHelp(const Command& c);
// The lines on exit statuses and answers to questions, common to every help text.
QString commonHelp();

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
    // The one positional argument; raises UsageError(`missing`) unless there is exactly one.
    QString onlyPositional(const QString& missing) const;
    // Removes --`yes` and --`no`: true, false, or nullopt when neither is there; raises
    // UsageError when both are.
    std::optional<bool> either(const QString& yes, const QString& no);
    QStringList& raw() { return args_; }

private:
    QStringList args_;
};

// A message for the user that --quiet silences (errors go through the Ui as critical messages).
void note(CommandContext& ctx, const QString& text);

// Finds a project by ID or by name (case-insensitive); raises UsageError when none matches.
repo::Progetto findProject(repo::Repository& repo, const QString& idOrName);

// Finds a project and makes it the shown one (MyStruct), as the project window does.
repo::Progetto showProject(CommandContext& ctx, const QString& idOrName);

// Shows a project as a main window opened on it does (current project, database, author);
// raises UsageError when it has no destination folder for a site.
repo::Progetto openProjectForSite(CommandContext& ctx, const QString& idOrName);

} // namespace zolvent::cli
