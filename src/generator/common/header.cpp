#include "header.h"

#include "escape.h"

namespace zolvent::gen {

QString headerRule() {
    return u'\'' + QString(79, u'=') + u' ';
}

QStringList HeaderBlock::lines() const {
    QStringList out;
    out << headerRule();
    out << QStringLiteral("' Programma creato con IA - ") + vbComment(database) +
               QStringLiteral(" - Autore:  ") + vbComment(author);
    if (fixedDate)
        out << QStringLiteral("' Data creazione: 07/11/2026 ");
    else
        out << QStringLiteral("' Data creazione:  ") + today.toString(QStringLiteral("dd/MM/yyyy"));
    out << QStringLiteral("' File: ") + vbComment(fileName) + u' ';
    for (qsizetype i = 0; i < description.size(); ++i) {
        if (i == 0)
            out << QStringLiteral("' Descrizione: ") + vbComment(description[i]) + u' ';
        else
            out << u'\'' + QString(14, u' ') + vbComment(description[i]) + u' ';
    }
    out << headerRule();
    return out;
}

} // namespace zolvent::gen
