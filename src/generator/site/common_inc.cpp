// Include/Common.inc: cipher, users, access check, connection, field selection, utilities;
// App_Data/Chiave.txt: the site's own cipher key, kept out of the files under Include.

#include "common_inc.h"
#include "site_common.h"
#include "writers.h"

#include "core/program_folder.h"
#include "core/settings.h"
#include "core/text_file.h"
#include "generator/common/escape.h"

namespace zolvent::site {

QString encryptForSite(const QString& text, const QString& key) {
    const QByteArray t = core::toWindows1252(text);
    const QByteArray k = core::toWindows1252(key);
    QString out;
    if (k.isEmpty())
        return out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const int c =
            static_cast<unsigned char>(t[i]) ^ static_cast<unsigned char>(k[i % k.size()]);
        out += QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString siteCryptoKey(const QString& configured) {
    return configured.isEmpty() ? core::Settings().cryptoKey : configured;
}

// The key the site's passwords are enciphered with: a site generated again keeps its own
// (the passwords its users stored stay valid), a new one gets the configured key.
QString siteKey(const Site& site) {
    return site.existingKey.isEmpty() ? siteCryptoKey(site.settings.cryptoKey) : site.existingKey;
}

QStringList CreaCOMMON(const Site& site, QStringList&) {
    const QString key = siteKey(site);
    return renderTemplate(
        QStringLiteral("site/Common.inc"),
        {{QStringLiteral("header"),
          headerText(
              site, QStringLiteral("Common.inc"),
              {QStringLiteral("Funzioni comuni: connessione DB, cifratura, gestione sessioni,"),
               QStringLiteral("salvataggio/caricamento campi selezionati, utilità varie.")})},
         {QStringLiteral("initialUser"), gen::vbString(site.settings.initialUser)},
         {QStringLiteral("initialPassword"),
          gen::vbString(encryptForSite(site.settings.initialPassword, key))}});
}

QStringList CreaChiaveSito(const Site& site, QStringList&) {
    return {siteKey(site)};
}

QStringList CreaWebConfig(const Site&, QStringList&) {
    return renderTemplate(QStringLiteral("site/web.config"), {});
}

} // namespace zolvent::site
