/*
 * Builds the text of the site's VB include from a project snapshot. CreaAutoInclude loads the
 * AutoInclude.inc template, keeps or drops its didascalie section, and fills the holes with the
 * project block, the database paths and the catalogue that ScriviCampi writes. The catalogue gives
 * each selected user table with its fields, key and optional captions. It then numbers every such
 * table and each saved select query as one array entry, tables first, each group in name order.
 * When the catalogue or the selection could not be read, the file is still built, without a
 * catalogue, and the problem is returned.
 */
#include "auto_include.h"

#include "select_text.h"
#include "type_words.h"

#include "generator/common/escape.h"
#include "generator/common/template.h"

#include <algorithm>

namespace zolvent::single {

namespace {

// A comment rule: an apostrophe followed by 78 dashes.
const QString kRule = u'\'' + QString(78, u'-');

// Names match without regard to case and the first match wins. Callers dereference the result
// unchecked, because they pass names drawn from this same catalogue.
const access::Table* findTable(const access::Catalogue& c, const QString& name) {
    for (const access::Table& t : c.tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The project block of the include's head, each value as comment text.
QString bloccoProgetto(const core::MyStruct& p) {
    // Every text value passes through vbComment because each line is a comment. The ID is a number
    // and needs no escaping.
    const QString stars = u'\'' + QString(60, u'*');
    const QStringList lines = {
        stars,
        QStringLiteral("'Struttura Progetto"),
        stars,
        QStringLiteral("'Autore : ") + gen::vbComment(p.Autore),
        QStringLiteral("'IdProgetto : ") + QString::number(p.ID),
        QStringLiteral("'NomeProgetto : ") + gen::vbComment(p.Nomeprogetto),
        QStringLiteral("'MDB : ") + gen::vbComment(p.Database),
        QStringLiteral("'DirDestinazione : ") + gen::vbComment(p.DirDestinazioneAsp),
        QStringLiteral("'DirectoryMDBSorgente : ") + gen::vbComment(p.DirDBLocale),
        QStringLiteral("'DirMDBServer : ") + gen::vbComment(p.ServerMaphPath),
        stars,
    };
    // The last line gets its own line break, so the template text after the hole starts on a new
    // line.
    return lines.join(u'\n') + QStringLiteral("\n");
}

// The virtual path of the database on the hosted server: "/" + the last folder of
// ServerMaphPath (at most 50 characters) + "/" + the database's file name.
QString percorsoRete(const core::MyStruct& p) {
    QString folder = p.ServerMaphPath;
    // Both separators count, and with neither, cut is -1 and the whole path is kept.
    // ServerMaphPath "D:\web\mysite" with Database "dati.mdb" gives "/mysite/dati.mdb".
    const qsizetype cut = std::max(folder.lastIndexOf(u'\\'), folder.lastIndexOf(u'/'));
    folder = folder.mid(cut + 1).left(50);
    return u'/' + folder + u'/' + p.Database;
}

// The database path on this computer: the file Database in DirDBLocale, or DirDBLocale
// itself when it names the .mdb file.
QString percorsoLocale(const core::MyStruct& p) {
    // The test looks for ".mdb" anywhere, in any case, so "C:\Dati.MDB" counts as the file.
    // Otherwise the database name is joined with a backslash.
    if (p.DirDBLocale.contains(QStringLiteral(".mdb"), Qt::CaseInsensitive))
        return p.DirDBLocale;
    return p.DirDBLocale + u'\\' + p.Database;
}

} // namespace

// count arrives as text, so the heading and the NUM_QUERY constant show the same formatted number.
QStringList queryListHead(const QString& count) {
    return {
        kRule,
        QStringLiteral("' 3) LE ") + count + QStringLiteral(" QUERY (indici da 1 a NUM_QUERY)"),
        QStringLiteral("'    qCampi  = campi della SELECT come \"Tabella.Campo\" separati da ;"),
        QStringLiteral("'    qFrom   = clausola FROM (tabella singola o JOIN)"),
        QStringLiteral("'    qOrder  = campo di ordinamento"),
        QStringLiteral("'    qFiltro = campo (\"Tabella.Campo\") che alimenta la lista di ricerca"),
        kRule,
        QStringLiteral("Const NUM_QUERY = ") + count};
}

QString voceCampo(const access::Field& f) {
    // One field entry: name, the short type from TipoBreve and the field's size, separated by "|".
    return f.name + u'|' + TipoBreve(f.type) + u'|' + QString::number(f.size);
}

QString chiaveTabella(const access::Table& t) {
    // The query page finds a row to save by one key field: a key of several fields would
    // make one of them match many rows, so such a table is shown as a table without a key
    // (its rows read-only).
    for (const access::Index& i : t.indexes)
        if (i.primary)
            return i.fields.size() == 1 ? i.fields.front() : QString();
    return {};
}

bool tabellaUtente(const access::Table& t) {
    // Left out are names starting with "~", tables isSystem reports, and names starting with MSys
    // or USys in any case.
    if (t.name.startsWith(u'~') || t.isSystem())
        return false;
    const QString head = t.name.left(4).toUpper();
    return head != u"MSYS" && head != u"USYS";
}

QStringList righeVoci(const QString& variable, const QStringList& items, int perLine) {
    QStringList out;
    // An empty list still defines the variable as "", so the line that reads it afterwards finds a
    // value.
    if (items.isEmpty()) {
        out << variable + QStringLiteral(" = \"\"");
        return out;
    }
    // The first line assigns and later lines append with a leading ";", so the final value equals
    // all items joined by ";". With five items and perLine 4: X = "a;b;c;d", then X = X & ";e".
    for (qsizetype i = 0; i < items.size(); i += perLine) {
        const QString chunk = items.mid(i, perLine).join(u';');
        if (i == 0)
            out << variable + QStringLiteral(" = ") + gen::vbString(chunk);
        else
            out << variable + QStringLiteral(" = ") + variable + QStringLiteral(" & ") +
                       gen::vbString(u';' + chunk);
    }
    return out;
}

QStringList righeTabella(const access::Table& t) {
    QStringList out;
    out << QStringLiteral("' tabella ") + gen::vbComment(t.name);
    QStringList entries;
    for (const access::Field& f : t.fields)
        entries << voceCampo(f);
    out << righeVoci(QStringLiteral("defTmp"), entries, 4);
    // The arguments are the name, the single key field or "", the name's first six characters plus
    // "." ("Clienti" gives "Client."), and the field list built just above.
    out << QStringLiteral("DefTabella ") + gen::vbString(t.name) + QStringLiteral(", ") +
               gen::vbString(chiaveTabella(t)) + QStringLiteral(", ") +
               gen::vbString(t.name.left(6) + u'.') + QStringLiteral(", defTmp");
    return out;
}

namespace {

// The entry layout shared by tables and saved queries.
QStringList voceQuery(int a, const QString& titolo, const QStringList& campi, const QString& from,
                      const QString& order, const QString& filtro) {
    const QString n = QString::number(a);
    QStringList out;
    out << QStringLiteral("' query ") + n;
    out << QStringLiteral("qTitolo(") + n + QStringLiteral(") = ") + gen::vbString(titolo);
    out << righeVoci(QStringLiteral("qcTmp"), campi, 3);
    out << QStringLiteral("qCampi(") + n + QStringLiteral(") = qcTmp");
    out << QStringLiteral("qFrom(") + n + QStringLiteral(") = ") + gen::vbString(from);
    out << QStringLiteral("qOrder(") + n + QStringLiteral(") = ") + gen::vbString(order);
    out << QStringLiteral("qFiltro(") + n + QStringLiteral(") = ") + gen::vbString(filtro);
    return out;
}

} // namespace

QStringList ScriviQueryTabella(const access::Table& t, int a) {
    QStringList campi;
    QString ordine;
    // Every field enters the select list as "Table.Field". The order field is the first text
    // field, or failing that the first field, and it also serves as the filter. A table without
    // fields gets empty order and filter.
    for (const access::Field& f : t.fields) {
        campi << t.name + u'.' + f.name;
        if (ordine.isEmpty() && f.type == access::dbText)
            ordine = f.name;
    }
    if (ordine.isEmpty() && !t.fields.empty())
        ordine = t.fields.front().name;
    const QString order = ordine.isEmpty() ? QString() : t.name + u'.' + ordine;
    return voceQuery(a,
                     QString::number(a) + QStringLiteral(" - ") + t.name +
                         QStringLiteral(" (tabella singola)"),
                     campi, t.name, order, order);
}

QStringList ScriviQuerySalvata(const access::Query& q, int a) {
    SelectSalvata s = analizzaSelect(q.sql);
    QString titolo = QString::number(a) + QStringLiteral(" - ") + q.name;
    // With two or more prefixes the title joins them with " + ", e.g. "3 - Vendite (Clienti +
    // Ordini)"; otherwise it says "(tabella singola)".
    if (s.prefissi.size() >= 2)
        titolo += QStringLiteral(" (") + s.prefissi.join(QStringLiteral(" + ")) + u')';
    else
        titolo += QStringLiteral(" (tabella singola)");
    // When no order was found, the first select field becomes both order and filter. With no
    // fields, both keep what analizzaSelect gave.
    if (s.order.isEmpty() && !s.campi.isEmpty()) {
        s.order = s.campi.front();
        s.filtro = s.campi.front();
    }
    QStringList out = voceQuery(a, titolo, s.campi, s.from, s.order, s.filtro);
    // The query's own text: the page runs it as saved (its WHERE, GROUP BY, HAVING, TOP and
    // DISTINCT included), without the final ";" and line ends.
    QString sql = q.sql;
    // Trailing whitespace and semicolons are stripped in any mix: "SELECT * FROM T;\r\n" becomes
    // "SELECT * FROM T".
    while (!sql.isEmpty() && (sql.back().isSpace() || sql.back() == u';'))
        sql.chop(1);
    out << QStringLiteral("qSql(") + QString::number(a) + QStringLiteral(") = ") +
               gen::vbString(sql);
    return out;
}

QStringList tabelleCatalogo(const SingleSnapshot& s) {
    // Without the catalogue or the selection the list is empty. ScriviCampi reports that case
    // itself.
    if (!s.source.ok() || !s.selezionate.ok())
        return {};
    const QStringList& selezionate = s.selezionate.get();
    // User tables selected by exactly one row of the project.
    QStringList tables;
    for (const access::Table& t : s.source.get().tables) {
        if (!tabellaUtente(t))
            continue;
        // A table matched by two selection rows in any case is left out, like an unselected one.
        // Only exactly one matching row keeps it.
        const auto rows =
            std::count_if(selezionate.begin(), selezionate.end(), [&](const QString& n) {
                return n.compare(t.name, Qt::CaseInsensitive) == 0;
            });
        if (rows != 1)
            continue;
        tables << t.name;
    }
    // This sorted order is the order of both the table blocks and their numbered entries in
    // ScriviCampi.
    OrdinaNomi(tables);
    return tables;
}

namespace {

bool haDidascalia(const access::Field& f) {
    return !f.caption.trimmed().isEmpty();
}

} // namespace

bool usaDidascalie(const SingleSnapshot& s) {
    // Captions are used only when the project uses metadata and some catalogue table has a
    // non-blank caption. One answer decides both the template's didascalie section and the dDidasc
    // lines, so the two stay in step.
    if (!s.project.useMetadata)
        return false;
    for (const QString& name : tabelleCatalogo(s)) {
        const access::Table& t = *findTable(s.source.get(), name);
        if (std::any_of(t.fields.begin(), t.fields.end(), haDidascalia))
            return true;
    }
    return false;
}

QStringList righeDidascalie(const access::Table& t) {
    QStringList out;
    // Only fields with a caption give a line, keyed by "Table.Field".
    for (const access::Field& f : t.fields)
        if (haDidascalia(f))
            out << QStringLiteral("dDidasc(") + gen::vbString(t.name + u'.' + f.name) +
                       QStringLiteral(") = ") + gen::vbString(f.caption);
    return out;
}

bool ScriviCampi(const SingleSnapshot& s, QStringList& out, std::vector<Problema>& problemi) {
    // The source's error takes precedence. When both sections read fine, this is empty and
    // generation goes on.
    const QString failure = !s.source.ok() ? s.source.error() : s.selezionate.error();
    if (!failure.isEmpty()) {
        problemi.push_back({QStringLiteral("ScriviCampi"), QStringLiteral("Errore: ") + failure,
                            core::Icon::Exclamation});
        // Returning false marks the text incomplete and leaves out untouched, so the catalogue
        // hole gets just a line break.
        return false;
    }
    const access::Catalogue& source = s.source.get();
    const QStringList tables = tabelleCatalogo(s);
    const bool didascalie = usaDidascalie(s);

    // Queries: every saved select query.
    QStringList queries;
    // Names starting with "~" and queries of any type other than select are skipped. Saved queries
    // are not filtered by the project's selection.
    for (const access::Query& q : source.queries)
        if (!q.name.startsWith(u'~') && q.type == access::dbQSelect)
            queries << q.name;
    OrdinaNomi(queries);

    out << QString();
    for (const QString& name : tables) {
        out << righeTabella(*findTable(source, name));
        if (didascalie)
            out << righeDidascalie(*findTable(source, name));
        out << QString();
    }

    // Tables take the numbers 1 to T in their order, and saved queries follow from T+1. Two tables
    // and three queries give NUM_QUERY = 5, with the queries as 3 to 5. With no entries, the list
    // and its declarations are left out.
    const qsizetype n = tables.size() + queries.size();
    if (n == 0)
        return true;
    const QString num = QString::number(n);
    out << queryListHead(num);
    // Each array is declared with bound n, so indexes 0 to n exist; the entries use 1 to n, as the
    // heading says.
    out << QStringLiteral(
               "Dim qTitolo(%1), qCampi(%1), qFrom(%1), qOrder(%1), qFiltro(%1), qSql(%1), qcTmp")
               .arg(num);
    out << QString();
    int a = 0;
    for (const QString& name : tables) {
        out << ScriviQueryTabella(*findTable(source, name), ++a);
        out << QString();
    }
    for (const QString& name : queries) {
        // The query is found by its exact name, and the first one with that name is written.
        for (const access::Query& q : source.queries)
            if (q.name == name) {
                out << ScriviQuerySalvata(q, ++a);
                break;
            }
        out << QString();
    }
    return true;
}

Testo CreaAutoInclude(const SingleSnapshot& s) {
    Testo t;
    QStringList catalogo;
    // ScriviCampi runs first, so completeness and problems are set even though the template is
    // rendered either way.
    t.completo = ScriviCampi(s, catalogo, t.problemi);
    const core::MyStruct& p = s.project;
    // A missing resource or a mismatch between holes and values throws TemplateError, which is not
    // caught here.
    const QString text =
        gen::Template::load(QStringLiteral("single/AutoInclude.inc"))
            .withSection(QStringLiteral("didascalie"), usaDidascalie(s))
            .render({{QStringLiteral("progetto"), bloccoProgetto(p)},
                     {QStringLiteral("app_name"), gen::vbString(p.Database)},
                     {QStringLiteral("ambiente"),
                      s.aruba ? QStringLiteral("RETE") : QStringLiteral("LOCALE")},
                     {QStringLiteral("percorso_rete"), gen::vbString(percorsoRete(p))},
                     {QStringLiteral("percorso_locale"), gen::vbString(percorsoLocale(p))},
                     {QStringLiteral("catalogo"), catalogo.join(u'\n') + u'\n'}});
    // splitLines drops only one trailing empty piece, so a blank last line of the template
    // survives.
    t.lines = gen::splitLines(text);
    return t;
}

} // namespace zolvent::single
