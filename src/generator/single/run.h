#pragma once

// The single-page run: one query page and its include for the current project, written into
// a destination folder with the pictures the page needs, and recorded in the repository's
// menu table for the menu of single pages.

#include "pagina_unica.h"
#include "snapshot.h"

#include "core/application.h"
#include "core/ui.h"
#include "repository/repository.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace zolvent::single {

// A writer of the run: a function of the snapshot returning the file's text.
using SingleWriter = Testo (*)(const SingleSnapshot&);

// One entry of the run's writer table: where the file goes (below the destination), the
// label its failures carry, and the writer.
struct SingleWriterEntry {
    QString (*path)(const SingleSnapshot&);
    const char16_t* label;
    SingleWriter writer;
};

// The writers in the order the run calls them: the page, then its include.
const std::vector<SingleWriterEntry>& singleWriters();

struct SingleRunOptions {
    QString dest;                    // the main window's destination folder (Text3)
    bool editor = false;             // Check7: open the include and the page in the text editor
    std::optional<bool> aruba;       // the hosted server's connection; asked when not given
    std::optional<QString> pageName; // the page's name; asked when not given
    QTime now = QTime::currentTime();
    QDate today = QDate::currentDate(); // the creation date written into the page
};

struct SingleRunResult {
    bool started = false; // false when no name was given (nothing changed)
    QString pageName;     // with ".asp"
    QString include;      // path of the include below the destination
    QStringList written;  // files written, below the destination
    QStringList failed;   // labels of the steps that failed
};

// The page name rule: ".asp" is added when the name holds no ".asp" in any letter case.
QString nomeConEstensione(const QString& name);
// Why `name` cannot be a file name inside the destination folder ("..", separators, characters
// a Windows file name cannot hold); empty when it can.
QString problemaNome(const QString& name);
// The address of a page of the destination folder on this computer's web server.
QString indirizzoLocale(const QString& dest, const QString& page);

// The command: asks the page's name (and whether to replace an existing file), records the
// page (LOG/PaginaUnica.ini, a menu row), asks about the hosted server, writes the page and
// the include, opens them, copies the pictures. Every message goes through `ui`; never throws.
SingleRunResult PaginaUnica(core::Application& app, repo::Repository& repo, core::Ui& ui,
                            const SingleRunOptions& options);

} // namespace zolvent::single
