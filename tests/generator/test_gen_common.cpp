/*
 * Checks the generator's shared helpers. One hostile name is escaped for each place it can land:
 * VBScript strings and comments, HTML text and attributes, JavaScript strings and SQL identifiers.
 * The tests also cover template holes filled with texts or callbacks, the header block of comment
 * lines, and FolderSink, which writes under a root and matches existing folders without regard to
 * case.
 */
#include "generator/common/escape.h"
#include "generator/common/header.h"
#include "generator/common/sink.h"
#include "generator/common/template.h"
#include "core/program_folder.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zolvent;
using namespace zolvent::gen;

TEST(Escape, EachPlaceGetsItsOwnEscaping) {
    const QString name = u"L'a \"b\" <c> & d\r\ne]"_qs;
    // A VB string doubles inner quotes. It moves the CRLF out into a concatenated vbCrLf, because
    // the literal cannot span lines.
    EXPECT_EQ(vbString(name), u"\"L'a \"\"b\"\" <c> & d\" & vbCrLf & \"e]\""_qs);
    // A comment holds one line, so the CRLF becomes a single space, while quotes and angle
    // brackets stay as they are.
    EXPECT_EQ(vbComment(name), u"L'a \"b\" <c> & d e]"_qs);
    // Text escapes only the angle brackets and the ampersand, but an attribute also escapes both
    // kinds of quote.
    EXPECT_EQ(htmlText(name), u"L'a \"b\" &lt;c&gt; &amp; d\r\ne]"_qs);
    EXPECT_EQ(htmlAttr(name), u"L&#39;a &quot;b&quot; &lt;c&gt; &amp; d\r\ne]"_qs);
    // The backslash is doubled and both quote kinds are escaped. The angle brackets become hex
    // escapes, so the literal cannot close the script element.
    EXPECT_EQ(jsString(u"a\\b'c\"</script>\n"_qs), u"a\\\\b\\'c\\\"\\x3C/script\\x3E\\n"_qs);
    // "%>" ends a server script block wherever it stands, strings and comments included.
    EXPECT_EQ(vbString(u"50%>x"_qs), u"\"50%\" & \">x\""_qs);
    // Inside a comment a space breaks the marker.
    EXPECT_EQ(vbComment(u"a %> b"_qs), u"a % > b"_qs);
    EXPECT_EQ(sqlIdent(u"Order Details"_qs), u"[Order Details]"_qs);
    // A closing bracket inside the name is doubled, so it cannot end the bracketed identifier.
    EXPECT_EQ(sqlIdent(u"a]b"_qs), u"[a]]b]"_qs);
}

TEST(Template, FillsHolesWithTextsAndCallbacks) {
    // Holes are marked by the bracket pair. The second one opens a line and has template text
    // after it.
    const Template t = Template::fromText(u"t"_qs, u"Dim a \u27EAname\u27EB \n\u27EArows\u27EB' fine \n"_qs);
    // The callback's text is split into lines, and its trailing newline adds no empty line. The
    // text after the hole follows as a line of its own, and the template's final newline yields no
    // empty line either.
    const QStringList lines = t.renderLines({{u"name"_qs, u"x"_qs}, {u"rows"_qs, std::function<QString()>([] {
                                                  return u"r1\nr2\n"_qs;
                                              })}});
    EXPECT_EQ(lines, (QStringList{u"Dim a x "_qs, u"r1"_qs, u"r2"_qs, u"' fine "_qs}));
}

TEST(Template, DisagreementBetweenTemplateAndCodeIsAnError) {
    const Template t = Template::fromText(u"t"_qs, u"\u27EAa\u27EB"_qs);
    // A hole with no value throws.
    EXPECT_THROW(t.render(), TemplateError);
    // A value with no hole throws, even though every hole is filled.
    EXPECT_THROW(t.render({{u"a"_qs, u"1"_qs}, {u"b"_qs, u"2"_qs}}), TemplateError);
    // A hole that is never closed throws.
    EXPECT_THROW(Template::fromText(u"t"_qs, u"\u27EAa"_qs).render(), TemplateError);
    // Loading a template file that does not exist throws.
    EXPECT_THROW(Template::load(u"does/not/exist"_qs), TemplateError);
}

