// Include/Config.inc: the catalogue of the site (constants, tables, keys, fields, queries)
// and its lookup functions.

#include "config_inc.h"
#include "site_common.h"
#include "writers.h"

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
QString tipoPerSito(const QString& tipo) {
    const QString t = tipo.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Testo");
    if (t.compare(u"Date/Time", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Date");
    return tipo;
}

// The name under which a field is listed: the alias of a query column, else the text after
// " as ", else the text after the first ".", else the name itself.
QString nomeCampoPerSito(const repo::Campo& c) {
    if (!c.TabQuery_As.trimmed().isEmpty())
        return c.TabQuery_As.trimmed();
    QString name = c.Campo.trimmed();
    const qsizetype as = name.indexOf(QStringLiteral(" as "), 0, Qt::CaseInsensitive);
    if (as >= 0)
        name = name.mid(as + 4);
    else if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name = name.mid(dot + 1);
    return name.trimmed();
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
               gen::vbString(nomeCampoPerSito(c) + u'|' + tipoPerSito(c.Tipo) + u'|' +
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

    QString dictPK;
    QSet<QString> keys;
    for (const auto& k : site.keys.get()) {
        if (keys.contains(k.NomeTabella.toUpper()))
            continue; // the dictionary refuses a second entry of one name
        keys.insert(k.NomeTabella.toUpper());
        dictPK += QStringLiteral("dictPK.Add ") + gen::vbString(k.NomeTabella) +
                  QStringLiteral(", ") + gen::vbString(k.Campo) + QStringLiteral(" \n");
    }

    // Tables of one name share an entry, as a look-up by name finds them all.
    QString dictCampi;
    QSet<QString> seen;
    for (const QString& t : site.tableNames.get()) {
        // One entry per name: the dictionary refuses a second one.
        const QString key = t.trimmed().toUpper();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        dictCampi += ScrividictCampi(t, site.fieldsOf(t));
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
         {QStringLiteral("dictQuery"), dictQuery}});
}

} // namespace zolvent::site
