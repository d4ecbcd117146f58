#include "site_secrets.h"

#include "procedure.h"
#include "program_folder.h"
#include "ui.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace zolvent::core {

namespace {

QString randomText(QStringView alphabet, int length) {
    QRandomGenerator* rng = QRandomGenerator::system();
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out +=
            alphabet[static_cast<qsizetype>(rng->bounded(static_cast<quint32>(alphabet.size())))];
    return out;
}

} // namespace

QString randomCryptoKey() {
    return randomText(
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%&()*+,-./:?@^_~", 24);
}

QString randomInitialPassword() {
    return randomText(u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789", 12);
}

bool hasSharedSiteSecrets(const Settings& s) {
    const Settings shipped;
    return s.cryptoKey.isEmpty() || s.initialPassword.isEmpty() ||
           s.cryptoKey == shipped.cryptoKey || s.initialPassword == shipped.initialPassword;
}

QString SecretsRenewal::message() const {
    if (!renewed)
        return {};
    const QString head =
        firstRun
            ? QStringLiteral("Primo avvio: creato Zolvent.ini con una chiave di cifratura e una "
                             "password iniziale casuali per i siti generati.")
            : QStringLiteral("Zolvent.ini conteneva la chiave di cifratura o la password iniziale "
                             "distribuite con il programma, uguali in ogni installazione: sono "
                             "state sostituite da valori casuali (il file precedente è in %1). "
                             "I siti generati prima conservano le proprie e continuano a "
                             "funzionare.")
                  .arg(backup);
    return head + QStringLiteral("\r\nPassword iniziale dei siti generati d'ora in poi: ") +
           initialPassword +
           QStringLiteral("\r\n(annotarla: resta solo in Zolvent.ini, sezione [Sito])");
}

QString backupFile(const ProgramFolder& folder) {
    return folder.settingsFile() + QStringLiteral(".bak");
}

SecretsRenewal renewSiteSecrets(Settings& settings, const ProgramFolder& folder) {
    SecretsRenewal r;
    if (!hasSharedSiteSecrets(settings))
        return r;
    const Settings shipped;
    Settings next = settings;
    if (next.cryptoKey.isEmpty() || next.cryptoKey == shipped.cryptoKey)
        next.cryptoKey = randomCryptoKey();
    if (next.initialPassword.isEmpty() || next.initialPassword == shipped.initialPassword)
        next.initialPassword = randomInitialPassword();
    r.firstRun = !Settings::fileExists(folder);
    if (r.firstRun) {
        // Made once: a file that appeared meanwhile (another program starting) is kept.
        next.save(folder, Replace::Never);
    } else {
        // The file as it was stays beside the new one.
        r.backup = backupFile(folder);
        copyFileAtomic(folder.settingsFile(), r.backup);
        next.save(folder);
    }
    settings = next;
    r.renewed = true;
    r.initialPassword = settings.initialPassword;
    return r;
}

void renewSiteSecretsAtStart(Settings& settings, const ProgramFolder& folder, Ui& ui) {
    Procedure main(ui, QStringLiteral("Procedura MAIN - "));
    main.step([&] {
        if (!hasSharedSiteSecrets(settings))
            return;
        // A settings file there already changes only with the user's word.
        if (Settings::fileExists(folder) &&
            !ui.ask(QStringLiteral("Zolvent.ini contiene la chiave di cifratura o la password "
                                   "iniziale distribuite con il programma, uguali in ogni "
                                   "installazione (o non ne contiene). Sostituirle con valori "
                                   "casuali? Il file attuale resta in %1.")
                        .arg(backupFile(folder)),
                    Icon::Question, QStringLiteral("Zolvent.ini"), false))
            return;
        const SecretsRenewal r = renewSiteSecrets(settings, folder);
        if (r.renewed)
            ui.message(r.message(), Icon::Information, QStringLiteral("Zolvent.ini"));
    });
}

} // namespace zolvent::core
