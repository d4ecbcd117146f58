#include "settings.h"

#include "program_folder.h"
#include "text_file.h"

#include <QDir>
#include <QFileInfo>

namespace zolvent::core {

namespace {

struct Key {
    const char16_t* section;
    const char16_t* name;
    QString Settings::*member;
};

const Key kKeys[] = {
    {u"Web", u"Radice", &Settings::webRoot},
    {u"Web", u"IndirizzoAruba", &Settings::arubaBaseUrl},
    {u"Sito", u"ChiaveCifratura", &Settings::cryptoKey},
    {u"Sito", u"UtenteIniziale", &Settings::initialUser},
    {u"Sito", u"PasswordIniziale", &Settings::initialPassword},
    {u"Backup", u"Radice", &Settings::backupRoot},
};

} // namespace

Settings Settings::defaults() {
    Settings s;
    s.webRoot = QDir::homePath() + QStringLiteral("/inetpub/wwwroot");
    s.backupRoot = QDir::homePath() + QStringLiteral("/Procedure/BackupGenerale");
    return s;
}

Settings Settings::load(const ProgramFolder& folder) {
    Settings s = defaults();
    const QString file = folder.settingsFile();
    if (!QFileInfo::exists(file))
        return s;
    QString section;
    for (const QString& raw : readTextLines(file)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        for (const Key& k : kKeys) {
            if (section.compare(QStringView(k.section), Qt::CaseInsensitive) == 0 &&
                name.compare(QStringView(k.name), Qt::CaseInsensitive) == 0)
                s.*(k.member) = value;
        }
    }
    return s;
}

void Settings::save(const ProgramFolder& folder) const {
    TextFile f;
    QString section;
    for (const Key& k : kKeys) {
        if (section != QStringView(k.section)) {
            if (!section.isEmpty())
                f.line();
            section = QString::fromUtf16(k.section);
            f.line(u'[' + section + u']');
        }
        f.line(QString::fromUtf16(k.name) + u'=' + this->*(k.member));
    }
    f.save(folder.settingsFile());
}

} // namespace zolvent::core