TEST(Header, BothCreationLineVariants) {
    HeaderBlock h;
    h.database = u"Esempio.mdb"_qs;
    h.author = u"Mario\r\nRossi"_qs;
    h.fileName = u"Config.inc"_qs;
    h.description = {u"Catalogo"_qs, u"seconda riga"_qs};
    h.today = QDate(2026, 3, 5);
    // The rule is a quote, 79 equals signs and a trailing space.
    const QString rule = u"'"_qs + QString(79, u'=') + u" "_qs;
    // The author's CRLF becomes a space, and the day comes before the month. A second description
    // line is indented to stand under the first.
    EXPECT_EQ(h.lines(), (QStringList{rule, u"' Programma creato con IA - Esempio.mdb - Autore:  Mario Rossi"_qs,
                                      u"' Data creazione:  05/03/2026"_qs, u"' File: Config.inc "_qs,
                                      u"' Descrizione: Catalogo "_qs, u"'              seconda riga "_qs, rule}));
    h.fixedDate = true;
    // With fixedDate the line no longer depends on today, and its spacing differs: one space after
    // the colon and a trailing space.
    EXPECT_EQ(h.lines()[2], u"' Data creazione: 07/11/2026 "_qs);
}

TEST(Sink, FolderSinkWritesCrLfUtf8AndMatchesFoldersWithoutCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"Include"_qs));
    FolderSink sink(dir.path());
    // The backslash separates folders, and "include" must land in the existing "Include".
    sink.write(u"include\\Config.inc"_qs, {u"è€Ω"_qs, u""_qs});
    QFile f(dir.filePath(u"Include/Config.inc"_qs));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line, the empty last one included, ends with CRLF.
    EXPECT_EQ(f.readAll(), QByteArray("\xC3\xA8\xE2\x82\xAC\xCE\xA9\r\n\r\n"));
}

// The sink keeps its folder listings between files; what it resolves must still be what a fresh
// look at the disk gives, also after someone else changed a folder it listed.
TEST(Sink, FolderSinkResolvesAsTheDiskIsNow) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    // Two folders differ only in case, and "Immagini" does not exist yet, so the sink must agree
    // with core::resolvePath on both kinds of case.
    ASSERT_TRUE(root.mkpath(u"Include"_qs) && root.mkpath(u"LOG"_qs) && root.mkpath(u"log"_qs));
    FolderSink sink(dir.path());
    const QStringList spellings = {u"include/a.inc"_qs, u"INCLUDE\\B.inc"_qs, u"log/x.txt"_qs,
                                   u"LOG/x.txt"_qs, u"Log/x.txt"_qs, u"Immagini/logo.gif"_qs,
                                   u"./include/../Include/c.inc"_qs};
    // core::resolvePath, which looks at the disk directly, is the reference each spelling is
    // compared with.
    for (const QString& rel : spellings)
        EXPECT_EQ(sink.path(rel), core::resolvePath(dir.path(), rel)) << rel.toStdString();
    // Made behind the sink's back: an existing folder under another spelling, and a new file.
    ASSERT_TRUE(root.mkpath(u"IMMAGINI"_qs));
    // The file is made outside the sink, in a folder it has already listed.
    QFile other(root.filePath(u"Include/Altro.INC"_qs));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    for (const QString& rel : {u"immagini/logo.gif"_qs, u"include/altro.inc"_qs}) {
        EXPECT_EQ(sink.path(rel), core::resolvePath(dir.path(), rel)) << rel.toStdString();
        // The result differs from the plain join, so the match really found the other spelling on
        // disk.
        EXPECT_NE(sink.path(rel), root.filePath(rel)) << rel.toStdString();
    }
    // The write must go into IMMAGINI, which appeared after the sink listed the root.
    sink.write(u"immagini/Nuovo.txt"_qs, {u"x"_qs});
    EXPECT_TRUE(QFile::exists(root.filePath(u"IMMAGINI/Nuovo.txt"_qs)));
}
