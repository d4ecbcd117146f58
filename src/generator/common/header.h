#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace zolvent::gen {

// The comment block at the top of the generated server-side files.
struct HeaderBlock {
    QString database; // the project's database file name
    QString author;
    QString fileName;
    QStringList description; // first line, then further lines
    // Fixed creation date line ("' Data creazione: 07/11/2026 ") or today's date.
    bool fixedDate = false;
    QDate today = QDate::currentDate();

    QStringList lines() const;
};

// The rule line: an apostrophe, 79 equals signs and a blank.
QString headerRule();

} // namespace zolvent::gen
