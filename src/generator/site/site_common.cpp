#include "site_common.h"

#include "generator/common/header.h"

namespace zolvent::site {

QStringList headerLines(const SiteContext& ctx, const QString& fileName,
                        const QStringList& description, bool fixedDate) {
    gen::HeaderBlock h;
    h.database = ctx.state().DatabaseCorrente;
    h.author = ctx.state().AutoreCorrente;
    h.fileName = fileName;
    h.description = description;
    h.fixedDate = fixedDate;
    h.today = ctx.today;
    return h.lines();
}

QString joinLines(const QStringList& lines) {
    QString out;
    for (const QString& l : lines) {
        out += l;
        out += u'\n';
    }
    return out;
}

QString headerText(const SiteContext& ctx, const QString& fileName, const QStringList& description,
                   bool fixedDate) {
    return joinLines(headerLines(ctx, fileName, description, fixedDate));
}

bool writeLines(SiteContext& ctx, core::Procedure& proc, const QString& relativePath,
                const QStringList& lines) {
    return proc.step([&] { ctx.sink.write(relativePath, lines); });
}

bool writeTemplate(SiteContext& ctx, core::Procedure& proc, const QString& relativePath,
                   const QString& templateName, const gen::Holes& holes) {
    QStringList lines;
    if (!proc.step([&] { lines = gen::Template::load(templateName).renderLines(holes); }))
        return false;
    return writeLines(ctx, proc, relativePath, lines);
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
