#include "dialogs.h"

#include "core/error.h"
#include "core/program_folder.h"
#include "core/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace zolvent::app {

using core::Icon;

QString webFolder(const core::Settings& settings, const QString& name) {
    QString root = settings.webRoot;
    while (root.endsWith(u'/') || root.endsWith(u'\\'))
        root.chop(1);
    return QDir::toNativeSeparators(root + u'/' + name);
}

QString SfogliaCartella(core::Ui& ui, const core::Settings& settings, const QString& preselect,
                        const QString& title) {
    const QString start =
        preselect.isEmpty() ? QDir::toNativeSeparators(settings.webRoot) : preselect;
    return ui.chooseFolder(title, start).value_or(QString());
}

QString ScegliFile(core::Ui& ui, const QString& folder) {
    const QString ini = core::joinPath(folder, u"Dialog.ini");
    QString last;
    if (QFileInfo::exists(ini)) {
        try {
            const QStringList lines = core::readTextLines(ini);
            if (!lines.isEmpty())
                last = lines.front().trimmed();
        } catch (const core::Error&) {
            // An unreadable Dialog.ini only loses the remembered folder.
        }
    }
    const std::optional<QString> chosen =
        ui.chooseFile(QStringLiteral("Apri file"),
                      QStringLiteral("Tutti i file (*.*)|*.*|Mdb files (*.Mdb)|*.Mdb|*.mdb"), last);
    if (!chosen || chosen->isEmpty())
        return QString();
    try {
        core::TextFile().line(*chosen).save(ini);
    } catch (const core::Error&) {
        // Not remembering the file is no reason to refuse it.
    }
    return *chosen;
}

void ApriDatabase(core::Ui& ui, const QString& path) {
    const QString p = path.trimmed();
    if (p.isEmpty()) {
        ui.message(QStringLiteral("Nessun percorso indicato."), Icon::Exclamation, QString());
        return;
    }
    if (!QFileInfo(p).isFile()) {
        ui.message(QStringLiteral("File non trovato:\r\n") + p, Icon::Exclamation, QString());
        return;
    }
    ui.open(p);
}

} // namespace zolvent::app
