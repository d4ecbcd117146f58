/*
 * Turns the titles that a catalogue rebuild reports into phases of the terminal's progress line.
 * The first title triggers one scan of the structure archive, which counts the tables, the fields,
 * and the key and query steps. Later titles reuse those totals. Each title then selects a phase on
 * the CliUi. Record titles also report how far the phase has got through phaseDone(). Because
 * phase() ignores a repeated name, a run of record titles for one table only moves the count
 * forward.
 */
#include "catalogue_progress.h"

#include "core/text_file.h"

#include <QRegularExpression>

namespace zolvent::cli {

CatalogueProgress::Totals CatalogueProgress::count() const {
    Totals t;
    QStringList lines;
    try {
        lines = core::readTextLines(archive_);
    } catch (const std::exception&) {
        // An unreadable archive leaves all totals at 0, so every phase shows its steps without a
        // total.
        return t; // the rebuild reports the archive itself; the line goes without totals
    }
    const qsizetype n = lines.size();
    qsizetype i = 0;
    // The table lines, up to the first empty line.
    for (; i < n && !lines[i].trimmed().isEmpty(); ++i) {
        // Only table lines that contain the marker count; other non-empty lines in the header are
        // skipped.
        if (lines[i].contains(QStringLiteral("'tabella *")))
            ++t.tables;
    }
    // The header must match the whole line; if it is absent, only the table total is kept.
    i = lines.indexOf(QStringLiteral("** CAMPI"));
    if (i < 0)
        return t;
    for (++i; i < n; ++i) {
        // The loop stops on the PrimaryKey header with i pointing at it, so the next loop's ++i
        // skips it. With no such header, i ends at n and no key steps are counted.
        if (lines[i].startsWith(QStringLiteral("** Campi PrimaryKey")))
            break;
        if (!lines[i].trimmed().isEmpty() && !lines[i].startsWith(QStringLiteral("CONFIGCAMPI|")))
            ++t.fields;
    }
    // The key lines and the query lines are one step each; a query adds one more.
    for (++i; i < n; ++i) {
        ++t.keysAndQueries;
        // For example, three key lines and one "** QUERY:" line give 3 + 1 + 1 = 5 steps.
        if (lines[i].startsWith(QStringLiteral("** QUERY:")))
            ++t.keysAndQueries;
    }
    return t;
}

void CatalogueProgress::onTitle(const QString& title) {
    // The count runs lazily on the first title rather than at construction, so it reads the
    // archive after the rebuild has started.
    if (!counted_) {
        totals_ = count();
        counted_ = true;
    }
    static const QRegularExpression record(
        QStringLiteral("^Genera Record n\\. (\\d+) su tabella (\\w+)$"));
    const QRegularExpressionMatch m = record.match(title);
    if (m.hasMatch()) {
        // For "Genera Record n. 12 su tabella Campi", the phase is Campi with the fields total,
        // and then phaseDone(12) shows 12 done. Any other table name maps to Tabelle.
        const bool fields = m.captured(2).compare(u"campi", Qt::CaseInsensitive) == 0;
        ui_.phase(fields ? QStringLiteral("Campi") : QStringLiteral("Tabelle"),
                  fields ? totals_.fields : totals_.tables, true);
        ui_.phaseDone(m.captured(1).toLongLong());
    } else if (title.startsWith(QStringLiteral("** Inserimento Campo Primary Key"))) {
        // This phase is not counted, so CliUi::progress() supplies its steps.
        ui_.phase(QStringLiteral("Chiavi e query"), totals_.keysAndQueries);
    } else if (title.startsWith(QStringLiteral("** Inserimento CAMPI"))) {
        ui_.phase(QStringLiteral("Campi"), totals_.fields, true);
    } else if (title.startsWith(QStringLiteral("** Inserimento"))) {
        ui_.phase(QStringLiteral("Tabelle"), totals_.tables, true);
    } else if (title.startsWith(QStringLiteral("Compattazione"))) {
        // A total of 0 with counted set shows only the name followed by "...".
        ui_.phase(QStringLiteral("Compattazione del repository"), 0, true);
    }
}

} // namespace zolvent::cli
