// Include/Common.inc: cipher, users, access check, connection, field selection, utilities.

#include "common_inc.h"
#include "site_common.h"
#include "writers.h"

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

QStringList CreaCOMMON(const Site& site, QStringList&) {
    const QString key = siteCryptoKey(site.settings.cryptoKey);
    return renderTemplate(
        QStringLiteral("site/Common.inc"),
        {{QStringLiteral("header"),
          headerText(
              site, QStringLiteral("Common.inc"),
              {QStringLiteral("Funzioni comuni: connessione DB, cifratura, gestione sessioni,"),
               QStringLiteral("salvataggio/caricamento campi selezionati, utilità varie.")})},
         {QStringLiteral("cryptoKey"), gen::vbString(key)},
         {QStringLiteral("initialUser"), gen::vbString(site.settings.initialUser)},
         {QStringLiteral("initialPassword"),
          gen::vbString(encryptForSite(site.settings.initialPassword, key))}});
}

} // namespace zolvent::site
