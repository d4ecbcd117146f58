/*
 * Builds the VBScript block that declares three Scripting.Dictionary objects for the selected
 * tables: dictMeta with each field's properties, dictMetaTabella with each table's description and
 * rule, and dictDettagli with links to the "many"-side pages. metadatiConfig walks the selected
 * tables in order. fieldEntry merges a field's stored properties with a lookup list from
 * lookupSource; when the field's properties give no list, the list comes from a single-field
 * relation via relationSource. Rules and defaults pass through jetRuleTokens and jetDefaultToken.
 * The whole block is empty when no selected table has metadata.
 */
#include "metadata_inc.h"

#include "jet_rule.h"
#include "site_common.h"

#include "generator/common/escape.h"

#include <QRegularExpression>

#include <algorithm>

namespace zolvent::site {

namespace {

QString vbBool(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Each item becomes a VBScript string literal; an empty list gives "Array()".
QString vbArray(const QStringList& items) {
    QStringList quoted;
    for (const QString& s : items)
        quoted << gen::vbString(s);
    return QStringLiteral("Array(") + quoted.join(QStringLiteral(", ")) + u')';
}

// The items of an Access value list: `"a";"b";3` (quotes optional, "" inside quotes).
QStringList valueList(const QString& source) {
    QStringList out;
    QString item;
    bool quoted = false, inQuotes = false;
    QChar quote;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (inQuotes) {
            if (c == quote) {
                if (i + 1 < source.size() && source[i + 1] == quote) {
                    item += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                item += c;
            }
        } else if (c == u'"' || c == u'\'') {
            inQuotes = quoted = true;
            quote = c;
        } else if (c == u';') {
            out << (quoted ? item : item.trimmed());
            item.clear();
            quoted = false;
        } else {
            item += c;
        }
    }
    // A blank item after a final ';' is dropped unless it was quoted, so `"a";""` keeps the empty
    // second item.
    if (!item.trimmed().isEmpty() || quoted)
        out << (quoted ? item : item.trimmed());
    return out;
}

// The field that names a row of `table` in a list: its first text field that is neither
// `key` nor a reference to another table (Orders: ShipName, not CustomerID); else its first
// text field other than `key`; "" when it has none.
QString namingField(const Site& site, const QString& table, const QString& key) {
    QString fallback;
    for (const repo::Campo& c : site.fieldsOf(table)) {
        const QString name = c.Campo.trimmed();
        // Only fields whose type is Testo qualify; the key field is skipped.
        if (c.Tipo.trimmed().compare(u"Testo", Qt::CaseInsensitive) != 0 ||
            name.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        bool refers = false;
        // refers is true when any relation from this table lists the field among its own fields.
        for (const repo::Relation& r : site.metadata.get().relations)
            refers = refers || (r.table.compare(table, Qt::CaseInsensitive) == 0 &&
                                r.fields.contains(name, Qt::CaseInsensitive));
        if (!refers)
            return name;
        if (fallback.isEmpty())
            fallback = name;
    }
    return fallback;
}

// The list of rows of the "one" side for a field that refers to it without a lookup: its
// key, shown with the row's name ("10248 - Vins et alcools Chevalier").
std::optional<LookupSource> relationSource(const Site& site, const QString& table,
                                           const QString& field) {
    if (!site.metadata.ok())
        return std::nullopt;
    for (const repo::Relation& r : site.metadata.get().relations) {
        // Only single-field relations whose "many" side is this table and field are used.
        if (r.fields.size() != 1 || r.table.compare(table, Qt::CaseInsensitive) != 0 ||
            r.fields.first().compare(field, Qt::CaseInsensitive) != 0)
            continue;
        // A referenced table with no recorded fields is skipped, and the loop tries the next
        // relation.
        if (site.fieldsOf(r.referencedTable).empty())
            continue;
        const QString key = gen::sqlIdent(r.referencedFields.first());
        const QString shown = namingField(site, r.referencedTable, r.referencedFields.first());
        LookupSource s;
        // Column 1, the second column, shows the key joined to the naming field with " - "; with
        // no naming field it shows the key again.
        s.columnCount = 2;
        s.displayColumn = 1;
        s.sql =
            QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                .arg(key,
                     shown.isEmpty() ? key
                                     : key + QStringLiteral(" & ' - ' & ") + gen::sqlIdent(shown),
                     gen::sqlIdent(r.referencedTable));
        return s;
    }
    return std::nullopt;
}

// One entry of dictMeta: the field's properties in the order Table_metadati.inc reads them.
QString fieldEntry(const Site& site, const QString& table, const QString& field,
                   const repo::FieldMeta* m) {
    std::optional<LookupSource> list;
    if (m && m->isList())
        list = lookupSource(m->rowSourceType, m->rowSource, m->boundColumn, m->columnCount,
                            m->columnWidths);
    // fromRelation is also true when the field has list properties that lookupSource rejects.
    const bool fromRelation = !list.has_value();
    if (fromRelation)
        list = relationSource(site, table, field);
    // A field with neither properties nor a relation list gets no entry.
    if (!m && !list)
        return {};
    QStringList rule;
    // An unreadable rule becomes an empty array, which leaves it to the database engine.
    if (m && !m->validationRule.trimmed().isEmpty())
        rule = jetRuleTokens(m->validationRule, true).value_or(QStringList());
    QString defaultToken;
    if (m)
        defaultToken = jetDefaultToken(m->defaultValue).value_or(QString());
    const QStringList parts = {
        gen::vbString(m ? m->caption.trimmed() : QString()),
        gen::vbString(m ? m->description.trimmed() : QString()),
        vbBool(m && m->required),
        vbBool(!m || m->allowZeroLength),
        gen::vbString(defaultToken),
        vbArray(rule),
        gen::vbString(m ? m->validationText.trimmed() : QString()),
        gen::vbString(list ? list->sql : QString()),
        vbArray(list ? list->values : QStringList()),
        QString::number(list ? list->boundColumn : 0),
        QString::number(list ? list->displayColumn : 0),
        QString::number(list ? list->columnCount : 0),
        vbBool(list && (fromRelation || m->limitToList)),
    };
    // The key is "Table|Field", using the trimmed names from metadatiConfig.
    return QStringLiteral("dictMeta.Add ") + gen::vbString(table + u'|' + field) +
           QStringLiteral(", Array(") + parts.join(QStringLiteral(", ")) + QStringLiteral(") \n");
}

} // namespace

std::optional<LookupSource> lookupSource(const QString& rowSourceType, const QString& rowSource,
                                         int boundColumn, int columnCount,
                                         const QString& columnWidths) {
    QString source = rowSource.trimmed();
    if (source.isEmpty())
        return std::nullopt;
    LookupSource s;
    // There is at least one column, and the 1-based bound column is clamped and made 0-based: with
    // 2 columns, boundColumn 0 gives 0 and 3 gives 1.
    s.columnCount = std::max(columnCount, 1);
    s.boundColumn = std::clamp(boundColumn, 1, s.columnCount) - 1;
    const QString kind = rowSourceType.trimmed();
    if (kind.compare(u"Value List", Qt::CaseInsensitive) == 0) {
        s.values = valueList(source);
    } else if (kind.isEmpty() || kind.compare(u"Table/Query", Qt::CaseInsensitive) == 0) {
        // Trailing semicolons are removed. Text starting with the word SELECT is used as SQL;
        // anything else is read as a table or query name.
        while (source.endsWith(u';'))
            source.chop(1);
        if (source.startsWith(u"SELECT", Qt::CaseInsensitive) &&
            (source.size() == 6 || !source[6].isLetterOrNumber()))
            s.sql = source;
        else
            s.sql = QStringLiteral("SELECT * FROM ") + gen::sqlIdent(source);
    } else {
        // Any other row source type gives no list.
        return std::nullopt;
    }
    // The list shows the first column with a width; a width not given is not zero.
    const QStringList widths = columnWidths.split(u';');
    s.displayColumn = s.boundColumn;
    // Example: widths "0;2cm" with 2 columns gives display column 1, because "2cm" is stripped to
    // 2. "0;0" finds no column, so the display column stays the bound column.
    for (int i = 0; i < s.columnCount; ++i) {
        const QString w = i < widths.size() ? widths[i].trimmed() : QString();
        bool ok = false;
        const double width =
            QString(w).remove(QRegularExpression(QStringLiteral("[^0-9.]"))).toDouble(&ok);
        if (!ok || w.isEmpty() || width > 0) {
            s.displayColumn = i;
            break;
        }
    }
    return s;
}

bool siteUsesMetadata(const Site& site) {
    // This is false when the selection is unavailable, and true as soon as one selected table has
    // metadata.
    if (!site.selected.ok())
        return false;
    for (const QString& t : site.selected.get())
        if (site.metaOf(t))
            return true;
    return false;
}

QString metadatiConfig(const Site& site) {
    if (!siteUsesMetadata(site))
        return {};
    // The separator is a VBScript comment: an apostrophe, 79 dashes and a space.
    const QString rule = u'\'' + QString(79, u'-') + u' ';
    QString fields, tables, details;
    const PageNames pages = pageNames(site.selected.get());
    for (const QString& name : site.selected.get()) {
        const QString table = name.trimmed();
        const repo::TableMeta* meta = site.metaOf(table);
        for (const repo::Campo& c : site.fieldsOf(table))
            fields += fieldEntry(site, table, c.Campo.trimmed(),
                                 meta ? meta->field(c.Campo.trimmed()) : nullptr);
        if (meta) {
            QStringList tokens;
            if (!meta->validationRule.trimmed().isEmpty())
                tokens = jetRuleTokens(meta->validationRule, false).value_or(QStringList());
            tables += QStringLiteral("dictMetaTabella.Add ") + gen::vbString(table) +
                      QStringLiteral(", Array(") + gen::vbString(meta->description.trimmed()) +
                      QStringLiteral(", ") + vbArray(tokens) + QStringLiteral(", ") +
                      gen::vbString(meta->validationText.trimmed()) + QStringLiteral(") \n");
        }
        // The tables on the "many" side whose pages the site has: one link each.
        QStringList links;
        for (const repo::Relation& r : site.metadata.get().relations) {
            // Only single-field relations with this table on the "one" side count; a "many" table
            // with no page in pages is skipped.
            if (r.fields.size() != 1 || r.referencedFields.size() != 1 ||
                r.referencedTable.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            const QString page = pages.of(r.table);
            if (page.isEmpty())
                continue;
            links << vbArray(
                {r.table.trimmed(), r.fields.first(), r.referencedFields.first(), page});
        }
        if (!links.isEmpty())
            details += QStringLiteral("dictDettagli.Add ") + gen::vbString(table) +
                       QStringLiteral(", Array(") + links.join(QStringLiteral(", ")) +
                       QStringLiteral(") \n");
    }
    // CompareMode 1 is text comparison, so the page finds keys regardless of case.
    auto dictionary = [](const QString& name) {
        return QStringLiteral("Dim %1 \nSet %1 = Server.CreateObject(\"Scripting.Dictionary\") \n"
                              "%1.CompareMode = 1 \n")
            .arg(name);
    };
    // Each dictionary is declared even when it gets no entries, so the page can always reference
    // all three.
    return rule +
           QStringLiteral(
               "\n' PROPRIETA' DEI CAMPI in Access: \"Tabella|Campo\" -> Array(etichetta, "
               "descrizione, richiesto, \n' ammette vuoto, predefinito, regola, testo "
               "regola, sql elenco, valori elenco, \n' colonna legata, colonna "
               "mostrata, colonne, solo elenco) \n") +
           rule + u'\n' + dictionary(QStringLiteral("dictMeta")) + fields +
           QStringLiteral("' Tabella -> Array(descrizione, regola, testo regola) \n") +
           dictionary(QStringLiteral("dictMetaTabella")) + tables +
           QStringLiteral("' Tabella -> righe collegate: Array(Array(tabella, campo, campo qui, "
                          "pagina), ...) \n") +
           dictionary(QStringLiteral("dictDettagli")) + details;
}

} // namespace zolvent::site
