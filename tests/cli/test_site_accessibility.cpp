// The site the command line generates from the sample database, as a visitor's browser shows it:
// the login, menu, table (form and grid) and single pages rendered by the VBScript runner, then
// checked in headless Chromium (site_accessibility.cjs): no text below the contrast of WCAG AA,
// nothing that the keyboard cannot reach, and every grid row opened from the keyboard.

#include "../support/process_run.h"
#include "asp_runner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent::asptest;
using zolvent::tests::ProcessRun;
using zolvent::tests::runProcess;

namespace {

QString zolventRun(const QStringList& args) {
    const ProcessRun r =
        runProcess(QStringLiteral(ZOLVENT_EXE), args, {.timeoutMs = 300000, .mergeChannels = true});
    EXPECT_EQ(r.exitCode, 0) << r.report();
    return r.text();
}

bool saveBody(const QString& path, const AspResponse& r) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(r.body) == r.body.size();
}

} // namespace

TEST(SiteAccessibility, LoginMenuTableAndSinglePagesPassTheChecksInChromium) {
    const QString sample = QStringLiteral(ZOLVENT_SAMPLE_MDB);
    if (!QFile::exists(sample))
        GTEST_SKIP() << "sample database not built: " << sample.toStdString();
    if (!QFile::exists(QStringLiteral("/usr/bin/chromium")) ||
        !QFile::exists(QStringLiteral(A11Y_PLAYWRIGHT) + QStringLiteral("/package.json")) ||
        !QFile::exists(QStringLiteral(A11Y_AXE) + QStringLiteral("/axe.min.js")))
        GTEST_SKIP() << "chromium, playwright-core or axe-core missing: run 'make deps' "
                        "(deps/apt/tabletpl.txt, deps/npm/tabletpl, deps/npm/a11y)";

    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString dest = dir.filePath(QStringLiteral("Esempio"));
    zolventRun({QStringLiteral("--home"), home, QStringLiteral("init")});
    const QString id =
        zolventRun({QStringLiteral("--home"), home, QStringLiteral("project"), QStringLiteral("add"),
                    QStringLiteral("--name"), QStringLiteral("Esempio"), QStringLiteral("--source"),
                    sample, QStringLiteral("--dest"), dest})
            .trimmed();
    zolventRun({QStringLiteral("--home"), home, QStringLiteral("--yes"), QStringLiteral("import"), id});
    zolventRun({QStringLiteral("--home"), home, QStringLiteral("select"), id, QStringLiteral("--all")});
    zolventRun({QStringLiteral("--home"), home, QStringLiteral("--quiet"), QStringLiteral("generate"),
                id, QStringLiteral("--no-aruba")});
    zolventRun({QStringLiteral("--home"), home, QStringLiteral("--quiet"), QStringLiteral("single"),
                id, QStringLiteral("--page"), QStringLiteral("Pagina"), QStringLiteral("--no-aruba")});
    // A page that logs the visitor in, as a successful login does.
    QFile entra(dest + QStringLiteral("/Entra.asp"));
    ASSERT_TRUE(entra.open(QIODevice::WriteOnly));
    entra.write("<!--#include file=\"include/Config.inc\"-->\r\n<!--#include "
                "file=\"include/Common.inc\"-->\r\n<%\r\nCall AvviaSessioneUtente(\"admin\")\r\n%>\r\nok\r\n");
    entra.close();

    AspSite site(dest);
    site.loadAccess(sample);
    QTemporaryDir pages;
    QStringList savedPages; // "file=page[=kind]" for each page saved
    auto save = [&](const QString& file, const AspResponse& r, const QString& page,
                    const QString& kind = {}) {
        ASSERT_TRUE(r.ok()) << page.toStdString() << ": " << r.error.toStdString();
        ASSERT_EQ(r.status, 200) << page.toStdString() << " -> " << r.redirect.toStdString();
        ASSERT_TRUE(saveBody(pages.filePath(file), r));
        savedPages << file + u'=' + page + (kind.isEmpty() ? QString() : u'=' + kind);
    };
    save(QStringLiteral("login.html"), site.get(QStringLiteral("Login.asp")), QStringLiteral("Login.asp"));
    ASSERT_TRUE(site.get(QStringLiteral("Entra.asp")).ok());
    save(QStringLiteral("menu.html"), site.get(QStringLiteral("Menu.asp")), QStringLiteral("Menu.asp"));
    save(QStringLiteral("form.html"), site.get(QStringLiteral("Clienti.asp")), QStringLiteral("Clienti.asp"));
    site.get(QStringLiteral("Clienti.asp"), QStringLiteral("toggleGriglia=1"));
    save(QStringLiteral("griglia.html"), site.get(QStringLiteral("Clienti.asp")),
         QStringLiteral("Clienti.asp"), QStringLiteral("grid"));
    save(QStringLiteral("campi.html"), site.get(QStringLiteral("ClientiCnf.asp")),
         QStringLiteral("ClientiCnf.asp"));
    const AspResponse single = site.get(QStringLiteral("Pagina.asp"));
    save(QStringLiteral("pagina.html"), single, QStringLiteral("Pagina.asp"), QStringLiteral("single"));
    // The single page's record form, opened on the first row of its grid.
    static const QRegularExpression firstKey(QStringLiteral("onclick=\"apriRecord\\('([^']*)'\\);\""));
    const auto m = firstKey.match(single.text());
    ASSERT_TRUE(m.hasMatch()) << "no row button on the single page";
    save(QStringLiteral("record.html"),
         site.post(QStringLiteral("Pagina.asp"),
                   {{QStringLiteral("azione"), QStringLiteral("edit")},
                    {QStringLiteral("chiavi"), m.captured(1).replace(QStringLiteral("&#39;"), QStringLiteral("'"))}}),
         QStringLiteral("Pagina.asp"));

    const ProcessRun node = runProcess(
        QStringLiteral("node"),
        QStringList{QStringLiteral(A11Y_SCRIPT), QStringLiteral(A11Y_PLAYWRIGHT), QStringLiteral(A11Y_AXE),
                    pages.path(), site.root()} +
            savedPages,
        {.timeoutMs = 300000, .mergeChannels = true});
    EXPECT_EQ(node.exitCode, 0) << node.report();
}
