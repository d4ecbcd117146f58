// zolvent project list|show|add|set|delete

#include "command.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zolvent::cli {

namespace {

// The JSON keys are the column names of Progetti, as the help text for --json says. UseMetadata
// comes from the field useMetadata.
QJsonObject toJson(const repo::Progetto& p) {
    return QJsonObject{{QStringLiteral("ID"), p.ID},
                       {QStringLiteral("Nomeprogetto"), p.Nomeprogetto},
                       {QStringLiteral("Database"), p.Database},
                       {QStringLiteral("DirDBLocale"), p.DirDBLocale},
                       {QStringLiteral("ServerMaphPath"), p.ServerMaphPath},
                       {QStringLiteral("DirDestinazioneAsp"), p.DirDestinazioneAsp},
                       {QStringLiteral("Autore"), p.Autore},
                       {QStringLiteral("GridNRow"), p.GridNRow},
                       {QStringLiteral("GridLarg"), p.GridLarg},
                       {QStringLiteral("UseMetadata"), p.useMetadata}};
}

// Makes two passes. The first finds each column's widest cell, headers included. The second pads
// every cell to that width plus 2. With IDs "7" and "12", the ID column is 4 characters wide.
void printTable(QTextStream& out, const std::vector<repo::Progetto>& rows) {
    const QStringList heads = {QStringLiteral("ID"),       QStringLiteral("Nomeprogetto"),
                               QStringLiteral("Database"), QStringLiteral("DirDestinazioneAsp"),
                               QStringLiteral("Autore"),   QStringLiteral("GridNRow")};
    std::vector<QStringList> cells;
    cells.push_back(heads);
    for (const auto& p : rows)
        cells.push_back({QString::number(p.ID), p.Nomeprogetto, p.Database, p.DirDestinazioneAsp,
                         p.Autore, QString::number(p.GridNRow)});
    // The widths are sized from the headers; every row built above has the same six cells.
    std::vector<qsizetype> width(heads.size(), 0);
    for (const auto& r : cells)
        for (qsizetype i = 0; i < r.size(); ++i)
            width[i] = std::max(width[i], r[i].size());
    for (const auto& r : cells) {
        QString line;
        for (qsizetype i = 0; i < r.size(); ++i)
            line += r[i].leftJustified(width[i] + 2);
        // trimmed drops the padding after the last column, so no line ends in spaces.
        out << line.trimmed() << "\n";
    }
}

// Labels come from the same keys as toJson. Strings print as they are and the rest as integers.
// UseMetadata is left out of the loop and printed by hand as si/no, because it is a boolean.
void printDetails(QTextStream& out, const repo::Progetto& p) {
    const QJsonObject o = toJson(p);
    for (const char* key : {"ID", "Nomeprogetto", "Database", "DirDBLocale", "ServerMaphPath",
                            "DirDestinazioneAsp", "Autore", "GridNRow", "GridLarg"}) {
        const QJsonValue v = o.value(QString::fromLatin1(key));
        out << QString::fromLatin1(key).leftJustified(20)
            << (v.isString() ? v.toString() : QString::number(v.toInt())) << "\n";
    }
    out << QStringLiteral("Metadati").leftJustified(20)
        << (p.useMetadata ? QStringLiteral("si") : QStringLiteral("no")) << "\n";
}

// Rows per page of the generated grids.
constexpr int kMinRows = 1;
// Bounds checked by --rows: 0 and 501 are both rejected.
constexpr int kMaxRows = 500;

// A source database that is not there yet is accepted, with a warning on stderr (stdout
// keeps only what the command prints, the new ID for add).
void warnMissingSource(CommandContext& ctx, const repo::Progetto& p) {
    // No warning with --quiet, with an empty source, or when the source is an existing file.
    if (ctx.ui.quiet || p.DirDBLocale.isEmpty() || QFileInfo(p.DirDBLocale).isFile())
        return;
    // Written straight to stderr, so stdout keeps only the command's own output, such as the ID
    // printed by add.
    QTextStream(stderr) << "[Attenzione] il database sorgente " << p.DirDBLocale
                        << " non esiste (ancora)\n";
}

// A path typed relative to the working directory, stored absolute: later commands run from
// other directories. Empty texts and Windows paths (C:\..., \\server\...) stay as typed.
QString absolutePath(const QString& typed) {
    // "C:\db.mdb" and "\\srv\share\db.mdb" stay as typed. "dati/../a.mdb" typed in /home/u becomes
    // /home/u/a.mdb.
    if (typed.isEmpty() || typed.startsWith(u'\\') ||
        (typed.size() >= 2 && typed[0].isLetter() && typed[1] == u':'))
        return typed;
    return QDir::cleanPath(QDir::current().absoluteFilePath(typed));
}

// Applies --name, --database, --source, --server-dir, --dest, --author, --rows, --metadati.
void applyOptions(Args& args, repo::Progetto& p) {
    // Only the options given change fields; the others keep their values. This is what lets set
    // change some fields and leave the rest alone.
    if (auto v = args.option(QStringLiteral("name")))
        p.Nomeprogetto = *v;
    if (auto v = args.option(QStringLiteral("database")))
        p.Database = *v;
    // Only --source and --dest go through absolutePath; the other texts are stored as typed.
    if (auto v = args.option(QStringLiteral("source")))
        p.DirDBLocale = absolutePath(*v);
    if (auto v = args.option(QStringLiteral("server-dir")))
        p.ServerMaphPath = *v;
    if (auto v = args.option(QStringLiteral("dest")))
        p.DirDestinazioneAsp = absolutePath(*v);
    if (auto v = args.option(QStringLiteral("author")))
        p.Autore = *v;
    // --rows must be a whole number from kMinRows to kMaxRows. "abc", "0" and "600" all throw a
    // usage error.
    if (auto v = args.option(QStringLiteral("rows"))) {
        bool ok = false;
        const int n = v->toInt(&ok);
        if (!ok || n < kMinRows || n > kMaxRows)
            throw UsageError(QStringLiteral("--rows vuole un numero intero da %1 a %2")
                                 .arg(kMinRows)
                                 .arg(kMaxRows));
        p.GridNRow = n;
    }
    if (auto v = args.option(QStringLiteral("metadati"))) {
        // The answer is trimmed and lowercased, so " SI " and "Sì" are both accepted as yes.
        // Anything other than si, sì or no throws a usage error.
        const QString answer = v->trimmed().toLower();
        if (answer == u"si" || answer == u"sì")
            p.useMetadata = true;
        else if (answer == u"no")
            p.useMetadata = false;
        else
            throw UsageError(QStringLiteral("--metadati vuole si o no, non \"%1\"").arg(*v));
    }
}

// --json is read before the subcommand is taken. The first raw argument is the subcommand, and
// each branch reads what remains.
int runProject(CommandContext& ctx) {
    Args args(ctx.args);
    const bool json = args.flag(QStringLiteral("json"));
    if (args.raw().isEmpty())
        throw UsageError(QStringLiteral("manca il sottocomando"));
    // takeFirst removes the subcommand from args.raw(), so the branches below do not see it again.
    const QString sub = args.raw().takeFirst();
    if (sub == u"list") {
        args.positional();
        const auto rows = ctx.repo.progetti();
        if (json) {
            QJsonArray a;
            for (const auto& p : rows)
                a.append(toJson(p));
            ctx.out << QJsonDocument(a).toJson(QJsonDocument::Indented);
        } else {
            printTable(ctx.out, rows);
        }
        return 0;
    }
    if (sub == u"show") {
        const QString project =
            args.onlyPositional(QStringLiteral("project show vuole un progetto"));
        const repo::Progetto p = findProject(ctx.repo, project);
        if (json)
            ctx.out << QJsonDocument(toJson(p)).toJson(QJsonDocument::Indented);
        else
            printDetails(ctx.out, p);
        return 0;
    }
    if (sub == u"add") {
        repo::Progetto p;
        // The defaults of 20 rows and width 100 are set before the options, so --rows can still
        // override GridNRow.
        p.GridNRow = 20;
        p.GridLarg = 100;
        applyOptions(args, p);
        if (!args.positional().isEmpty())
            throw UsageError(QStringLiteral("argomenti in più"));
        // A project without its database has nothing to import or generate.
        if (p.DirDBLocale.trimmed().isEmpty())
            throw UsageError(
                QStringLiteral("project add vuole --source PATH, il database Access sorgente"));
        // When no --database is given, it defaults to the source's file name, cut after the last
        // '/' and then after the last '\'. "C:\dati\shop.mdb" gives "shop.mdb", and "/srv/a/b.mdb"
        // gives "b.mdb".
        if (p.Database.isEmpty() && !p.DirDBLocale.isEmpty())
            p.Database = p.DirDBLocale.section(u'/', -1).section(u'\\', -1);
        warnMissingSource(ctx, p);
        // Only the new ID goes to stdout, so a script can capture it.
        ctx.out << ctx.repo.addProgetto(p) << "\n";
        return kSuccess;
    }
    if (sub == u"set") {
        // The project must come right after "set", before any option. The first remaining argument
        // is taken as the project, and the rest are written back for applyOptions.
        QStringList rest = args.raw();
        if (rest.isEmpty() || rest.front().startsWith(QStringLiteral("--")))
            throw UsageError(QStringLiteral("project set vuole un progetto"));
        const QString which = rest.takeFirst();
        args.raw() = rest;
        repo::Progetto p = findProject(ctx.repo, which);
        // The old source is kept so that the missing-file warning is given only when --source
        // actually changes it.
        const QString source = p.DirDBLocale;
        applyOptions(args, p);
        if (!args.positional().isEmpty())
            throw UsageError(QStringLiteral("argomenti in più"));
        if (p.DirDBLocale != source)
            warnMissingSource(ctx, p);
        ctx.repo.updateProgetto(p);
        return kSuccess;
    }
    if (sub == u"delete") {
        const QString project =
            args.onlyPositional(QStringLiteral("project delete vuole un progetto"));
        const repo::Progetto p = findProject(ctx.repo, project);
        // The project window's question, with its default button (No).
        if (!ctx.ui.ask(QStringLiteral("Vuoi cancellare il presente Progetto \r\n") +
                            p.Nomeprogetto,
                        core::Icon::Information,
                        QStringLiteral("Conferm cancellazione record in corso ..."), false))
            return kFailed;
        // The project is deleted only after a yes to the question above, which defaults to No.
        ctx.repo.deleteProgetto(p.ID);
        note(ctx, QStringLiteral("Progetto %1 cancellato").arg(p.ID));
        return kSuccess;
    }
    // Any other subcommand, including one in the wrong case, is a usage error.
    throw UsageError(QStringLiteral("sottocomando sconosciuto %1").arg(sub));
}

// The usage line lists every subcommand and option; the help text gives --rows its 1 to 500 range
// and --metadati its default of si.
const CommandRegistrar reg(
    {QStringLiteral("project"),
     QStringLiteral("project list|show ID|add|set ID|delete ID [--json] [--name N] [--database "
                    "F] [--source PATH] "
                    "[--server-dir DIR] [--dest DIR] [--author A] [--rows N] [--metadati si|no]"),
     QStringLiteral("elenca, mostra, aggiunge, modifica o cancella i progetti (ID o nome)"), true,
     runProject,
     QStringLiteral(
         "  list                 elenca i progetti\n"
         "  show PROGETTO        mostra un progetto\n"
         "  add --source PATH    aggiunge un progetto e ne stampa l'ID\n"
         "  set PROGETTO         modifica un progetto\n"
         "  delete PROGETTO      cancella un progetto (chiede conferma, predefinito: No)\n"
         "  --json               oggetti con i nomi delle colonne di Progetti\n"
         "  --name N             Nomeprogetto\n"
         "  --database F         Database (predefinito: il nome del file di --source)\n"
         "  --source PATH        DirDBLocale, il database Access sorgente\n"
         "  --server-dir DIR     ServerMaphPath\n"
         "  --dest DIR           DirDestinazioneAsp, la cartella del sito\n"
         "  --author A           Autore\n"
         "  --rows N             GridNRow, righe per pagina da 1 a 500\n"
         "  --metadati si|no     pagine dalle proprietà del database (etichette, aiuti,\n"
         "                       controlli, elenchi, relazioni); predefinito: si")});

} // namespace
} // namespace zolvent::cli
