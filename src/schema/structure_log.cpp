#include "structure_log.h"

#include "archive_reading.h"
#include "catalogue_rows.h"

#include "core/error.h"

#include "access/reader.h"
#include "access/type_words.h"

#include <QDir>
#include <QFileInfo>

namespace zolvent::schema {

using core::Icon;

QString ParolaTipo(int daoType) {
    const access::TypeWords* t = access::typeWords(daoType);
    return t && t->catalogue ? QString::fromUtf16(t->catalogue) : access::numberedTypeWord(daoType);
}

bool tabellaUtente(const access::Table& t) {
    return !t.isSystem() && !t.name.startsWith(QStringLiteral("MSys")) && !t.name.startsWith(u'~');
}

bool querySalvata(const access::Query& q) {
    return !q.name.startsWith(u'~');
}

QString percorsoArchivio(const core::ProgramFolder& folder, int idProgetto) {
    return folder.path(QString(QStringLiteral("LOG/ArchivioTabelleCampi(") +
                               QString::number(idProgetto) + QStringLiteral(").txt")));
}

QString percorsoLogMdbi(const core::ProgramFolder& folder, int idProgetto) {
    return folder.path(QString(QStringLiteral("LOG/LogMdbi(") + QString::number(idProgetto) +
                               QStringLiteral(").txt")));
}

namespace {

// A query kind that gives no rows: opening it as a recordset fails.
bool queryDiAzione(int type) {
    switch (type) {
    case access::dbQDelete:
    case access::dbQUpdate:
    case access::dbQAppend:
    case access::dbQMakeTable:
    case access::dbQDDL:
    case access::dbQSQLPassThrough:
        return true;
    default:
        return false;
    }
}

// A query's text, one archive line per line of text, then the empty line that ends it for
// the reader. Blank lines inside the text are left out: the reader would take the first
// of them as the end of the query.
void scriviSql(core::TextFile& f, const QString& sql) {
    QString text = sql;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            f.line(line);
    }
    f.line();
}

// A table or field name in the property section as the structure part shows it (a character
// Windows-1252 lacks is "?" there too), so that the reader finds it.
QString nomeArchivio(const QString& name) {
    return codificaArchivio(core::fromWindows1252(core::toWindows1252(name)));
}

// The property lines of a table, of its fields and of the catalogue's relationships and
// unread parts; empty when there is nothing away from its default.
QStringList righeProprieta(const access::Catalogue& cat) {
    QStringList out;
    const auto text = [&out](const QString& head, const char* name, const QString& value) {
        if (!value.isEmpty())
            out << head + QString::fromLatin1(name) + u'|' + codificaArchivio(value);
    };
    const auto number = [&out](const QString& head, const char* name, qint64 value,
                               qint64 standard) {
        if (value != standard)
            out << head + QString::fromLatin1(name) + u'|' + QString::number(value);
    };
    const auto list = [](const QStringList& names) {
        QStringList coded;
        for (const QString& n : names)
            coded << nomeArchivio(senzaSpazi(n));
        return coded.join(u';');
    };
    for (const access::Table& t : cat.tables) {
        if (!tabellaUtente(t))
            continue;
        const QString tabella = QStringLiteral("TABELLA|") + nomeArchivio(t.name) + u'|';
        text(tabella, "Description", t.description);
        text(tabella, "ValidationRule", t.validationRule);
        text(tabella, "ValidationText", t.validationText);
        for (const access::Field& c : t.fields) {
            const QString campo = QStringLiteral("CAMPO|") + nomeArchivio(t.name) + u'|' +
                                  nomeArchivio(senzaSpazi(c.name)) + u'|';
            text(campo, "Caption", c.caption);
            text(campo, "Description", c.description);
            number(campo, "Required", c.required, 0);
            number(campo, "AllowZeroLength", c.allowZeroLength, 0);
            text(campo, "DefaultValue", c.defaultValue);
            text(campo, "ValidationRule", c.validationRule);
            text(campo, "ValidationText", c.validationText);
            text(campo, "Format", c.format);
            text(campo, "InputMask", c.inputMask);
            number(campo, "DecimalPlaces", c.decimalPlaces, access::kDecimalPlacesAuto);
            number(campo, "DisplayControl", c.lookup.displayControl, 0);
            text(campo, "RowSourceType", c.lookup.rowSourceType);
            text(campo, "RowSource", c.lookup.rowSource);
            number(campo, "BoundColumn", c.lookup.boundColumn, 0);
            number(campo, "ColumnCount", c.lookup.columnCount, 0);
            text(campo, "ColumnWidths", c.lookup.columnWidths);
            number(campo, "LimitToList", c.lookup.limitToList, 0);
        }
    }
    for (const access::Relationship& r : cat.relationships)
        out << QStringLiteral("RELAZIONE|") + codificaArchivio(r.name) + u'|' +
                   QString::number(r.attributes) + u'|' + nomeArchivio(senzaSpazi(r.table)) + u'|' +
                   list(r.fields) + u'|' + nomeArchivio(senzaSpazi(r.referencedTable)) + u'|' +
                   list(r.referencedFields);
    for (const QString& part : cat.unread)
        out << QStringLiteral("NON LETTO|") + codificaArchivio(part);
    return out;
}

} // namespace

