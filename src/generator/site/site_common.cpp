#include "site_common.h"

#include "generator/common/header.h"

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

} // namespace zolvent::site
