#include "template.h"

#include <QFile>
#include <QSet>

namespace zolvent::gen {

namespace {
constexpr char16_t kOpen = u'\u27EA';
constexpr char16_t kClose = u'\u27EB';
} // namespace

Template Template::load(const QString& name) {
    QFile file(QStringLiteral(":/templates/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("Modello %1 non trovato").arg(name));
    return Template(name, QString::fromUtf8(file.readAll()));
}

Template Template::fromText(QString name, QString text) {
    return Template(std::move(name), std::move(text));
}

QStringList Template::holeNames() const {
    QStringList out;
    qsizetype pos = 0;
    while ((pos = text_.indexOf(QChar(kOpen), pos)) >= 0) {
        const qsizetype end = text_.indexOf(QChar(kClose), pos);
        if (end < 0)
            throw TemplateError(QStringLiteral("Modello %1: segnaposto non chiuso").arg(name_));
        out << text_.mid(pos + 1, end - pos - 1);
        pos = end + 1;
    }
    return out;
}

QString Template::render(const Holes& holes) const {
    QString out;
    out.reserve(text_.size() * 2);
    QSet<QString> used;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = text_.indexOf(QChar(kOpen), pos);
        if (open < 0) {
            out += QStringView(text_).mid(pos);
            break;
        }
        const qsizetype close = text_.indexOf(QChar(kClose), open);
        if (close < 0)
            throw TemplateError(QStringLiteral("Modello %1: segnaposto non chiuso").arg(name_));
        out += QStringView(text_).mid(pos, open - pos);
        const QString key = text_.mid(open + 1, close - open - 1);
        const auto it = holes.find(key);
        if (it == holes.end())
            throw TemplateError(
                QStringLiteral("Modello %1: manca il valore di %2").arg(name_, key));
        used.insert(key);
        if (const auto* s = std::get_if<QString>(&it->second))
            out += *s;
        else
            out += std::get<std::function<QString()>>(it->second)();
        pos = close + 1;
    }
    for (const auto& [key, value] : holes) {
        if (!used.contains(key))
            throw TemplateError(
                QStringLiteral("Modello %1: il segnaposto %2 non esiste").arg(name_, key));
    }
    return out;
}

QStringList Template::renderLines(const Holes& holes) const {
    return splitLines(render(holes));
}

QStringList splitLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace zolvent::gen
