#pragma once

// The menu of single pages: one button for every single page recorded for the project, in
// the three-column layout of the site's menu.

#include "snapshot.h"

#include "core/application.h"
#include "core/ui.h"
#include "repository/repository.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zolvent::single {

// What the menu is built from, read once.
struct MenuSnapshot {
    QString database; // the project's database name, for the title and the heading
    gen::Section<QStringList>
        pagine; // NomeAsp of the project's menu rows, trimmed, in recorded order
};

MenuSnapshot caricaMenu(repo::Repository& repo, int idProgetto, const QString& database);

// The menu page's text. A repository failure is reported under "CreaMenu" and the page is
// written with the rows that were read (none).
Testo CreaMenuPagineSingole(const MenuSnapshot& m);

struct MenuRunResult {
    bool started = false; // false when no name was given
    QString file;         // the menu page's path
    bool written = false;
};

// The command: asks the menu's name (unless given), writes the page into `dest` and opens it
// on the local web server under the project's site folder.
MenuRunResult MenuPagineSingole(core::Application& app, repo::Repository& repo, core::Ui& ui,
                                const QString& dest,
                                const std::optional<QString>& menuName = std::nullopt);

} // namespace zolvent::single
