// zolvent inspect FILE [--json]: the structure of an Access database as the program reads
// it (tables with system ones, fields, keys, saved queries with their SQL and columns).

#include "command.h"

#include "access/catalogue_wire.h"
#include "access/reader.h"
#include "access/type_words.h"
#include "schema/structure_log.h"

#include <QIODevice>

namespace zolvent::cli {

namespace {

// Looks up the English word for a DAO field type number. A number with no entry falls back to
// numberedTypeWord, so an unknown code still prints instead of an empty cell.
QString typeName(int dao) {
    const access::TypeWords* t = access::typeWords(dao);
    return t ? QString::fromUtf16(t->english) : access::numberedTypeWord(dao);
}

// Maps a saved query's type code to its Italian label. Any code outside these cases prints as
// "tipo" followed by the number, so new kinds still show.
QString queryKind(int type) {
    switch (type) {
    case access::dbQSelect:
        return QStringLiteral("selezione");
    case access::dbQCrosstab:
        return QStringLiteral("campi incrociati");
    case access::dbQDelete:
        return QStringLiteral("eliminazione");
    case access::dbQUpdate:
        return QStringLiteral("aggiornamento");
    case access::dbQAppend:
        return QStringLiteral("accodamento");
    case access::dbQMakeTable:
        return QStringLiteral("creazione tabella");
    case access::dbQDDL:
        return QStringLiteral("definizione dati");
    case access::dbQSQLPassThrough:
        return QStringLiteral("pass-through");
    case access::dbQSetOperation:
        return QStringLiteral("unione");
    default:
        return QStringLiteral("tipo %1").arg(type);
    }
}

// Wraps the text in double quotes with no escaping: a quote already inside the text is printed as
// it is.
QString quoted(const QString& s) {
    return u'"' + s + u'"';
}

// Names the Access lookup control in Italian. Any other code prints as "controllo" followed by the
// number.
QString displayControlName(int control) {
    switch (control) {
    case access::kDisplayTextBox:
        return QStringLiteral("casella di testo");
    case access::kDisplayListBox:
        return QStringLiteral("casella di riepilogo");
    case access::kDisplayComboBox:
        return QStringLiteral("casella combinata");
    case access::kDisplayCheckBox:
        return QStringLiteral("casella di controllo");
    default:
        return QStringLiteral("controllo %1").arg(control);
    }
}

// The properties Access keeps for a table, one line each, under its name.
void printTableProperties(QTextStream& out, const access::Table& t) {
    // Each property line appears only when that property is set, so a plain table prints nothing
    // under its name.
    if (!t.description.isEmpty())
        out << "  descrizione: " << quoted(t.description) << "\n";
    // For a table, the rule must be set for the line to print, and the message follows only when
    // it too is set. A message without a rule prints nothing here, unlike in the field output
    // below.
    if (!t.validationRule.isEmpty())
        out << "  valido se: " << t.validationRule
            << (t.validationText.isEmpty()
                    ? QString()
                    : QStringLiteral(", altrimenti ") + quoted(t.validationText))
            << "\n";
}

// The properties Access keeps for a field, under the field's line: what is set of them.
void printFieldProperties(QTextStream& out, const access::Field& f) {
    // Six spaces put these lines under the field line, which is indented by two.
    const QString indent = QStringLiteral("      ");
    // Boolean and short properties are gathered into one comma-joined line. For example, a
    // required field with format "Short Date" prints: obbligatorio, formato "Short Date".
    QStringList marks;
    if (f.calculated)
        marks << QStringLiteral("calcolato") +
                     (f.expression.isEmpty() ? QString() : QStringLiteral(" = ") + f.expression);
    if (f.extendedDate)
        marks << QStringLiteral("Data/ora estesa");
    if (f.required)
        marks << QStringLiteral("obbligatorio");
    if (f.allowZeroLength)
        marks << QStringLiteral("consente lunghezza zero");
    if (!f.defaultValue.isEmpty())
        marks << QStringLiteral("predefinito ") + f.defaultValue;
    if (!f.format.isEmpty())
        marks << QStringLiteral("formato ") + quoted(f.format);
    if (!f.inputMask.isEmpty())
        marks << QStringLiteral("maschera ") + quoted(f.inputMask);
    // The decimal places are shown only when they differ from kDecimalPlacesAuto, the value
    // meaning no fixed count.
    if (f.decimalPlaces != access::kDecimalPlacesAuto)
        marks << QStringLiteral("%1 decimali").arg(f.decimalPlaces);
    // When no property is set, no line is written at all, not even an empty one.
    if (!marks.isEmpty())
        out << indent << marks.join(QStringLiteral(", ")) << "\n";
    if (!f.caption.isEmpty())
        out << indent << "etichetta: " << quoted(f.caption) << "\n";
    if (!f.description.isEmpty())
        out << indent << "descrizione: " << quoted(f.description) << "\n";
    // For a field, either the rule or the message triggers the line, so "valido se: " can be
    // followed by an empty rule and then the message.
    if (!f.validationRule.isEmpty() || !f.validationText.isEmpty())
        out << indent << "valido se: " << f.validationRule
            << (f.validationText.isEmpty()
                    ? QString()
                    : QStringLiteral(", altrimenti ") + quoted(f.validationText))
            << "\n";
    const access::Lookup& l = f.lookup;
    // A lookup line is written only for a control other than 0 or a plain text box. The line
    // starts with the control's name, and each further part is added only when set.
    if (l.displayControl != 0 && l.displayControl != access::kDisplayTextBox) {
        QStringList parts{displayControlName(l.displayControl)};
        if (!l.rowSourceType.isEmpty() || !l.rowSource.isEmpty())
            parts << l.rowSourceType + QStringLiteral(" ") + quoted(l.rowSource);
        // The bound column and the column count print together once either is nonzero. A bound
        // column of 1 with a count of 2 gives "colonna associata 1 di 2".
        if (l.boundColumn != 0 || l.columnCount != 0)
            parts << QStringLiteral("colonna associata %1 di %2")
                         .arg(l.boundColumn)
                         .arg(l.columnCount);
        if (!l.columnWidths.isEmpty())
            parts << QStringLiteral("larghezze ") + l.columnWidths;
        if (l.limitToList)
            parts << QStringLiteral("solo valori in elenco");
        out << indent << "ricerca: " << parts.join(QStringLiteral(", ")) << "\n";
    }
}

// Prints the table count, then one block per table: a header, its properties, its fields and its
// indexes. The query count and the query blocks follow. Sections for skipped and unread parts come
// last, and only when they have entries.
void printText(QTextStream& out, const access::Catalogue& c) {
    out << "Tabelle: " << c.tables.size() << "\n";
    for (const auto& t : c.tables) {
        QStringList marks;
        if (t.isSystem())
            marks << QStringLiteral("sistema");
        if (t.isLinked())
            marks << QStringLiteral("collegata");
        // The attributes are printed as hex, zero-padded to 8 digits: an attribute value of 1
        // prints as 0x00000001. The system and linked marks follow after a comma when present.
        out << "\n"
            << t.name << "  (attributi 0x"
            << QString::number(t.attributes, 16).rightJustified(8, u'0')
            << (marks.isEmpty() ? QString()
                                : QStringLiteral(", ") + marks.join(QStringLiteral(", ")))
            << ")\n";
        printTableProperties(out, t);
        for (const auto& f : t.fields) {
            // The name is padded to 30 characters and the type word to 10. leftJustified pads but
            // never cuts, so a longer name pushes the rest of the line to the right.
            out << "  " << f.name.leftJustified(30) << " " << typeName(f.type).leftJustified(10)
                << " " << f.size << "\n";
            printFieldProperties(out, f);
        }
        // An index marked primary prints "(primario)" even when it is also unique. A unique index
        // prints "(univoco)", and any other index prints no mark.
        for (const auto& i : t.indexes)
            out << "  indice " << i.name
                << (i.primary  ? " (primario)"
                    : i.unique ? " (univoco)"
                               : "")
                << ": " << i.fields.join(QStringLiteral(", ")) << "\n";
    }
    out << "\nQuery: " << c.queries.size() << "\n";
    for (const auto& q : c.queries) {
        out << "\n" << q.name << "  (" << queryKind(q.type) << ", " << q.type << ")\n";
        // The SQL is split on CRLF with empty lines dropped. Each remaining line is printed behind
        // "  | ", so the query text stands apart from the column lines.
        for (const QString& line : q.sql.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << "  | " << line << "\n";
        for (const auto& col : q.columns)
            out << "  colonna " << col.name.leftJustified(30) << " "
                << typeName(col.type).leftJustified(10) << " " << col.size
                << (col.sourceTable.isEmpty() ? QString()
                                              : QStringLiteral("  da ") + col.sourceTable)
                << "\n";
    }
    // Damaged system parts that were skipped get their own section, only when there are any.
    if (!c.skipped.isEmpty()) {
        out << "\nParti di sistema danneggiate, ignorate: " << c.skipped.size() << "\n";
        for (const QString& s : c.skipped)
            out << "  " << s << "\n";
    }
    // Parts left unread get a separate count and list, also only when the list is not empty.
    if (!c.unread.isEmpty()) {
        out << "\nParti non lette: " << c.unread.size() << "\n";
        for (const QString& s : c.unread)
            out << "  " << s << "\n";
    }
}

// Reads --json, then exactly one positional argument, the Access file. The read limits come from
// the settings, and both output forms use the same limits.
int runInspect(CommandContext& ctx) {
    Args args(ctx.args);
    const bool json = args.flag(QStringLiteral("json"));
    const QString file = args.onlyPositional(QStringLiteral("inspect vuole un file Access"));
    const access::ReadLimits limits = schema::limitiLettura(ctx.app.settings);
    // The JSON form reads the catalogue in the helper's binary form and never builds the
    // structures that the text form uses.
    if (json) {
        // Straight from the helper's binary form to the text, a piece at a time: the text of a
        // large database runs to megabytes.
        const QByteArray wire = access::readCatalogueWire(file, limits);
        // Flushes the stream before writing to its device directly. Text still buffered in ctx.out
        // would otherwise come out after the JSON instead of before it.
        ctx.out.flush();
        QIODevice* device = ctx.out.device();
        // Each chunk goes as raw bytes to the stream's device. A stream with no device, for
        // example one writing into a string, gets each chunk decoded as UTF-8 instead.
        access::wireToJsonText(wire, file, [&](const char* data, std::size_t size) {
            if (device)
                device->write(data, qint64(size));
            else
                ctx.out << QString::fromUtf8(data, qsizetype(size));
        });
    } else {
        // The text form reads the whole catalogue into memory and prints it in one pass.
        printText(ctx.out, access::readCatalogue(file, limits));
    }
    return 0;
}

const CommandRegistrar
    reg({QStringLiteral("inspect"), QStringLiteral("inspect FILE [--json]"),
         QStringLiteral("mostra tabelle, campi, chiavi e query di un database Access"), false,
         runInspect,
         QStringLiteral("  FILE     il database Access (.mdb, .accdb)\n"
                        "  --json   in formato JSON")});

} // namespace
} // namespace zolvent::cli
