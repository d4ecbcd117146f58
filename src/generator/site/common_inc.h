#pragma once

#include <QString>

namespace zolvent::site {

// The site's own cipher key, one line in a folder IIS never serves.
inline constexpr QStringView kSiteKeyFile = u"App_Data/Chiave.txt";

// The site's password cipher, as the generated Encrypt computes it: for each character
// (Windows-1252 code) two upper-case hexadecimal digits of code Xor key code, the key
// repeating. The writer uses it to store the initial password already enciphered.
QString encryptForSite(const QString& text, const QString& key);

// The cipher key the site gets: the configured one, or the standard one when it is empty.
QString siteCryptoKey(const QString& configured);

} // namespace zolvent::site
