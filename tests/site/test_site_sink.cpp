// The run's sink: Windows-1252 / CR LF files, names matched without regard to case, a failed
// write leaves the old file and no temporary behind.

#include "generator/common/sink.h"

#include "core/error.h"
#include "generator/common/template.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent;

namespace {

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(FolderSink, WritesCrLfWindows1252AndMatchesNamesWithoutCase) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"Include"_qs);
    QFile old(dir.filePath(u"DEFAULT.ASP"_qs));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vecchio");
    old.close();

    gen::FolderSink sink(dir.path());
    sink.write(u"include\\Common.inc"_qs, {u"utilità "_qs, u""_qs});
    sink.write(u"Default.asp"_qs, {u"nuovo"_qs});
    sink.write(u"Nuovo.asp"_qs, {u"a"_qs});
    sink.write(u"NUOVO.asp"_qs, {u"b"_qs});
    EXPECT_EQ(read(dir.filePath(u"Include/Common.inc"_qs)), QByteArray("utilit\xe0 \r\n\r\n"));
    EXPECT_EQ(read(dir.filePath(u"DEFAULT.ASP"_qs)), QByteArray("nuovo\r\n"));
    EXPECT_EQ(read(dir.filePath(u"Nuovo.asp"_qs)), QByteArray("b\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u"DEFAULT.ASP"_qs, u"Nuovo.asp"_qs}));
}

TEST(FolderSink, FailedWriteLeavesWhatWasThereAndNoTemporary) {
    QTemporaryDir dir;
    gen::FolderSink sink(dir.path());
    EXPECT_THROW(sink.write(u"Manca/Config.inc"_qs, {u"x"_qs}), core::IoError);

    // A folder in the way of the file: the rename fails, the folder keeps its content.
    QDir(dir.path()).mkpath(u"Menu.asp/dentro"_qs);
    try {
        sink.write(u"menu.ASP"_qs, {u"nuovo"_qs});
        ADD_FAILURE() << "no error";
    } catch (const core::IoError& e) {
        EXPECT_TRUE(e.message().contains(u"Menu.asp"_qs)) << e.message().toStdString();
    }
    EXPECT_TRUE(QDir(dir.filePath(u"Menu.asp/dentro"_qs)).exists());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"Menu.asp"_qs});
}

TEST(SiteTemplates, KeepTheirTrailingBlanksAndLineEnds) {
    // The blanks at line ends are part of the generated text; an editor that trims them
    // (see .editorconfig) changes the site.
    const QString home = gen::Template::load(u"site/Default.asp"_qs).text();
    EXPECT_FALSE(home.contains(u'\r'));
    for (const QString& line : gen::splitLines(home))
        EXPECT_TRUE(line.endsWith(u"  "_qs)) << line.toStdString();
    for (const char* name : {"site/Config.inc", "site/Common.inc", "site/Tabella.asp"}) {
        const QString text = gen::Template::load(QString::fromLatin1(name)).text();
        EXPECT_FALSE(text.contains(u'\r')) << name;
        EXPECT_TRUE(text.startsWith(name == std::string("site/Tabella.asp") ? u"<%@ Language=\"VBScript\" %> \n"_qs
                                                                              : u"<% \n"_qs))
            << name;
        EXPECT_TRUE(text.endsWith(u"--> \n"_qs) || text.endsWith(u"%> \n"_qs)) << name;
    }
}

} // namespace
