// Include/Config.inc: the catalogue of the site (constants, tables, keys, fields, queries)
// and its lookup functions.

#include "config_inc.h"
#include "metadata_inc.h"
#include "site_common.h"
#include "writers.h"

#include "access/sql_text.h"
#include "access/type_words.h"
#include "generator/common/escape.h"

#include <QRegularExpression>
#include <QSet>

namespace zolvent::site {

namespace {

QString rule() {
    return u'\'' + QString(79, u'-') + u' ';
}

// The database location, local server or hosted server.
QString dbLocation(const Site& site) {
    const QString& db = site.database;
    if (!site.options.aruba) {
        return QStringLiteral("  Const DB_PATH  = ") +
               gen::vbString(QStringLiteral("C:\\inetpub\\wwwroot\\mdb-database\\") + db) +
               QStringLiteral("\n  Const CONN_STRING     = ") +
               gen::vbString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data "
                                            "Source=C:\\inetpub\\wwwroot\\mdb-database\\") +
                             db + QStringLiteral(";Persist Security Info=False;")) +
               QStringLiteral(" \n") + rule() + u'\n';
    }
    return QStringLiteral("' per utenza sul sito:  \nDim DB_PATH \nDB_PATH = Server.MapPath(") +
           gen::vbString(QStringLiteral("/mdb-database/") + db) +
           QStringLiteral(") \nDim CONN_STRING \nCONN_STRING = "
                          "\"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\" & "
                          "DB_PATH & \";Persist Security Info=False;\" \n");
}

// The declaration of the query dictionary, written whether or not queries are published.
QString dictQueryDeclaration() {
    return QStringLiteral(
        "   Dim dictQuery\n   Set dictQuery = Server.CreateObject(\"Scripting.Dictionary\")\n"
        "   dictQuery.CompareMode = 1 ' TextCompare\n");
}

} // namespace

// The type word of a field as the site's run-time knows it.
QString siteTypeWord(const QString& tipo) {
    const QString t = tipo.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Testo");
    if (const access::TypeWords* w = access::typeWordsOf(t, Qt::CaseInsensitive); w && w->site)
        return QString::fromUtf16(w->site);
    return tipo;
}

// The name under which a field is listed: the alias of a query column, else, for a query
// column recorded as written in the query ("Clienti.Nome", "x AS y"), the text after " as ",
// else the text after the first "." outside brackets; a table's own field keeps its whole
// name, dots included.
QString siteFieldName(const repo::Campo& c) {
    if (!c.TabQuery_As.trimmed().isEmpty())
        return c.TabQuery_As.trimmed();
    // A query column names the table it comes from, or has no type of its own.
    if (c.TabellaQuery.trimmed().isEmpty() && !c.Tipo.trimmed().isEmpty())
        return c.Campo.trimmed();
    const access::SqlItem item = access::splitAlias(c.Campo);
    if (!item.alias.isEmpty())
        return item.alias;
    const QStringList parts = access::splitTopLevel(item.expression, u'.');
    return parts.size() > 1 ? parts.mid(1).join(u'.').trimmed() : item.expression;
}

// A query column "T.*" (or "*") stands for the fields of T: they come from T's own entry
// (a table's fields, or a saved query's result columns). A "*" whose source is not in the
// project is left out, so that no field named "*" reaches the pages.
std::vector<repo::Campo> expandStars(const std::vector<repo::Campo>& fields,
                                     const std::map<QString, std::vector<repo::Campo>>& all,
                                     int depth) {
    std::vector<repo::Campo> out;
    QSet<QString> names;
    auto add = [&](const repo::Campo& c) {
        const QString key = siteFieldName(c).toUpper();
        if (names.contains(key))
            return;
        names.insert(key);
        out.push_back(c);
    };
    for (const repo::Campo& c : fields) {
        const QString name = c.Campo.trimmed();
        if (!c.TabQuery_As.trimmed().isEmpty() ||
            (name != u"*" && !name.endsWith(QStringLiteral(".*")))) {
            add(c);
            continue;
        }
        QString source = name.chopped(name.size() > 1 ? 2 : 1).trimmed();
        if (source.startsWith(u'[') && source.endsWith(u']'))
            source = source.mid(1, source.size() - 2);
        const auto it = all.find(source.toUpper());
        if (source.isEmpty() || it == all.end() || depth > 8)
            continue;
        for (repo::Campo f : expandStars(it->second, all, depth + 1)) {
            f.Campo = siteFieldName(f);
            f.TabQuery_As.clear();
            f.Index = false;
            add(f);
        }
    }
    return out;
}

// The dictCampi entry of one table.
QString ScrividictCampi(const QString& nomeTabella, const std::vector<repo::Campo>& campi) {
    QString out =
        QStringLiteral("' --- ") + gen::vbComment(nomeTabella) + QStringLiteral(" --- \n");
    out += QStringLiteral("dictCampi.Add ") + gen::vbString(nomeTabella.trimmed());
    // An empty list stays on one line: "Array( _" followed by ")" does not compile everywhere.
    if (campi.empty())
        return out + QStringLiteral(", Array() \n");
    out += QStringLiteral(", Array( _ \n");
    for (std::size_t i = 0; i < campi.size(); ++i) {
        const repo::Campo& c = campi[i];
        out += QStringLiteral("    ") +
               gen::vbString(siteFieldName(c) + u'|' + siteTypeWord(c.Tipo) + u'|' +
                             QString::number(c.Size)) +
               (i + 1 == campi.size() ? QStringLiteral(" _ \n") : QStringLiteral(", _ \n"));
    }
    out += QStringLiteral(") \n");
    return out;
}

