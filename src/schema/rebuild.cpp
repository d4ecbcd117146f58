#include "schema/rebuild.h"

#include "access/reader.h"
#include "access/sql_text.h"
#include "access/type_words.h"
#include "access/writer.h"
#include "core/error.h"
#include "core/procedure.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace zolvent::schema {

namespace {

// DAO types the writer can create.
bool writerSupports(int dao) {
    switch (dao) {
    case access::dbBoolean:
    case access::dbByte:
    case access::dbInteger:
    case access::dbLong:
    case access::dbCurrency:
    case access::dbSingle:
    case access::dbDouble:
    case access::dbDate:
    case access::dbBinary:
    case access::dbText:
    case access::dbLongBinary:
    case access::dbMemo:
    case access::dbGUID:
    case access::dbDecimal:
        return true;
    default:
        return false;
    }
}

const QString kLabel = QStringLiteral("Procedura CreaDataAssess - ");

} // namespace

QString TipoDao(const QString& parola) {
    if (const access::TypeWords* t = access::typeWordsOf(parola))
        return QString::number(t->dao);
    static const QRegularExpression tipo(QStringLiteral("^Tipo (\\d{1,3})$"));
    if (const auto m = tipo.match(parola); m.hasMatch() && writerSupports(m.captured(1).toInt()))
        return m.captured(1);
    return {};
}

access::Field campoDaRicreare(const QString& nome, const QString& tipo, int size) {
    QString number = TipoDao(tipo);
    // "Tipo <n>" of a type the writer cannot create (BigInt, attachments and multi-valued fields
    // of recent Access versions, a number no version knows) keeps its number, for the writer to
    // refuse the field by name rather than make it text; a word that names no type is refused
    // here.
    static const QRegularExpression numbered(QStringLiteral("^Tipo (\\d{1,3})$"));
    if (const auto m = numbered.match(tipo); number.isEmpty() && m.hasMatch())
        number = m.captured(1);
    if (number.isEmpty())
        throw core::Error(QStringLiteral("campo \"%1\": tipo \"%2\" sconosciuto").arg(nome, tipo));
    access::Field f;
    f.name = nome;
    f.type = number.toInt();
    f.size = size;
    // Without a size the largest; a size the file cannot hold stays, for the writer to refuse
    // with the field's name.
    if (f.type == access::dbText || f.type == access::dbBinary)
        f.size = size >= 1 ? size : 255;
    return f;
}

int tipoQuery(const QString& sql) {
    return access::sqlQueryType(sql);
}

