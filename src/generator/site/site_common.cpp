#include "site_common.h"

#include "generator/common/header.h"

#include <QSet>

#include <utility>

namespace zolvent::site {

namespace {

gen::HeaderBlock header(const Site& site, const QString& fileName, const QStringList& description,
                        bool fixedDate) {
    gen::HeaderBlock h;
    h.database = site.database;
    h.author = site.author;
    h.fileName = fileName;
    h.description = description;
    h.fixedDate = fixedDate;
    h.today = site.today;
    return h;
}

// A text placed in a server-side comment: "%>" would end the script block early.
QString scriptSafe(QString s) {
    s.replace(QStringLiteral("%>"), QStringLiteral("% >"));
    return s;
}

} // namespace

QStringList headerLines(const Site& site, const QString& fileName, const QStringList& description,
                        bool fixedDate) {
    return header(site, fileName, description, fixedDate).lines();
}

QString templateHeader(const Site& site, const QString& fileName, const QStringList& description) {
    gen::HeaderBlock h = header(site, fileName, description, true);
    h.database = scriptSafe(h.database);
    h.author = scriptSafe(h.author);
    return h.lines().join(u'\n');
}

QString joinLines(const QStringList& lines) {
    QString out;
    for (const QString& l : lines) {
        out += l;
        out += u'\n';
    }
    return out;
}

QString headerText(const Site& site, const QString& fileName, const QStringList& description,
                   bool fixedDate) {
    return joinLines(headerLines(site, fileName, description, fixedDate));
}

QStringList renderTemplate(const QString& templateName, const gen::Holes& holes) {
    return gen::Template::load(templateName).renderLines(holes);
}

QString fileNameProblem(const QString& name) {
    if (name.trimmed().isEmpty())
        return QStringLiteral("nome di file vuoto");
    for (QChar c : name) {
        if (c.unicode() < 32 || QStringView(u"\\/:*?\"<>|").contains(c))
            return QStringLiteral(
                       "il nome \"%1\" contiene un carattere non ammesso in un nome di file (%2)")
                .arg(name,
                     c.unicode() < 32 ? QStringLiteral("carattere di controllo") : QString(c));
    }
    return {};
}

namespace {

// The length of the device name Windows sees at the start of `name` (what comes before the
// first dot, blanks at its end left out): "CON.asp" and "nul .x" are devices whatever follows.
// 0 when it is no device name.
qsizetype deviceNameLength(const QString& name) {
    qsizetype end = name.indexOf(u'.');
    if (end < 0)
        end = name.size();
    QString base = name.left(end);
    while (base.endsWith(u' '))
        base.chop(1);
    const QString upper = base.toUpper();
    static const QSet<QString> fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                        QStringLiteral("AUX"), QStringLiteral("NUL")};
    const bool device =
        fixed.contains(upper) ||
        (upper.size() == 4 &&
         (upper.startsWith(QStringLiteral("COM")) || upper.startsWith(QStringLiteral("LPT"))) &&
         upper[3] >= u'1' && upper[3] <= u'9');
    return device ? base.size() : 0;
}

} // namespace

QString PageNames::of(const QString& table) const {
    const auto it = byTable.find(table);
    return it == byTable.end() ? QString() : it->second;
}

PageNames pageNames(const QStringList& selected) {
    PageNames out;
    QSet<QString> taken; // page file names in lower case
    for (const char16_t* own : {u"default", u"index", u"login", u"logout", u"menu", u"registra"})
        taken.insert(QString::fromUtf16(own) + QStringLiteral(".asp"));
    const auto pages = [](const QString& base) {
        return std::pair{base.toLower() + QStringLiteral(".asp"),
                         base.toLower() + QStringLiteral("cnf.asp")};
    };
    const auto free = [&](const QString& base) {
        const auto [page, cnf] = pages(base);
        return deviceNameLength(base) == 0 && !taken.contains(page) && !taken.contains(cnf);
    };
    const auto take = [&](const QString& table, const QString& base) {
        const auto [page, cnf] = pages(base);
        taken.insert(page);
        taken.insert(cnf);
        out.byTable[table] = base;
    };
    // Names that collide with nothing keep their pages, whatever the order; the others come
    // after, in name order.
    QStringList pending;
    for (const QString& t : selected) {
        if (!fileNameProblem(t).isEmpty() || out.byTable.count(t))
            continue;
        if (free(t))
            take(t, t);
        else
            pending << t;
    }
    for (const QString& t : pending) {
        if (out.byTable.count(t))
            continue;
        // The suffix goes at the end, or right after a device name that a dot follows.
        const qsizetype device = deviceNameLength(t);
        const qsizetype at = device > 0 && device < t.size() ? device : t.size();
        for (int n = 1;; ++n) {
            const QString base = t.left(at) + u'_' + QString::number(n) + t.mid(at);
            if (free(base)) {
                take(t, base);
                out.renamed << t + QStringLiteral(" -> ") + base + QStringLiteral(".asp");
                break;
            }
        }
    }
    return out;
}

} // namespace zolvent::site
