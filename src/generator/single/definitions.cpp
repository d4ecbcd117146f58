/*
 * Builds the field-definitions report from the project's selected names. Each name is trimmed and
 * looked up case-insensitively, first among the source's tables and then among its saved queries.
 * A table becomes the include's table lines, and a query becomes a numbered block with its title,
 * fields, FROM, ORDER, filter and qModif flag. GeneraDefinizioni loads the snapshot, stops with a
 * message on a read failure, and otherwise saves the text and opens it.
 */
#include "definitions.h"

#include "auto_include.h"
#include "select_text.h"

#include "core/procedure.h"
#include "core/text_file.h"
#include "generator/common/escape.h"

namespace zolvent::single {

namespace {

// Returns the first item whose name matches ignoring case, or nullptr when none does. The pointer
// is into `items` and lives only as long as that vector.
template <class T> const T* findByName(const std::vector<T>& items, const QString& name) {
    for (const T& i : items)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

} // namespace

// Two or more table prefixes make the title list them, e.g. "3 - Ordini (C + O)", and set qModif
// to False. Fewer give "(tabella singola)" and qModif True.
QStringList ScriviDefinizioneQuery(const access::Query& definizioneQuery, int numeroQuery) {
    const SelectSalvata s = analizzaSelect(definizioneQuery.sql);
    const QString k = QString::number(numeroQuery);
    QString titolo = k + QStringLiteral(" - ") + definizioneQuery.name;
    if (s.prefissi.size() >= 2)
        titolo += QStringLiteral(" (") + s.prefissi.join(QStringLiteral(" + ")) + u')';
    else
        titolo += QStringLiteral(" (tabella singola)");
    QStringList out;
    out << QStringLiteral("' QUERY ") + k;
    out << QStringLiteral("qTitolo(") + k + QStringLiteral(") = ") + gen::vbString(titolo);
    out << righeVoci(QStringLiteral("qcTmp"), s.campi, 3);
    out << QStringLiteral("qCampi(") + k + QStringLiteral(") = qcTmp");
    out << QStringLiteral("qFrom(") + k + QStringLiteral(") = ") + gen::vbString(s.from);
    out << QStringLiteral("qOrder(") + k + QStringLiteral(") = ") + gen::vbString(s.order);
    out << QStringLiteral("qFiltro(") + k + QStringLiteral(") = ") + gen::vbString(s.filtro);
    out << QStringLiteral("qModif(") + k + QStringLiteral(") = ") +
               (s.prefissi.size() < 2 ? QStringLiteral("True") : QStringLiteral("False"));
    return out;
}

// The first pass counts exactly the names the second pass numbers (queries that are not also
// tables), so `num` ends equal to the last k. Example: Clienti (table), Q1, Q2 give num 2, with Q1
// numbered 1 and Q2 numbered 2.
QStringList testoDefinizioni(const QStringList& selezionate, const access::Catalogue& source) {
    int q = 0;
    for (const QString& name : selezionate)
        if (!findByName(source.tables, name.trimmed()) &&
            findByName(source.queries, name.trimmed()))
            ++q;
    const QString num = QString::number(q);
    QStringList out;
    int k = 0;
    for (const QString& raw : selezionate) {
        const QString name = raw.trimmed();
        if (const access::Table* t = findByName(source.tables, name)) {
            out << righeTabella(*t) << QString();
            continue;
        }
        const access::Query* query = findByName(source.queries, name);
        if (!query)
            continue;
        // The head and the Dim line are written once, just before the first query, so a selection
        // without queries has no query list.
        if (k == 0) {
            out << queryListHead(num);
            out << QStringLiteral("Dim qTitolo(%1), qCampi(%1), qFrom(%1), qOrder(%1), "
                                  "qFiltro(%1), qModif(%1), qcTmp")
                       .arg(num);
            out << QStringLiteral("' qModif = True: record modificabile (tabella singola); False: "
                                  "sola visualizzazione (piu' tabelle)");
            out << QString();
        }
        out << ScriviDefinizioneQuery(*query, ++k) << QString();
    }
    return out;
}

bool GeneraDefinizioni(core::Application& app, repo::Repository& repo, core::Ui& ui,
                       const core::MyStruct& project) {
    core::Procedure proc(ui, QStringLiteral("Errore: "), QStringLiteral("GeneraDefinizioni"));
    SingleSnapshot s;
    s.project = project;
    caricaDati(s, repo);
    // The source's error wins; the selection's error is looked at only when the source was read.
    const QString failure = !s.source.ok() ? s.source.error() : s.selezionate.error();
    if (!failure.isEmpty()) {
        ui.message(QStringLiteral("Errore: ") + failure, core::Icon::Exclamation,
                   QStringLiteral("GeneraDefinizioni"));
        return false;
    }
    const QString report = app.folder.path(u"Log/MyInclude.txt");
    // The report is opened only when this step reports success.
    const bool ok = proc.step([&] {
        core::TextFile f;
        f.lines(testoDefinizioni(s.selezionate.get(), s.source.get()));
        f.save(report);
    });
    if (ok)
        ui.open(report);
    return ok;
}

} // namespace zolvent::single
