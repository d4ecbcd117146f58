#include "core/error.h"
#include "core/program_folder.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent::core;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Settings, ReaderLimitsAreReadAndKeptOnSave) {
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    EXPECT_EQ(Settings::load(folder).readerSeconds, 10); // no file: the defaults
    EXPECT_EQ(Settings::load(folder).readerMegabytes, 512);
    write(folder.settingsFile(),
          "; commento\r\n[Lettore]\r\nTempoMassimo = 30\r\nMemoriaMassima=2048\r\n");
    Settings s = Settings::load(folder);
    EXPECT_EQ(s.readerSeconds, 30);
    EXPECT_EQ(s.readerMegabytes, 2048);
    s.readerSeconds = 7;
    s.save(folder);
    EXPECT_EQ(Settings::load(folder).readerSeconds, 7);
    EXPECT_EQ(Settings::load(folder).readerMegabytes, 2048);
}

TEST(Settings, AFileThatIsNoSettingsFileRaisesAnErrorNamingIt) {
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"binary data", QByteArray("[Web]\r\nRadice=/x\r\n\0\x01\x02", 20)},
        {"a line of text", "[Web]\r\nquesto non va\r\n"},
        {"a line without a name", "=valore\r\n"},
        {"a limit that is no number", "[Lettore]\r\nTempoMassimo=molto\r\n"},
        {"a limit out of range", "[Lettore]\r\nMemoriaMassima=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(folder.settingsFile(), c.bytes);
        try {
            Settings::load(folder);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_TRUE(e.message().contains(folder.settingsFile())) << e.message().toStdString();
        }
    }
    QFile::remove(folder.settingsFile());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Zolvent.ini")));
    EXPECT_THROW(Settings::load(folder), IoError);
}

// A settings file that is empty or cut short is not taken for the defaults: the secrets it
// held would be replaced by new ones that no generated site knows. It is left as it was.
TEST(Settings, AnEmptyOrCutFileIsAnErrorAndIsLeftAlone) {
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"blanks only", "\r\n  \r\n"},
        {"sections without settings", "[Web]\r\n; commento\r\n[Sito]\r\n"},
        {"cut in the last line", "[Web]\r\nRadice=/srv\r\n[Sito]\r\nChiaveCifratura=abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(folder.settingsFile(), c.bytes);
        try {
            Settings::load(folder);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_TRUE(e.message().contains(folder.settingsFile())) << e.message().toStdString();
        }
        QFile f(folder.settingsFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
    }
}
