/*
 * Reads a database file's catalogue once and turns it into text: three per-table field logs, a
 * list of primary key fields, and the key flags stored in the repository for the project.
 * mnuSeleziona_Click drives the command. Each file is saved as a Procedure step, whose failure
 * count decides what follows and what the result reports. Keys are flagged only once
 * PrimaryKey.txt was saved. The three Elenco functions share the header line, and logAnalisi
 * appends the shared footer.
 */
#include "analysis.h"

#include "type_words.h"

#include "core/procedure.h"
#include "core/text_file.h"

#include <QFileInfo>

namespace zolvent::single {

namespace {

QString padded(const QString& s, int width) {
    // leftJustified pads with spaces and, with its default, never truncates, so a longer name is
    // kept whole and pushes later columns right: padded("ABC", 5) is "ABC  ".
    return s.size() >= width ? s : s.leftJustified(width, u' ');
}

QString trailer(const QString& path) {
    return QStringLiteral("'    Documentazione Database ") + path;
}

QString header(const QString& tabellaSorgente) {
    return QStringLiteral("'tabella *") + tabellaSorgente + u'*';
}

} // namespace

QStringList ElencoCampi(const QString& tabellaSorgente,
                        const std::vector<access::AdoField>& fields) {
    // Each table's block starts with "'tabella *NAME*", a comment line naming the table between
    // stars.
    QStringList out{header(tabellaSorgente)};
    for (const access::AdoField& f : fields)
        out << padded(tabellaSorgente, 20) + u'|' + padded(f.name, 30) + u'|' +
                   NomeTipoAdo(f.type) + u'|' + QString::number(f.definedSize);
    return out;
}

QStringList ElencoCampiSenzaLen(const QString& tabellaSorgente,
                                const std::vector<access::AdoField>& fields) {
    QStringList out{header(tabellaSorgente)};
    for (const access::AdoField& f : fields) {
        // The name is trimmed before comparing, so padding in it does not stop a match. Any type
        // name other than the three listed gives T.
        const QString type = NomeTipoAdo(f.type).trimmed();
        const QChar letter = (type == u"Long" || type == u"Double") ? u'N'
                             : type == u"Boolean"                   ? u'B'
                                                                    : u'T';
        out << f.name + u'|' + letter + u';';
    }
    return out;
}

QStringList ElencoCampiConLen(const QString& tabellaSorgente,
                              const std::vector<access::AdoField>& fields) {
    QStringList out{header(tabellaSorgente)};
    for (const access::AdoField& f : fields) {
        const QString type = NomeTipoAdo(f.type).trimmed();
        const QChar letter = type == u"Long"      ? u'L'
                             : type == u"Double"  ? u'D'
                             : type == u"Boolean" ? u'B'
                                                  : u'T';
        // A Boolean always gets length 1, whatever size the field defines. Other types use
        // definedSize: a text field of size 50 named Nome gives "Nome|T|50;".
        const qint64 length = letter == u'B' ? 1 : f.definedSize;
        out << f.name + u'|' + letter + u'|' + QString::number(length) + u';';
    }
    return out;
}

LogAnalisi logAnalisi(const access::Catalogue& catalogue, const QString& path) {
    LogAnalisi log;
    // campi starts with an empty line before the first table's header.
    log.campi << QString();
    // The SenzaLen and ConLen logs begin with fixed comment lines, and the table blocks follow
    // them.
    log.senzaLen = {
        QStringLiteral(" ' Colonne della griglia, nello STESSO ORDINE della SELECT:  "
                       "Intestazione|Tipo  separate da  ;"),
        QStringLiteral("' Tipo: T testo | I intero | N numero a 2 decimali | B Vero/Falso"),
        QStringLiteral("' (i campi con lo stesso nome in Fatture e FatturaDettaglio si leggono per "
                       "posizione)"),
        QStringLiteral("'Dim defCol, colonne, nCol, f, vCella"),
        QStringLiteral("'defCol = Data Consegna (Fatt.)|T;Data Fattura|T;Nominativo|T;Fattura|I"),
    };
    log.conLen = {QStringLiteral(
        " 'MnuSeleziona->Click      ' Campi modificabili, nello STESSO ORDINE della SELECT: "
        "'Tabella.Campo|Tipo|Lunghezza' ")};
    // Only rows of type "TABLE" are logged, except names starting with "~". Rows of any other type
    // are left out.
    for (const access::AdoTableRow& row : access::adoTables(catalogue)) {
        if (row.tableType.trimmed() != u"TABLE" || row.tableName.startsWith(u'~'))
            continue;
        // The fields come from the catalogue table with exactly this name; with several matches
        // the last wins, and with none the block has only its header.
        std::vector<access::AdoField> fields;
        for (const access::Table& t : catalogue.tables)
            if (t.name == row.tableName)
                fields = access::adoFields(t);
        const QString upper = row.tableName.toUpper();
        log.campi << ElencoCampi(upper, fields);
        log.senzaLen << ElencoCampiSenzaLen(upper, fields);
        log.conLen << ElencoCampiConLen(upper, fields);
    }
    // Each of the three logs ends with "**fine**" and the trailer naming the file's full path.
    for (QStringList* l : {&log.campi, &log.senzaLen, &log.conLen})
        *l << QStringLiteral("**fine**") << trailer(path);
    return log;
}

std::vector<std::pair<QString, QString>> chiaviPrimarie(const access::Catalogue& catalogue) {
    std::vector<std::pair<QString, QString>> keys;
    for (const access::Table& t : catalogue.tables) {
        // Here tables are filtered by the case-sensitive "MSys" prefix and by "~", not by a table
        // type as in logAnalisi.
        if (t.name.startsWith(QStringLiteral("MSys")) || t.name.startsWith(u'~'))
            continue;
        // Each key field gives one pair, so a two-field key adds two entries.
        for (const QString& field : t.primaryKey())
            keys.emplace_back(t.name, field);
    }
    return keys;
}

AnalisiResult mnuSeleziona_Click(core::Application& app, repo::Repository& repo, core::Ui& ui,
                                 const QString& path, int idProgetto) {
    AnalisiResult result;
    // A blank path, a folder or a missing file returns with started false and nothing written.
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return result;
    result.started = true;
    core::Procedure proc(ui, QStringLiteral("Procedura mnuSeleziona_Click - "));
    const QString file = QFileInfo(path).fileName();
    // save resolves the name under the program folder. It adds the target to written only when the
    // step succeeded; a failed save only raises proc's count.
    auto save = [&](const QString& relative, const QStringList& lines) {
        const QString target = app.folder.path(relative);
        if (proc.step([&] {
                core::TextFile f;
                f.lines(lines);
                f.save(target);
            }))
            result.written << target;
    };

    // The database's structure, read once; a file that is not a database ends the command.
    access::Catalogue catalogue;
    // The catalogue read is the one failure that ends the command, since none of the logs can be
    // built without it. Its failure count is returned as it stands.
    if (!proc.step([&] { catalogue = access::readCatalogue(path); })) {
        result.failures = proc.failures();
        return result;
    }

    // FileDefault.ini holds the chosen path as its only line.
    save(QStringLiteral("FileDefault.ini"), {path});
    // One line: the log folder joined with the database's file name.
    save(QStringLiteral("LOG/LogMdbi(%1).txt").arg(idProgetto),
         {app.folder.logDir() + u'/' + file});
    const LogAnalisi log = logAnalisi(catalogue, path);
    save(QStringLiteral("LOG/") + file + QStringLiteral(".txt"), log.campi);
    save(QStringLiteral("LOG/") + file + QStringLiteral("SenzaLen.txt"), log.senzaLen);
    save(QStringLiteral("LOG/") + file + QStringLiteral("ConLen.txt"), log.conLen);
    // No include is written here: the analysis names a database file, not a site folder.
    ui.open(app.folder.path(QStringLiteral("LOG/") + file + QStringLiteral("ConLen.txt")));

    // ElencaPrimaryKeys: the key list, then the key flags of the project's fields.
    QStringList keyLines;
    const auto keys = chiaviPrimarie(catalogue);
    for (const auto& [table, field] : keys)
        keyLines << table + u'|' + field;
    // before holds the failures so far, so only a failure of the PrimaryKey.txt save itself skips
    // the flagging; earlier failed saves do not.
    const int before = proc.failures();
    save(QStringLiteral("LOG/PrimaryKey.txt"), keyLines);
    if (proc.failures() == before) {
        // A separate Procedure counts the flagging failures, and its count is added to the result
        // after the loop.
        core::Procedure keysProc(ui, QStringLiteral("Errore: "),
                                 QStringLiteral("ElencaPrimaryKeys"));
        for (const auto& [table, field] : keys) {
            ui.processEvents();
            // The first failed flag stops the loop, so later keys stay unflagged. flagged sums
            // what marcaChiavePrimaria returns for each key.
            if (!keysProc.step([&] {
                    result.flagged += repo::marcaChiavePrimaria(repo, idProgetto, table, field);
                }))
                break;
        }
        result.failures += keysProc.failures();
    }
    // The total covers failed saves and failed flags. The success message appears only when it is
    // zero.
    result.failures += proc.failures();
    if (result.failures == 0)
        ui.message(QStringLiteral("Log Effettuato con successo\r\nSeleziona Elabora LOG"),
                   core::Icon::Information, QStringLiteral("OK"));
    return result;
}

} // namespace zolvent::single