// The stored-query section; the dictionary is declared even when no query is published.
QString ScrividictQuery(const std::vector<repo::QueryPubblicata>& rows) {
    QString out;
    QStringList keys, idents;
    if (!rows.empty()) {
        const QString r2 = QStringLiteral("''") + QString(79, u'-');
        out += r2 +
               QStringLiteral("\n'' QUERY SQL CENTRALIZZATE (per nome, come tabelle e campi)\n") +
               r2 + u'\n';
        QSet<QString> usedIdents, usedKeys;
        static const QRegularExpression notIdent(QStringLiteral("[^A-Za-z0-9_]"));
        for (const auto& q : rows) {
            QString key = q.NomeTabella;
            key.replace(u' ', u'_');
            key = key.trimmed();
            // The constant's name must be an identifier and unique.
            QString ident =
                QStringLiteral("SQL_") + QString(key).replace(notIdent, QStringLiteral("_"));
            const QString base = ident;
            for (int n = 2; usedIdents.contains(ident.toUpper()); ++n)
                ident = base + u'_' + QString::number(n);
            usedIdents.insert(ident.toUpper());
            const QString value = gen::vbString(q.MyQuery);
            if (q.MyQuery.contains(u'\r') || q.MyQuery.contains(u'\n'))
                out += QStringLiteral("Dim ") + ident + QStringLiteral(" : ") + ident +
                       QStringLiteral(" = ") + value + u'\n';
            else
                out += QStringLiteral("Const ") + ident + QStringLiteral(" = ") + value + u'\n';
            // Two names that meet in one key: the first keeps it.
            if (usedKeys.contains(key.toUpper()))
                continue;
            usedKeys.insert(key.toUpper());
            keys << key;
            idents << ident;
        }
    }
    out += dictQueryDeclaration();
    for (qsizetype i = 0; i < keys.size(); ++i)
        out += QStringLiteral("     dictQuery.Add ") + gen::vbString(keys[i]) +
               QStringLiteral(" , ") + idents[i] + u'\n';
    return out;
}

QStringList CreaConfig(const Site& site, QStringList& problems) {
    // The tables, keys and fields are the catalogue itself: without them the file is not
    // written. Without the published queries it is complete but for them (dictQuery stays
    // declared and empty), and the failure is reported.
    const QStringList& names = site.selectedInOrder.get();
    QString arrTabelle;
    if (names.isEmpty()) {
        arrTabelle = QStringLiteral("arrTabelle = Array() \n");
    } else {
        arrTabelle = QStringLiteral("arrTabelle = Array( _ \n");
        for (qsizetype i = 0; i < names.size(); ++i)
            arrTabelle +=
                QStringLiteral("    ") + gen::vbString(names[i].trimmed()) +
                (i + 1 == names.size() ? QStringLiteral(" _\n") : QStringLiteral(", _ \n"));
        arrTabelle += QStringLiteral(") \n");
    }

    // The primary key: every key field of the table, in field order, joined by "|".
    const std::map<QString, std::vector<repo::Campo>>& campi = site.fields.get();
    QString dictPK;
    QSet<QString> seen;
    for (const QString& t : site.tableNames.get()) {
        const QString key = t.toUpper();
        const auto it = campi.find(key);
        if (seen.contains(key) || it == campi.end())
            continue;
        seen.insert(key);
        QStringList keyFields;
        // The list is split at "|": a "|" (and so a "%") of a name is written %-encoded.
        for (const repo::Campo& c : it->second)
            if (c.Index)
                keyFields << siteFieldName(c)
                                 .replace(u'%', QStringLiteral("%25"))
                                 .replace(u'|', QStringLiteral("%7C"));
        if (!keyFields.isEmpty())
            dictPK += QStringLiteral("dictPK.Add ") + gen::vbString(t) + QStringLiteral(", ") +
                      gen::vbString(keyFields.join(u'|')) + QStringLiteral(" \n");
    }

    // Tables of one name share an entry, as a look-up by name finds them all.
    QString dictCampi;
    seen.clear();
    for (const QString& t : site.tableNames.get()) {
        // One entry per name: the dictionary refuses a second one.
        const QString key = t.trimmed().toUpper();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const auto it = campi.find(key);
        dictCampi += ScrividictCampi(t, it == campi.end() ? std::vector<repo::Campo>{}
                                                          : expandStars(it->second, campi, 0));
        dictCampi += QStringLiteral(
            "'------------- Fine ScrividictCampi (RsTabella!NomeTabella) -------------------- \n");
    }

    QString dictQuery;
    if (site.queries.ok()) {
        dictQuery = ScrividictQuery(site.queries.get());
    } else {
        problems << site.queries.error();
        dictQuery = dictQueryDeclaration();
    }

    return renderTemplate(
        QStringLiteral("site/Config.inc"),
        {{QStringLiteral("header"),
          headerText(
              site, QStringLiteral("Config.inc"),
              {QStringLiteral("Configurazione centralizzata di tabelle, campi e Primary Key."),
               QStringLiteral(
                   "Tutte le pagine utilizzano SOLO questi array, mai nomi hard-coded.")},
              false)},
         {QStringLiteral("appName"), gen::vbString(site.database)},
         {QStringLiteral("dbLocation"), dbLocation(site)},
         {QStringLiteral("arrTabelle"), arrTabelle},
         {QStringLiteral("dictPK"), dictPK},
         {QStringLiteral("dictCampi"), dictCampi},
         {QStringLiteral("dictQuery"), dictQuery},
         {QStringLiteral("metadati"), metadatiConfig(site)}});
}

} // namespace zolvent::site
