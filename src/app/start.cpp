/*
 * Start-up checks between the program folder and the windows. preparaCartella runs first and
 * offers to prepare a folder that has no repository file. avvio then opens the repository and runs
 * the backup as steps of one core::Procedure, and warns when the lock file lists other holders.
 * repositoryPronto runs last and decides whether the windows may stay open. comandoInit builds the
 * shell command that their messages quote, so each message also tells the user how to prepare the
 * folder by hand, and all of them reach the user through ctx.ui.
 */
#include "start.h"

#include "core/procedure.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace zolvent::app {

void avvio(Context& ctx) {
    core::Procedure main(ctx.ui, QStringLiteral("Procedura MAIN - "));
    main.step([&] { ctx.repo.open(ctx.app.folder.repositoryFile()); });
    main.step([&] { util::FaiBackup(ctx.app); });
    // Two programs may work on one repository; a save that meets a row changed by the other
    // asks which version to keep.
    const std::vector<long long> others =
        util::RepositoryLock::otherHolders(util::lockFilePath(ctx.app.folder));
    // The lock file of the program folder gives the ids of other processes; with none, start-up
    // ends without a message.
    if (!others.empty()) {
        // The ids are joined into the message's %1, e.g. processes 4120 and 5532 give "4120,
        // 5532".
        QStringList ids;
        for (long long pid : others)
            ids << QString::number(pid);
        ctx.ui.message(
            QStringLiteral(
                "Un altro programma zolvent sta usando il repository (processo %1).\r\n"
                "Se salva gli stessi progetti, al salvataggio verrà chiesto quale versione tenere.")
                .arg(ids.join(QStringLiteral(", "))),
            core::Icon::Exclamation, QStringLiteral("Zolvent"));
    }
}

// A folder made only of letters, digits and _ . / + - goes in bare; any other, e.g. /home/a b, is
// wrapped in single quotes: zolvent --home '/home/a b' init.
QString comandoInit(const QString& folder) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    QString quoted = folder;
    if (!plain.match(folder).hasMatch()) {
        // Each single quote inside closes the quoting, adds an escaped quote and reopens it, so
        // it's becomes it'\''s and, once wrapped, 'it'\''s'.
        quoted.replace(u'\'', QStringLiteral("'\\''"));
        quoted = u'\'' + quoted + u'\'';
    }
    return QStringLiteral("zolvent --home %1 init").arg(quoted);
}

bool preparaCartella(Context& ctx, const std::function<QString()>& prepara) {
    const core::ProgramFolder& folder = ctx.app.folder;
    // An existing repository file means there is nothing to prepare, and the user is not asked.
    if (QFileInfo::exists(folder.repositoryFile()))
        return true;
    const QString init = comandoInit(folder.root());
    const QString question =
        QStringLiteral("La cartella del programma %1 non è pronta: manca il repository %2.\r\n"
                       "Prepararla ora? (cartelle, repository vuoto, Zolvent.ini, immagini e "
                       "documenti, come fa \"%3\")")
            .arg(folder.root(), folder.repositoryFile(), init);
    // Yes is the default answer. No ends with the manual command and false, so the windows close.
    if (!ctx.ui.ask(question, core::Icon::Question, QStringLiteral("Zolvent"), true)) {
        ctx.ui.message(QStringLiteral("Senza il repository le finestre non possono salvare nulla: "
                                      "si chiudono.\r\nPer preparare la cartella del programma: "
                                      "%1\r\n(oppure riaprire le finestre e rispondere Sì)")
                           .arg(init),
                       core::Icon::Information, QStringLiteral("Zolvent"));
        return false;
    }
    // Any std::exception from prepara is shown together with the command and gives false; a
    // non-empty report is shown as information.
    try {
        const QString report = prepara();
        if (!report.isEmpty())
            ctx.ui.message(report, core::Icon::Information, QStringLiteral("Zolvent"));
    } catch (const std::exception& e) {
        ctx.ui.message(core::describe(e) +
                           QStringLiteral("\r\nLa cartella del programma non è pronta. "
                                          "Da un terminale: %1")
                               .arg(init),
                       core::Icon::Critical, QStringLiteral("Errore"));
        return false;
    }
    // A prepara that returns without error still counts only if the repository file now exists.
    return QFileInfo::exists(folder.repositoryFile());
}

bool repositoryPronto(Context& ctx) {
    // Only whether ctx.repo is open counts; the message names the repository file and the init
    // command for the folder root.
    if (ctx.repo.isOpen())
        return true;
    ctx.ui.message(QStringLiteral("Il repository %1 non si apre: le finestre si chiudono, "
                                  "perché nulla vi si potrebbe salvare.\r\nRipristinarne una "
                                  "copia (Database/Backup) oppure spostarlo e preparare una "
                                  "cartella nuova con: %2")
                       .arg(ctx.app.folder.repositoryFile(), comandoInit(ctx.app.folder.root())),
                   core::Icon::Critical, QStringLiteral("Errore"));
    return false;
}

} // namespace zolvent::app
