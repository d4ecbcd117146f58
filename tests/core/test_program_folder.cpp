#include "core/program_folder.h"
#include "core/recording_ui.h"
#include "core/settings.h"
#include "core/site_secrets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent::core;

TEST(ProgramFolder, NamesAreMatchedWithoutRegardToCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Log/Sub")));
    QFile f(dir.filePath(QStringLiteral("Log/Sub/FileAperto.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ProgramFolder folder(dir.path());
    const QString expected = dir.filePath(QStringLiteral("Log/Sub/FileAperto.txt"));
    for (const char16_t* spelling : {u"LOG/sub/fileaperto.TXT", u"log\\SUB\\FileAperto.txt", u"Log/Sub/FileAperto.txt"})
        EXPECT_EQ(folder.path(QStringView(spelling)), expected) << QString::fromUtf16(spelling).toStdString();
    // Missing parts keep the spelling given, under the existing folders.
    EXPECT_EQ(folder.path(u"LOG/Nuovo/x.txt"), dir.filePath(QStringLiteral("Log/Nuovo/x.txt")));
    EXPECT_TRUE(folder.exists(u"log"));
    EXPECT_FALSE(folder.exists(u"log/none.txt"));
}

TEST(ProgramFolder, ExactSpellingWinsWhenTwoEntriesDifferOnlyInCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("LOG")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("log")));
    ProgramFolder folder(dir.path());
    EXPECT_EQ(folder.path(u"log"), dir.filePath(QStringLiteral("log")));
    EXPECT_EQ(folder.path(u"LOG"), dir.filePath(QStringLiteral("LOG")));
}

TEST(Settings, DefaultsWhenMissingAndRoundTrip) {
    QTemporaryDir dir;
    ProgramFolder folder(dir.path());
    Settings s = Settings::load(folder);
    EXPECT_EQ(s.cryptoKey, u"Fagiolo1953?Zap"_qs);
    EXPECT_EQ(s.initialUser, u"admin"_qs);
    EXPECT_EQ(s.initialPassword, u"tavol589"_qs);
    EXPECT_TRUE(s.webRoot.endsWith(u"/inetpub/wwwroot"));
    s.arubaBaseUrl = QStringLiteral("https://www.sito.it/");
    s.cryptoKey = QStringLiteral("Chiave=con;segni");
    s.save(folder);
    // The file is found whatever its case.
    QFile::rename(folder.settingsFile(), dir.filePath(QStringLiteral("ZOLVENT.INI")));
    const Settings back = Settings::load(ProgramFolder(dir.path()));
    EXPECT_EQ(back.arubaBaseUrl, s.arubaBaseUrl);
    EXPECT_EQ(back.cryptoKey, s.cryptoKey);
    EXPECT_EQ(back.backupRoot, s.backupRoot);
}

TEST(SiteSecrets, SharedOrMissingSecretsAreReplacedOthersKept) {
    QTemporaryDir dir;
    ProgramFolder folder(dir.path());
    // No Zolvent.ini: the first start writes one with random secrets.
    Settings s = Settings::load(folder);
    EXPECT_TRUE(hasSharedSiteSecrets(s));
    SecretsRenewal r = renewSiteSecrets(s, folder);
    EXPECT_TRUE(r.renewed);
    EXPECT_TRUE(r.firstRun);
    EXPECT_EQ(r.initialPassword, s.initialPassword);
    EXPECT_TRUE(r.message().contains(s.initialPassword));
    EXPECT_EQ(s.cryptoKey.size(), 24);
    EXPECT_EQ(s.initialPassword.size(), 12);
    EXPECT_FALSE(hasSharedSiteSecrets(s));
    Settings back = Settings::load(folder);
    EXPECT_EQ(back.cryptoKey, s.cryptoKey);
    EXPECT_EQ(back.initialPassword, s.initialPassword);

    // Own secrets are kept; a shipped key alone is replaced, the chosen password stays.
    EXPECT_FALSE(renewSiteSecrets(back, folder).renewed);
    back.cryptoKey = Settings().cryptoKey;
    back.initialPassword = QStringLiteral("MiaPassword");
    back.arubaBaseUrl = QStringLiteral("https://www.sito.it/");
    back.save(folder);
    const QByteArray before = readWholeFile(folder.settingsFile());
    Settings old = Settings::load(folder);
    r = renewSiteSecrets(old, folder);
    EXPECT_TRUE(r.renewed);
    EXPECT_FALSE(r.firstRun);
    EXPECT_TRUE(r.message().contains(u"sostituite da valori casuali"_qs));
    // The file as it was is kept beside the new one.
    EXPECT_EQ(r.backup, folder.settingsFile() + u".bak"_qs);
    EXPECT_TRUE(r.message().contains(r.backup));
    EXPECT_EQ(readWholeFile(r.backup), before);
    const Settings after = Settings::load(folder);
    EXPECT_NE(after.cryptoKey, Settings().cryptoKey);
    EXPECT_EQ(after.initialPassword, u"MiaPassword"_qs);
    EXPECT_EQ(after.arubaBaseUrl, u"https://www.sito.it/"_qs);

    // Random values differ from one call to the next.
    EXPECT_NE(randomCryptoKey(), randomCryptoKey());
    EXPECT_NE(randomInitialPassword(), randomInitialPassword());
}

// At the start, settings holding the shipped secrets change only with the user's word (the
// default is No); with no settings file a new one is made.
TEST(SiteSecrets, AtTheStartSharedSecretsAreReplacedOnlyWhenTheUserSaysSo) {
    QTemporaryDir dir;
    ProgramFolder folder(dir.path());
    Settings s = Settings::defaults();
    s.backupRoot = QStringLiteral("/srv/copie");
    s.save(folder);
    const QByteArray shipped = readWholeFile(folder.settingsFile());

    RecordingUi ui; // no scripted answer: the default button
    Settings loaded = Settings::load(folder);
    renewSiteSecretsAtStart(loaded, folder, ui);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(readWholeFile(folder.settingsFile()), shipped);
    EXPECT_FALSE(QFile::exists(folder.settingsFile() + u".bak"_qs));
    EXPECT_EQ(loaded.cryptoKey, Settings().cryptoKey);

    ui.answers.push_back(true);
    renewSiteSecretsAtStart(loaded, folder, ui);
    EXPECT_NE(loaded.cryptoKey, Settings().cryptoKey);
    EXPECT_EQ(Settings::load(folder).cryptoKey, loaded.cryptoKey);
    EXPECT_EQ(Settings::load(folder).backupRoot, u"/srv/copie"_qs);
    EXPECT_EQ(readWholeFile(folder.settingsFile() + u".bak"_qs), shipped);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(loaded.initialPassword));

    // No file: made without a question.
    QTemporaryDir fresh;
    ProgramFolder empty(fresh.path());
    RecordingUi ui2;
    Settings none = Settings::load(empty);
    renewSiteSecretsAtStart(none, empty, ui2);
    EXPECT_TRUE(ui2.questions.empty());
    EXPECT_EQ(Settings::load(empty).cryptoKey, none.cryptoKey);
    EXPECT_NE(none.cryptoKey, Settings().cryptoKey);
}