namespace {

const access::Table* tableNamed(const access::Catalogue& c, const QString& name) {
    for (const access::Table& t : c.tables)
        if (!t.isSystem() && t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const access::Field* fieldNamed(const access::Table& t, const QString& name) {
    for (const access::Field& f : t.fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// An index whose fields are all in `t` and can be keys, with the names `t` gives them.
std::optional<access::Index> indexFor(const access::Table& t, const access::Index& source) {
    access::Index i = source;
    i.fields.clear();
    for (const QString& name : source.fields) {
        const access::Field* f = fieldNamed(t, name);
        if (!f || f->type == access::dbMemo || f->type == access::dbLongBinary)
            return std::nullopt;
        i.fields << f->name;
    }
    if (i.fields.isEmpty())
        return std::nullopt;
    return i;
}

// What the source database adds to a rebuilt table: its primary key in key order, its other
// indexes, its AutoNumber fields, its own properties (description, validation rule) and those of
// its fields (labels, help lines, checks, formats, lookups), as far as the rebuilt table holds
// their fields with the source's types.
void addFromSource(access::Table& t, const access::Table& source) {
    // A link stays a link: the writer refuses it with its name rather than write an empty table.
    t.attributes |= source.attributes & (access::dbAttachedTable | access::dbAttachedODBC);
    for (access::Field& f : t.fields) {
        const access::Field* s = fieldNamed(source, f.name);
        if (!s)
            continue;
        // A field the writer cannot hold stays marked, whatever type the catalogue gives it:
        // the rebuild refuses it by name.
        f.calculated = s->calculated;
        f.expression = s->expression;
        f.extendedDate = s->extendedDate;
        if (s->type != f.type)
            continue;
        f.autoNumber = s->autoNumber;
        f.required = s->required;
        f.allowZeroLength = s->allowZeroLength;
        f.defaultValue = s->defaultValue;
        f.caption = s->caption;
        f.description = s->description;
        f.validationRule = s->validationRule;
        f.validationText = s->validationText;
        f.format = s->format;
        f.inputMask = s->inputMask;
        f.decimalPlaces = s->decimalPlaces;
        f.lookup = s->lookup;
    }
    t.description = source.description;
    t.validationRule = source.validationRule;
    t.validationText = source.validationText;
    std::vector<access::Index> indexes;
    for (const access::Index& i : source.indexes)
        if (std::optional<access::Index> mine = indexFor(t, i)) {
            if (mine->primary)
                indexes.insert(indexes.begin(), *mine);
            else
                indexes.push_back(*mine);
        }
    const bool sourcePrimary = !indexes.empty() && indexes.front().primary;
    if (!sourcePrimary && !t.indexes.empty()) {
        // The catalogue's own key; a source index of the same name gives way.
        const access::Index key = t.indexes.front();
        std::erase_if(indexes, [&](const access::Index& i) {
            return i.name.compare(key.name, Qt::CaseInsensitive) == 0;
        });
        indexes.insert(indexes.begin(), key);
    }
    t.indexes = std::move(indexes);
}

} // namespace

access::Catalogue catalogoDaRicreare(repo::Repository& repo, int idProgetto,
                                     const access::Catalogue* sorgente) {
    access::Catalogue c;
    for (const repo::Tabella& t : repo.tabelleDaRicreare(idProgetto, false)) {
        access::Table table;
        table.name = t.NomeTabella;
        QStringList key;
        for (const repo::Campo& f : repo.campi(t.ID)) {
            try {
                table.fields.push_back(campoDaRicreare(f.Campo, f.Tipo, f.Size));
            } catch (const core::Error& e) {
                throw core::Error(
                    QStringLiteral("Tabella \"%1\": %2").arg(t.NomeTabella, e.message()));
            }
            if (f.Index)
                key << f.Campo;
        }
        // The catalogue flags the key fields; they are its primary key in field order.
        if (!key.isEmpty()) {
            if (std::optional<access::Index> pk =
                    indexFor(table, access::Index{QStringLiteral("PrimaryKey"), true, true, key}))
                table.indexes.push_back(*pk);
        }
        if (sorgente)
            if (const access::Table* source = tableNamed(*sorgente, table.name))
                addFromSource(table, *source);
        c.tables.push_back(std::move(table));
    }
    for (const repo::Tabella& q : repo.tabelleDaRicreare(idProgetto, true)) {
        // The catalogue keeps a query's text on one line; when the source database holds the
        // same text, it is taken from there with its line breaks.
        access::Query query{q.NomeTabella, tipoQuery(q.MyQuery), q.MyQuery, {}};
        if (sorgente)
            for (const access::Query& s : sorgente->queries)
                if (s.name.compare(q.NomeTabella, Qt::CaseInsensitive) == 0 &&
                    s.sql.simplified() == q.MyQuery.simplified()) {
                    query.sql = s.sql;
                    query.type = s.type;
                }
        c.queries.push_back(std::move(query));
    }
    if (sorgente) {
        // Relationships between rebuilt tables, when every field of theirs is rebuilt too.
        for (const access::Relationship& r : sorgente->relationships) {
            const access::Table* from = tableNamed(c, r.table);
            const access::Table* to = tableNamed(c, r.referencedTable);
            if (!from || !to || r.fields.isEmpty() || r.fields.size() != r.referencedFields.size())
                continue;
            bool complete = true;
            for (qsizetype i = 0; i < r.fields.size(); ++i)
                complete = complete && fieldNamed(*from, r.fields[i]) &&
                           fieldNamed(*to, r.referencedFields[i]);
            if (complete)
                c.relationships.push_back(r);
        }
    }
    return c;
}

bool CreaDataAssess(const QString& percorso, int idProgetto, repo::Repository& repo, core::Ui& ui) {
    core::Procedure proc(ui, kLabel);
    // The project's source database, when it can be read, gives indexes, AutoNumber fields and
    // relationships that the catalogue does not keep; without it the catalogue's keys are used.
    std::optional<access::Catalogue> source;
    if (const std::optional<repo::Progetto> p = repo.progetto(idProgetto);
        p && !p->DirDBLocale.isEmpty() && QFileInfo(p->DirDBLocale).isFile()) {
        try {
            source = access::readCatalogue(p->DirDBLocale);
        } catch (const core::Error&) {
            source.reset();
        }
    }
    access::Catalogue catalogue;
    if (!proc.step(
            [&] { catalogue = catalogoDaRicreare(repo, idProgetto, source ? &*source : nullptr); }))
        return false;
    if (catalogue.tables.empty()) {
        ui.message(QStringLiteral("Record 0 - Tabelle Vuote Procedura CreaDataAssess chiude"),
                   core::Icon::Critical, QStringLiteral("KO!"));
        return false;
    }
    // The file is written beside its place and renamed over an earlier one only when complete.
    if (!proc.step([&] { access::writeDatabase(percorso, catalogue); }))
        return false;
    ui.message(QStringLiteral("Database creato correttamente!\nLo trovi in \n") +
                   QDir::toNativeSeparators(percorso),
               core::Icon::Information, QString());
    return true;
}

bool creaNewMdbVuoto(core::Application& app, repo::Repository& repo, core::Ui& ui, int idProgetto,
                     const QString& database) {
    core::Procedure proc(ui, kLabel);
    const QString name = database.trimmed();
    // Only a file name: folders or ".." would place the new database outside Database\LOG.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
        name.contains(u'\\') || name.contains(u':')) {
        proc.report(
            QStringLiteral(
                "nome del database non valido: \"%1\" (serve un nome di file, senza cartelle)")
                .arg(database));
        return false;
    }
    const QString folder = app.folder.path(u"Database/Log");
    if (!proc.step([&] {
            if (!QDir().mkpath(folder))
                throw core::IoError(QStringLiteral("Impossibile creare la cartella %1")
                                        .arg(QDir::toNativeSeparators(folder)));
        }))
        return false;
    // The rebuilt file is an Access 2000 database whatever the source was: an .accdb name
    // becomes .mdb.
    QString file = name;
    if (file.endsWith(QStringLiteral(".accdb"), Qt::CaseInsensitive))
        file = file.chopped(6) + QStringLiteral(".mdb");
    return CreaDataAssess(app.folder.path(QStringLiteral("Database/LOG/") + file), idProgetto, repo,
                          ui);
}

} // namespace zolvent::schema