core::TextFile archivioStruttura(const access::Catalogue& cat, bool conColonneQuery,
                                 const std::function<void()>& tick) {
    const auto step = [&] {
        if (tick)
            tick();
    };
    core::TextFile f;
    f.line(u"** Tabelle :");
    for (const access::Table& t : cat.tables) {
        step();
        if (tabellaUtente(t))
            f.line(QString(QStringLiteral("'tabella *") + t.name));
    }
    f.line();
    f.line(u"** CAMPI");
    for (const access::Table& t : cat.tables) {
        if (!tabellaUtente(t))
            continue;
        for (const access::Field& c : t.fields) {
            step();
            f.line(QString(t.name + u'|' + senzaSpazi(c.name) + u'|' + ParolaTipo(c.type) + u'|' +
                           QString::number(c.size)));
        }
    }
    f.line();
    f.line(u"** Campi PrimaryKey");
    for (const access::Table& t : cat.tables) {
        if (!tabellaUtente(t))
            continue;
        for (const access::Index& i : t.indexes) {
            step();
            if (!i.primary)
                continue;
            const QString chiave = i.fields.join(u'+');
            if (!chiave.isEmpty())
                f.line(QString(t.name + u'|' + chiave));
            break;
        }
    }
    f.line();
    for (const access::Query& q : cat.queries) {
        step();
        if (!querySalvata(q))
            continue;
        f.line(QString(QStringLiteral("** QUERY: ") + q.name));
        scriviSql(f, q.sql);
    }
    if (conColonneQuery) {
        for (const access::Query& q : cat.queries) {
            step();
            if (!querySalvata(q))
                continue;
            f.line();
            f.line(QString(QStringLiteral("QUERY|") + q.name));
            if (queryDiAzione(q.type)) {
                f.line(u"Errore apertura query: Operazione non valida.");
                continue;
            }
            for (const access::QueryColumn& c : q.columns)
                f.line(QString(q.name + u'|' + c.sourceTable + u'|' + c.name + u'|' +
                               ParolaTipo(c.type) + u'|' + QString::number(c.size)));
        }
    }
    f.line(u"**fine**");
    // The database's own properties, after the end where readers without them stop.
    if (const QStringList proprieta = righeProprieta(cat); !proprieta.isEmpty()) {
        f.line(kSezioneProprieta);
        f.lines(proprieta);
        f.line(u"**fine**");
    }
    return f;
}

access::Catalogue leggiCatalogo(const QString& path) {
    return access::readCatalogue(path);
}

access::ReadLimits limitiLettura(const core::Settings& settings) {
    return {settings.readerSeconds * 1000, qint64(settings.readerMegabytes) << 20};
}

StructureLog::StructureLog(core::Application& app, repo::Repository& repo, core::Ui& ui,
                           LettoreCatalogo lettore)
    : app_(app), repo_(repo), ui_(ui), lettore_(std::move(lettore)) {
    if (!lettore_) {
        const access::ReadLimits limiti = limitiLettura(app_.settings);
        lettore_ = [limiti](const QString& path) { return access::readCatalogue(path, limiti); };
    }
}

std::optional<QString> StructureLog::sceltaDatabase(const QString& percorsoIniziale) {
    const QString proposto = QFileInfo(percorsoIniziale).isFile() ? percorsoIniziale : QString();
    const std::optional<QString> scelto = ui_.chooseFile(
        QStringLiteral("Seleziona database Access (*.mdb)"),
        QStringLiteral("Database Access (*.mdb)|*.mdb|Tutti i file (*.*)|*.*"), proposto);
    if (!scelto)
        return std::nullopt;
    if (scelto->isEmpty()) {
        ui_.message(QStringLiteral("Nessun file selezionato."), Icon::Exclamation, QString());
        return std::nullopt;
    }
    return scelto;
}

void StructureLog::CreaLogStruttura(const QString& percorsoIniziale, bool apriNotepad) {
    if (const std::optional<QString> scelto = sceltaDatabase(percorsoIniziale))
        scriviArchivio(*scelto, apriNotepad);
}

void StructureLog::erroreLettura(const std::exception& e) {
    ui_.message(QStringLiteral("Errore: ") + core::describe(e), Icon::Critical, QString());
}

