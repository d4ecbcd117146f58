/*
 * Turns a catalogue read from a database or an archive into the project's Tabelle and Campi rows
 * and its metadata, following RegoleCatalogo. scriviCatalogo works in one transaction and in a
 * fixed order: it deletes the old rows, adds table rows while keeping their new ids, then adds
 * their fields, then marks the key fields, then adds each saved query with its columns, and last
 * writes the metadata. esclusa and querySalvata filter tables and queries the same way in
 * scriviCatalogo, metadatiCatalogo and dimensioni, so the counts from a catalogue match the rows
 * it produces.
 */
#include "catalogue_rows.h"

#include "structure_log.h"

#include "access/sql_text.h"

#include <QHash>

namespace zolvent::schema {

namespace {

// The name is compared after trimming and case-sensitively, so " CONFIGCAMPI " is excluded but
// "ConfigCampi" is not.
bool esclusa(const access::Table& t, const RegoleCatalogo& regole) {
    return !tabellaUtente(t) || (regole.senzaConfigCampi && senzaSpazi(t.name) == u"CONFIGCAMPI");
}

// The stored text of a query.
QString testoQuery(const QString& sql, const RegoleCatalogo& regole) {
    if (!regole.testoSuUnaRiga)
        return sql.trimmed();
    QString text = sql;
    // CRLF is folded first, then any lone CR, so each original line break becomes exactly one "\n"
    // before the split.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QString out;
    for (const QString& line : text.split(u'\n')) {
        // Blank lines are dropped, and kept lines are not trimmed: "SELECT a\r\n\r\nFROM t" gives
        // " SELECT a FROM t".
        if (!line.trimmed().isEmpty())
            out += u' ' + line;
    }
    return out;
}

// Campo and TabQuery_As of a query's result columns: a column named by an alias of the select
// list keeps the alias, and Campo is the field its expression names first (the column itself
// when it names none); any other column is its field.
class NomiColonne {
public:
    explicit NomiColonne(const QString& sql) {
        for (const access::SqlItem& item : access::parseSelect(sql).items) {
            // Keys are lower-cased so the lookup ignores case; when an alias repeats, the first
            // item of the select list wins.
            if (!item.alias.isEmpty() && !perAlias_.contains(item.alias.toLower()))
                perAlias_.insert(item.alias.toLower(), item);
        }
    }
    std::pair<QString, QString> operator()(const access::QueryColumn& c) const {
        const auto it = perAlias_.constFind(c.name.toLower());
        if (it == perAlias_.constEnd())
            return {c.name, QString()};
        // The first reference that is not "*" gives Campo: "Sum(Importo) AS Tot" gives {Importo,
        // Tot}, while "Count(*) AS N" has no such reference and falls through to the column's own
        // name.
        for (const access::SqlReference& r : access::sqlReferences(it->expression)) {
            if (r.field != u"*")
                return {r.field, it->alias};
        }
        return {c.name, it->alias};
    }

private:
    QHash<QString, access::SqlItem> perAlias_;
};

} // namespace

QString senzaSpazi(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    // Only U+0020 is stripped; a name made only of blanks gives an empty string.
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

void scriviCatalogo(repo::Repository& repo, int idProgetto, const access::Catalogue& cat,
                    const RegoleCatalogo& regole, const std::function<void(FaseCatalogo)>& tick) {
    const auto step = [&](FaseCatalogo fase) {
        if (tick)
            tick(fase);
    };
    repo::Transaction tx(repo);
    // The old rows are deleted inside the transaction opened just above, so a failure before
    // commit cannot leave the project with no catalogue.
    repo.deleteTabelle(idProgetto);
    repo::CatalogoWriter writer(repo);

    // Pointers into cat.tables stay valid for the whole call, because cat is const and is not
    // resized.
    std::vector<std::pair<const access::Table*, int>> tabelle;
    for (const access::Table& t : cat.tables) {
        if (esclusa(t, regole))
            continue;
        step(FaseCatalogo::Tabelle);
        repo::Tabella row;
        row.IdProgetto = idProgetto;
        row.NomeTabella = senzaSpazi(t.name);
        tabelle.emplace_back(&t, writer.addTabella(row));
    }
    // Fields go in a second pass, after every table row has its id.
    for (const auto& [t, idTabella] : tabelle) {
        for (const access::Field& f : t->fields) {
            step(FaseCatalogo::Campi);
            repo::Campo row;
            row.IdTabella = idTabella;
            row.IdProgetto = idProgetto;
            row.Campo = senzaSpazi(f.name);
            row.Tipo = ParolaTipo(f.type);
            row.Size = f.size;
            writer.addCampo(row);
        }
    }
    // Every field of a primary key is marked, one by one.
    for (const auto& [t, idTabella] : tabelle) {
        // Keys are marked only after every Campi row exists, and the names are trimmed the same
        // way as row.Campo so that they match.
        for (const QString& campo : t->primaryKey())
            writer.marcaChiave(idTabella, senzaSpazi(campo));
    }

    for (const access::Query& q : cat.queries) {
        if (!querySalvata(q))
            continue;
        step(FaseCatalogo::Query);
        repo::Tabella row;
        row.IdProgetto = idProgetto;
        // NomeTabella is trimmed like a table name, while NomeQuery keeps the query's name exactly
        // as read.
        row.NomeTabella = senzaSpazi(q.name);
        row.NomeQuery = q.name;
        row.MyQuery = testoQuery(q.sql, regole);
        row.Query = true;
        const int idQuery = writer.addTabella(row);
        // The query text is parsed once here and reused for every column.
        const NomiColonne nomi(q.sql);
        for (const access::QueryColumn& c : q.columns) {
            step(FaseCatalogo::Query);
            auto [campo, alias] = nomi(c);
            // Lower-casing comes after NomiColonne has resolved the names, because its lookup
            // already ignores case.
            if (regole.colonneMinuscole) {
                campo = campo.toLower();
                alias = alias.toLower();
            }
            repo::Campo col;
            col.IdTabella = idQuery;
            col.IdProgetto = idProgetto;
            col.Campo = campo;
            col.TabQuery_As = alias;
            col.Tipo = ParolaTipo(c.type);
            col.Size = c.size;
            col.TabellaQuery = c.sourceTable;
            writer.addCampo(col);
        }
    }
    // The metadata goes into the same transaction, and the writer is flushed before commit so that
    // its buffered rows are inside it.
    writer.setMetadata(idProgetto, metadatiCatalogo(cat, regole));
    writer.flush();
    tx.commit();
}

repo::ProjectMeta metadatiCatalogo(const access::Catalogue& cat, const RegoleCatalogo& regole) {
    repo::ProjectMeta meta;
    QHash<QString, bool> conRighe; // lower-case names of the tables that get rows
    for (const access::Table& t : cat.tables) {
        if (esclusa(t, regole))
            continue;
        repo::TableMeta tm;
        tm.table = senzaSpazi(t.name);
        tm.description = t.description;
        tm.validationRule = t.validationRule;
        tm.validationText = t.validationText;
        tm.fields.reserve(t.fields.size());
        for (const access::Field& f : t.fields) {
            repo::FieldMeta fm;
            fm.field = senzaSpazi(f.name);
            fm.caption = f.caption;
            fm.description = f.description;
            fm.required = f.required;
            fm.allowZeroLength = f.allowZeroLength;
            fm.defaultValue = f.defaultValue;
            fm.validationRule = f.validationRule;
            fm.validationText = f.validationText;
            fm.format = f.format;
            fm.inputMask = f.inputMask;
            fm.decimalPlaces = f.decimalPlaces;
            fm.displayControl = f.lookup.displayControl;
            fm.rowSourceType = f.lookup.rowSourceType;
            fm.rowSource = f.lookup.rowSource;
            fm.boundColumn = f.lookup.boundColumn;
            fm.columnCount = f.lookup.columnCount;
            fm.columnWidths = f.lookup.columnWidths;
            fm.limitToList = f.lookup.limitToList;
            tm.fields.push_back(std::move(fm));
        }
        // The key is lower-cased to match the relationship check below.
        conRighe.insert(tm.table.toLower(), true);
        meta.tables.push_back(std::move(tm));
    }
    const auto nomi = [](const QStringList& campi) {
        QStringList out;
        for (const QString& c : campi)
            out << senzaSpazi(c);
        return out;
    };
    // A relationship with a table that has no rows (a system table) has no pages to join.
    for (const access::Relationship& r : cat.relationships) {
        const QString tabella = senzaSpazi(r.table);
        const QString riferita = senzaSpazi(r.referencedTable);
        // A relationship is kept only when both of its tables were written; names are compared
        // after trimming and lower-casing.
        if (!conRighe.contains(tabella.toLower()) || !conRighe.contains(riferita.toLower()))
            continue;
        meta.relations.push_back(
            {r.name, r.attributes, tabella, nomi(r.fields), riferita, nomi(r.referencedFields)});
    }
    meta.unread = cat.unread;
    return meta;
}

// This uses the same filters as scriviCatalogo, so its counts equal the rows that scriviCatalogo
// would write.
Dimensioni dimensioni(const access::Catalogue& cat, const RegoleCatalogo& regole) {
    Dimensioni d;
    for (const access::Table& t : cat.tables) {
        if (esclusa(t, regole))
            continue;
        ++d.tabelle;
        d.campi += qsizetype(t.fields.size());
    }
    for (const access::Query& q : cat.queries)
        d.query += querySalvata(q) ? 1 : 0;
    return d;
}

Dimensioni dimensioni(repo::Repository& repo, int idProgetto) {
    Dimensioni d;
    for (const repo::Tabella& t : repo.tabelle(idProgetto)) {
        if (t.Query) {
            ++d.query;
        } else {
            ++d.tabelle;
            // Only the fields of plain tables are counted; query columns are left out, as in the
            // catalogue overload, which counts only t.fields.
            d.campi += qsizetype(repo.campi(t.ID).size());
        }
    }
    return d;
}

} // namespace zolvent::schema
