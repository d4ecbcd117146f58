/*
 * Loads a template from the program's resources or from text, trims optional sections and fills
 * the ⟪name⟫ holes. withSection works line by line with a three-state machine and returns a new
 * Template, so calls chain before render. render scans left to right, copying the text between
 * holes, and checks that the holes and the given values match exactly. holeNames uses the same
 * scan without filling.
 */
#include "template.h"

#include <QFile>
#include <QSet>

namespace zolvent::gen {

namespace {
// Each bracket is a single UTF-16 unit, so a hole's name is everything between one kOpen and the
// next kClose.
constexpr char16_t kOpen = u'\u27EA';
constexpr char16_t kClose = u'\u27EB';
} // namespace

Template Template::load(const QString& name) {
    // The ":/" prefix is a Qt resource path, so the template comes from files compiled into the
    // program. Its bytes are decoded as UTF-8.
    QFile file(QStringLiteral(":/templates/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("Modello %1 non trovato").arg(name));
    return Template(name, QString::fromUtf8(file.readAll()));
}

Template Template::fromText(QString name, QString text) {
    return Template(std::move(name), std::move(text));
}

Template Template::withSection(const QString& section, bool on) const {
    const QString open = QChar(kOpen) + QStringLiteral("if ") + section + QChar(kClose);
    const QString other = QChar(kOpen) + QStringLiteral("else ") + section + QChar(kClose);
    const QString close = QChar(kOpen) + QStringLiteral("end ") + section + QChar(kClose);
    QString out;
    out.reserve(text_.size());
    enum { Outside, Then, Else } state = Outside;
    for (const QString& line : text_.split(u'\n')) {
        // Markers are compared after trimming: indentation around them is allowed, but nothing
        // else may share their line.
        const QString bare = line.trimmed();
        if (bare == open || bare == other || bare == close) {
            // "if" is valid only Outside, "else" only in Then, and "end" in Then or Else. A nested
            // "if" of the same name, or a second "else", throws. Markers of other sections pass
            // through as ordinary lines.
            const auto expected = bare == open ? Outside : Then;
            if (state != expected && !(bare == close && state == Else))
                throw TemplateError(QStringLiteral("Modello %1: %2 fuori posto").arg(name_, bare));
            state = bare == open ? Then : bare == other ? Else : Outside;
            continue;
        }
        // Lines outside are always kept. Inside, Then lines are kept when on is true and Else
        // lines when it is false.
        if (state == Outside || (state == Then) == on)
            out += line + u'\n';
    }
    if (state != Outside)
        throw TemplateError(QStringLiteral("Modello %1: manca %2").arg(name_, close));
    // Every piece got a '\n', so chopping one restores the ending: "a\nb" becomes "a\nb\n" and
    // then "a\nb". Text that ends in '\n' keeps that ending through its empty last piece.
    out.chop(1); // the split added one line break too many
    return Template(name_, out);
}

QStringList Template::holeNames() const {
    QStringList out;
    qsizetype pos = 0;
    while ((pos = text_.indexOf(QChar(kOpen), pos)) >= 0) {
        const qsizetype end = text_.indexOf(QChar(kClose), pos);
        if (end < 0)
            throw TemplateError(QStringLiteral("Modello %1: segnaposto non chiuso").arg(name_));
        // Names are returned in order of appearance, duplicates included.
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
        // A kClose with no kOpen before it is copied as ordinary text. Only an unclosed kOpen is
        // an error.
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
        // A callback runs once per occurrence of its hole, so a hole used twice calls it twice.
        if (const auto* s = std::get_if<QString>(&it->second))
            out += *s;
        else
            out += std::get<std::function<QString()>>(it->second)();
        pos = close + 1;
    }
    // Any value whose key never appeared throws, so a hole renamed on one side only fails on the
    // first render.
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

// Only a trailing empty piece is dropped: "a\nb\n" gives ["a","b"], "a\n\n" gives ["a",""], and ""
// gives an empty list.
QStringList splitLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace zolvent::gen
