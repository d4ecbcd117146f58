#pragma once

// Fixed text of generated files lives in templates/ as files with named holes: ⟪name⟫.
// The brackets are outside Windows-1252, so a hole can never be confused with content.
// Loops stay in code: a hole may be filled by a callback that returns several lines.

#include "core/error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <variant>

namespace zolvent::gen {

class TemplateError : public core::Error {
public:
    using core::Error::Error;
};

using HoleValue = std::variant<QString, std::function<QString()>>;
using Holes = std::map<QString, HoleValue>;

class Template {
public:
    // The template `name` (a path under templates/, e.g. "site/Default.asp"), embedded in
    // the program at build time.
    static Template load(const QString& name);
    // A template from text (tests, or text built in code).
    static Template fromText(QString name, QString text);

    // Fills every hole. A hole without a value, or a value without a hole, is an error:
    // both mean the template and the code disagree.
    QString render(const Holes& holes = {}) const;
    // The rendered text split into lines (the last line break ends the last line).
    QStringList renderLines(const Holes& holes = {}) const;

    // The template with the optional parts named `section` kept (`on`) or dropped. A part is
    // a run of lines between a line "⟪if NAME⟫" and a line "⟪end NAME⟫", optionally split by
    // a line "⟪else NAME⟫" whose lines are kept instead when the part is dropped. The marker
    // lines themselves never reach the output.
    Template withSection(const QString& section, bool on) const;

    const QString& name() const { return name_; }
    const QString& text() const { return text_; }
    QStringList holeNames() const;

private:
    Template(QString name, QString text) : name_(std::move(name)), text_(std::move(text)) {}
    QString name_;
    QString text_;
};

// Splits text into lines: "\n" ends a line; a last line without "\n" is kept.
QStringList splitLines(const QString& text);

} // namespace zolvent::gen