bool StructureLog::scriviArchivioDi(const access::Catalogue& cat, const QString& percorso,
                                    bool conColonneQuery) {
    core::BusyGuard busy(ui_);
    try {
        const int id = app_.state.myStruct.ID;
        const QString logDir = app_.folder.logDir();
        if (!QDir().mkpath(logDir))
            throw core::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(logDir));
        archivioStruttura(cat, conColonneQuery, [this] {
            ui_.processEvents();
        }).save(percorsoArchivio(app_.folder, id));
        core::TextFile()
            .line(QString(QStringLiteral("Database ") + percorso))
            .save(percorsoLogMdbi(app_.folder, id));
    } catch (const std::exception& e) {
        erroreLettura(e);
        return false;
    }
    return true;
}

void StructureLog::messaggioCompletato() {
    ui_.message(QStringLiteral("Analisi completata!\r\nFile creato in: ") +
                    percorsoArchivio(app_.folder, app_.state.myStruct.ID),
                Icon::Information, QString());
}

bool StructureLog::accettaCatalogo(const access::Catalogue& cat, const QString& percorso,
                                   bool chiediSeMinore) {
    const bool danneggiato = !cat.skipped.isEmpty();
    if (danneggiato)
        ui_.message(QStringLiteral("Il database %1 è danneggiato: parti di sistema ignorate:\r\n")
                            .arg(percorso) +
                        cat.skipped.join(QStringLiteral("\r\n")),
                    Icon::Exclamation, QStringLiteral("Database danneggiato"));
    // Parts of a sound file this reading does not take (a column type it does not know, an
    // index on a column the table no longer has): named, and the rest goes on.
    if (!cat.unread.isEmpty())
        ui_.message(QStringLiteral("Parti del database %1 non lette (il catalogo e il sito non le "
                                   "avranno):\r\n")
                            .arg(percorso) +
                        cat.unread.join(QStringLiteral("\r\n")),
                    Icon::Exclamation, QStringLiteral("Parti non lette"));
    const int id = app_.state.myStruct.ID;
    if (!(danneggiato || chiediSeMinore) || id == 0 || !repo_.isOpen())
        return true;
    // What the project's catalogue holds now, against what the file gave.
    const Dimensioni ora = dimensioni(repo_, id);
    const Dimensioni letto = dimensioni(cat);
    if (!letto.minoreDi(ora))
        return true;
    const QString testo =
        danneggiato
            ? QStringLiteral("Il database danneggiato %1 dà %2 tabelle, %3 campi e %4 query; il "
                             "progetto ne ha %5, %6 e %7. Sostituire il catalogo del progetto "
                             "con quello letto?")
            : QStringLiteral("Il database %1 dà %2 tabelle, %3 campi e %4 query; il progetto ne "
                             "ha %5, %6 e %7. Sostituire il catalogo del progetto con quello "
                             "letto?");
    return ui_.ask(testo.arg(percorso)
                       .arg(letto.tabelle)
                       .arg(letto.campi)
                       .arg(letto.query)
                       .arg(ora.tabelle)
                       .arg(ora.campi)
                       .arg(ora.query),
                   Icon::Exclamation,
                   danneggiato ? QStringLiteral("Database danneggiato")
                               : QStringLiteral("Catalogo più piccolo"),
                   false);
}

std::optional<access::Catalogue> StructureLog::leggi(const QString& percorso, bool chiediSeMinore) {
    access::Catalogue cat;
    {
        core::BusyGuard busy(ui_);
        try {
            cat = lettore_(percorso);
        } catch (const std::exception& e) {
            erroreLettura(e);
            return std::nullopt;
        }
    }
    if (!accettaCatalogo(cat, percorso, chiediSeMinore))
        return std::nullopt;
    return cat;
}

bool StructureLog::scriviArchivio(const QString& percorso, bool apriNotepad) {
    const QString completo = QFileInfo(percorso).absoluteFilePath();
    const std::optional<access::Catalogue> letto = leggi(completo, false);
    if (!letto || !scriviArchivioDi(*letto, completo, false))
        return false;
    messaggioCompletato();
    if (apriNotepad)
        ui_.open(percorsoArchivio(app_.folder, app_.state.myStruct.ID));
    return true;
}

bool StructureLog::ScriviTabelleCampiQuery(const QString& percorso, bool apriNotepad) {
    if (app_.state.myStruct.ID == 0) {
        ui_.message(QStringLiteral("Seleziona prima il progetto da Analizzare"), Icon::Information,
                    QStringLiteral("OK"));
        return false;
    }
    const QString completo = QFileInfo(percorso).absoluteFilePath();
    const std::optional<access::Catalogue> letto = leggi(completo, true);
    if (!letto || !scriviArchivioDi(*letto, completo, true))
        return false;
    {
        core::BusyGuard busy(ui_);
        try {
            scriviCatalogo(repo_, app_.state.myStruct.ID, *letto, kRegoleCatalogo,
                           [this](FaseCatalogo) { ui_.processEvents(); });
        } catch (const std::exception& e) {
            erroreLettura(e);
            return false;
        }
    }
    messaggioCompletato();
    if (apriNotepad)
        ui_.open(percorsoArchivio(app_.folder, app_.state.myStruct.ID));
    return true;
}

} // namespace zolvent::schema
