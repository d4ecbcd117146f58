// Menu.asp: one button per selected table, in up to three columns.

#include "menu.h"
#include "site_common.h"
#include "verifica_sfondo.h"
#include "writers.h"

#include "generator/common/escape.h"

#include <cmath>

namespace zolvent::site {

// Example: n=7 gives perColumn lround(2.33)=2, so 2 and 2 leave 3, then perColumn becomes 3,
// giving {2,2,3}. n=5 gives {2,2,1}, n=2 gives {1,1}, and n=0 gives {0}.
std::vector<int> menuColumns(int n) {
    std::vector<int> columns;
    int rows = n;
    int perColumn = static_cast<int>(std::lround(n / 3.0));
    auto column = [&] {
        const int k = std::min(perColumn, rows);
        columns.push_back(k);
        rows -= k;
    };
    column();
    if (rows > 0)
        column();
    if (n % 3 != 0)
        ++perColumn;
    if (rows > 0)
        column();
    return columns;
}

QString menuButton(const QString& nomeTabella, const QString& pagina) {
    const QString name = nomeTabella.trimmed();
    // The page address: characters that would end or redirect a URL path are encoded.
    QString url = pagina.isEmpty() || pagina == nomeTabella ? name : pagina;
    // '%' is encoded first so the "%23" and "%3F" added next are not encoded again.
    url.replace(u'%', QStringLiteral("%25"));
    url.replace(u'#', QStringLiteral("%23"));
    url.replace(u'?', QStringLiteral("%3F"));
    return QStringLiteral("<button class=\"btn\" onclick=\"location.href='") +
           gen::htmlAttr(gen::jsString(url + QStringLiteral(".asp"))) + QStringLiteral("';\">") +
           gen::htmlText(name) + QStringLiteral("</button>");
}

QStringList tablesWithPage(const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        if (fileNameProblem(n).isEmpty())
            out << n;
    return out;
}

QStringList CreaMenu(const Site& site, QStringList&) {
    // Only tables whose pages the run writes get a button.
    const QStringList names = tablesWithPage(site.selectedInOrder.get());
    const PageNames pages = pageNames(site.selected.get());
    QString buttons = QStringLiteral("    <div class=\"container\">\n");
    qsizetype next = 0;
    // next walks names in order down each column in turn, so buttons fill the first column before
    // the second.
    for (int k : menuColumns(static_cast<int>(names.size()))) {
        buttons += QStringLiteral("        <div class=\"colonna\">\n");
        for (int i = 0; i < k; ++i, ++next)
            buttons += QStringLiteral("            ") +
                       menuButton(names[next], pages.of(names[next])) + u'\n';
        buttons += QStringLiteral("        </div>\n");
    }
    buttons += QStringLiteral("    </div>\n");
    return renderTemplate(
        QStringLiteral("site/Menu.asp"),
        {{QStringLiteral("titolo"), gen::htmlText(site.database)},
         {QStringLiteral("pulsanti"), buttons},
         {QStringLiteral("function"), verificaSfondoFunction(true, QStringLiteral("        "))}});
}

} // namespace zolvent::site
