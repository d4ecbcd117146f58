// The compile check: every .asp/.inc through the VBScript engine, browser scripts through node.
#include "asp_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent::asptest;

namespace {

// A small site written by the test: relative path -> text (CR LF line ends, Windows-1252).
QString makeSite(const QTemporaryDir& dir, const std::vector<std::pair<QString, QString>>& files) {
    for (const auto& [path, text] : files) {
        const QString full = dir.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        QString t = text;
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        f.write(t.toLatin1());
    }
    return dir.path();
}

const std::pair<QString, QString> kGoodInclude{
    "Include/Common.inc", "<%\nFunction Doppio(x)\n    Doppio = x * 2\nEnd Function\n%>\n"};

} // namespace

TEST(CompileCheck, HandWrittenPagesCompile) {
    for (const char* site : {"basic", "ado"}) {
        const CompileResult r = checkCompiles(QStringLiteral(ZOLVENT_VBS_SAMPLES "/") + QLatin1String(site));
        EXPECT_TRUE(r.ok()) << site << ":\n" << r.report().toStdString();
        EXPECT_GE(r.filesChecked, 6) << site;
    }
}

TEST(CompileCheck, EachFaultIsReportedWithFileAndLine) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> files;
        const char* file;
        int line;
        const char* text;   // part of the message
    };
    const std::vector<Case> cases = {
        {"syntax error in an include, seen once though two pages include it",
         {{"Include/Common.inc", "<%\nFunction Doppio(x)\n    If x Then\n        Doppio = x *\n    End If\nEnd Function\n%>\n"},
          {"A.asp", "<!--#include file=\"include/common.inc\"-->\n<p>a</p>\n"},
          {"B.asp", "<!--#include file=\"Include/Common.inc\"-->\n<p>b</p>\n"}},
         "Include/Common.inc", 4, "error"},
        {"block not closed",
         {kGoodInclude, {"Pagina.asp", "<p>x</p>\n<% If True Then %>\n<p>y</p>\n"}},
         "Pagina.asp", 2, "error"},
        {"unterminated string in an expression",
         {kGoodInclude, {"Pagina.asp", "<html>\n<body>\n<p><%= \"ciao %></p>\n</body>\n"}},
         "Pagina.asp", 3, "error"},
        {"missing include",
         {{"Pagina.asp", "<p>x</p>\n<!--#include file=\"Include/Manca.inc\"-->\n"}},
         "Pagina.asp", 2, "include file not found"},
        {"open <% without %>",
         {{"Pagina.asp", "<p>x</p>\n\n<% Response.Write 1\n"}},
         "Pagina.asp", 3, "'<%' without"},
        {"JavaScript file",
         {kGoodInclude, {"js/Verifica.js", "function ok() {\n  return 1;\n}\nvar rotta = ;\n"}},
         "js/Verifica.js", 4, "JavaScript: SyntaxError"},
        {"inline script with ASP expressions inside",
         {kGoodInclude,
          {"Pagina.asp", "<html>\n<% Dim n : n = 3 %>\n<script type=\"text/javascript\">\nvar n = <%= n %>;\n"
                         "var s = '<%= \"x\" %>';\nif (n > 1 {\n}\n</script>\n</html>\n"}},
         "Pagina.asp", 6, "JavaScript: SyntaxError"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const CompileResult r = checkCompiles(makeSite(dir, c.files));
        ASSERT_EQ(r.errors.size(), 1u) << c.name << ":\n" << r.report().toStdString();
        EXPECT_EQ(r.errors[0].file, QLatin1String(c.file)) << c.name;
        EXPECT_EQ(r.errors[0].line, c.line) << c.name << ": " << r.report().toStdString();
        EXPECT_TRUE(r.errors[0].message.contains(QLatin1String(c.text), Qt::CaseInsensitive))
            << c.name << ": " << r.report().toStdString();
    }
}

TEST(CompileCheck, BrowserScriptsThatAreNotJavaScriptAreLeftAlone) {
    QTemporaryDir dir;
    const CompileResult r = checkCompiles(makeSite(dir, {
        {"Pagina.asp", "<script type=\"text/template\"><div>{{ nome }</div></script>\n"
                       "<script language=\"vbscript\" runat=\"server\">\nDim x\n</script>\n"
                       "<script src=\"js/a.js\"></script>\n"},
    }));
    EXPECT_TRUE(r.ok()) << r.report().toStdString();
}
