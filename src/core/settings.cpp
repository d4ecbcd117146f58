#include "settings.h"

#include "error.h"
#include "program_folder.h"
#include "text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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

struct NumberKey {
    const char16_t* section;
    const char16_t* name;
    int Settings::*member;
    int minimum;
    int maximum;
};

const NumberKey kNumberKeys[] = {
    {u"Lettore", u"TempoMassimo", &Settings::readerSeconds, 1, 3600},
    {u"Lettore", u"MemoriaMassima", &Settings::readerMegabytes, 64, 65536},
};

[[noreturn]] void invalid(const QString& file, int line, const QString& why) {
    throw IoError(
        QStringLiteral("%1: il file delle impostazioni non è valido (riga %2: %3): correggerlo o "
                       "cancellarlo per tornare ai valori predefiniti")
            .arg(file)
            .arg(line)
            .arg(why));
}

const QString kRestore = QStringLiteral(
    "Ripristinarlo da Zolvent.ini.bak o da un backup; cancellandolo, il prossimo avvio ne crea "
    "uno nuovo con una nuova chiave di cifratura (i siti generati finora conservano la propria)");

} // namespace

Settings Settings::defaults() {
    Settings s;
    s.webRoot = QDir::homePath() + QStringLiteral("/inetpub/wwwroot");
    s.backupRoot = QDir::homePath() + QStringLiteral("/Procedure/BackupGenerale");
    return s;
}

bool Settings::fileExists(const ProgramFolder& folder) {
    const QString file = folder.settingsFile();
    struct stat st {};
    if (::lstat(QFile::encodeName(file).constData(), &st) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    throw IoError(QStringLiteral("%1: il file delle impostazioni non si può leggere (%2)")
                      .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
}

Settings Settings::load(const ProgramFolder& folder) {
    Settings s = defaults();
    const QString file = folder.settingsFile();
    if (!fileExists(folder))
        return s;
    if (QFileInfo(file).isDir())
        throw IoError(
            QStringLiteral("%1: è una cartella, non il file delle impostazioni: rinominarla o "
                           "cancellarla")
                .arg(file));
    QByteArray bytes;
    try {
        bytes = readWholeFile(file);
    } catch (const IoError& e) {
        throw IoError(
            QStringLiteral("%1: il file delle impostazioni non si può leggere (%2); nulla è stato "
                           "cambiato")
                .arg(file, e.message()));
    }
    // A file the program wrote ends with a line end and holds at least one setting; one that
    // is empty or cut short is not taken for the defaults (new secrets would replace the
    // ones the generated sites were made with).
    if (bytes.trimmed().isEmpty())
        throw IoError(
            QStringLiteral("%1: il file delle impostazioni è vuoto. %2").arg(file, kRestore));
    if (!bytes.endsWith('\n'))
        throw IoError(
            QStringLiteral("%1: il file delle impostazioni è incompleto (l'ultima riga non è "
                           "terminata). %2")
                .arg(file, kRestore));
    QStringList lines = fromWindows1252(bytes).split(u'\n');
    lines.removeLast();
    QString section;
    int number = 0;
    int settings = 0;
    for (QString raw : lines) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        ++number;
        const QString line = raw.trimmed();
        if (line.contains(QChar(0)))
            invalid(file, number, QStringLiteral("dati binari"));
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            invalid(file, number, QStringLiteral("né [sezione] né nome=valore"));
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        ++settings;
        for (const Key& k : kKeys) {
            if (section.compare(QStringView(k.section), Qt::CaseInsensitive) == 0 &&
                name.compare(QStringView(k.name), Qt::CaseInsensitive) == 0)
                s.*(k.member) = value;
        }
        for (const NumberKey& k : kNumberKeys) {
            if (section.compare(QStringView(k.section), Qt::CaseInsensitive) != 0 ||
                name.compare(QStringView(k.name), Qt::CaseInsensitive) != 0)
                continue;
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < k.minimum || n > k.maximum)
                invalid(file, number,
                        QStringLiteral("%1 vuole un numero da %2 a %3")
                            .arg(name)
                            .arg(k.minimum)
                            .arg(k.maximum));
            s.*(k.member) = n;
        }
    }
    if (settings == 0)
        throw IoError(
            QStringLiteral("%1: il file delle impostazioni non contiene alcuna impostazione. %2")
                .arg(file, kRestore));
    return s;
}

void Settings::save(const ProgramFolder& folder, Replace replace) const {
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
    for (const NumberKey& k : kNumberKeys) {
        if (section != QStringView(k.section)) {
            f.line();
            section = QString::fromUtf16(k.section);
            f.line(u'[' + section + u']');
        }
        f.line(QString::fromUtf16(k.name) + u'=' + QString::number(this->*(k.member)));
    }
    writeFileAtomic(folder.settingsFile(), f.bytes(), Durability::Synced, replace);
}

} // namespace zolvent::core
