/*
 * Runs jetcheck and a compiled JetProperties helper as Java child processes on a database file,
 * and turns their JSON into sets of one-line text facts. jetcheck() gives the reading and
 * jetcheckProblems() lists its complaints. jetcheckFacts() fills one set per category named by
 * factCategories(), and addPropertyFacts() adds the property categories read by jetProperties() to
 * the same Facts. Because every fact is a plain string, two files compare category by category as
 * set equality. jetProperties() keeps its compiled classes in a static temporary directory shared
 * by every later call in the run.
 */
#include "jetcheck.h"

#include "../support/process_run.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace zolvent::access::testing {

namespace {

QString jar() {
    return QStringLiteral(ZOLVENT_JETCHECK_DIR "/jetcheck.jar");
}

// The jar paths are joined with ':', the class path separator java expects on Unix-like systems,
// and are passed as the argument of -cp.
QString classPath() {
    return QStringList{jar(), QStringLiteral("/usr/share/java/commons-lang3.jar"),
                       QStringLiteral("/usr/share/java/commons-logging.jar")}
        .join(u':');
}

} // namespace

// The checks run in order, so only the first missing piece becomes the reason, and an empty reason
// means everything checked is present.
bool haveJetcheck(QString* why) {
    QString reason;
    if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty())
        reason = QStringLiteral("java not installed");
    else if (!QFileInfo::exists(jar()))
        reason = QStringLiteral("jetcheck not found in " ZOLVENT_JETCHECK_DIR);
    else if (!QFileInfo::exists(QStringLiteral("/usr/share/java/commons-lang3.jar")))
        reason = QStringLiteral("libcommons-lang3-java not installed");
    if (why)
        *why = reason;
    return reason.isEmpty();
}

QJsonObject jetcheck(const QString& file) {
    const tests::ProcessRun r = tests::runProcess(
        QStringLiteral("java"), {QStringLiteral("-cp"), classPath(), QStringLiteral("JetCheck"), file},
        {.timeoutMs = 300000});
    // fromJson on empty or malformed output yields a null document whose object() is empty, so a
    // crash, a timeout or non-JSON output all take the error branch carrying the run's report.
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    if (o.isEmpty())
        return QJsonObject{{"open", false}, {"error", QString::fromStdString(r.report())}};
    return o;
}

QStringList jetcheckProblems(const QJsonObject& reading) {
    QStringList out;
    // A reading without an "open" key counts as not opened, and a missing "problems" key adds
    // nothing because it reads as an empty array.
    if (!reading.value("open").toBool())
        out << QStringLiteral("cannot open: ") + reading.value("error").toString();
    for (const QJsonValue& p : reading.value("problems").toArray())
        out << p.toString();
    return out;
}

// compareAndPrint prints its rows in this order, and jetcheckFacts creates a set for each name
// here so that at() on any of them finds a key.
QStringList factCategories() {
    return {"fields",         "required",      "allowZeroLength", "defaultValue",  "autoNumber",
            "indexes",        "relationships", "caption",         "description",   "validationRule",
            "validationText", "format",        "inputMask",       "decimalPlaces", "lookup"};
}

bool haveJavac() {
    return !QStandardPaths::findExecutable(QStringLiteral("javac")).isEmpty();
}

QJsonObject jetProperties(const QString& file) {
    // Compiled once for the whole run.
    static QTemporaryDir classes;
    // compiled turns true only after javac exits with 0, so until then every call tries again,
    // while the static directory lives until the program exits.
    static bool compiled = false;
    if (!compiled) {
        if (!haveJavac() || !classes.isValid())
            return {};
        const tests::ProcessRun r =
            tests::runProcess(QStringLiteral("javac"),
                              {QStringLiteral("-cp"), jar(), QStringLiteral("-d"), classes.path(),
                               QStringLiteral(ZOLVENT_JET_PROPERTIES_JAVA)},
                              {.timeoutMs = 300000});
        // The empty object returned here gives addPropertyFacts nothing to iterate, so the
        // property categories stay empty rather than failing.
        if (r.exitCode != 0)
            return {};
        compiled = true;
    }
    const tests::ProcessRun r =
        tests::runProcess(QStringLiteral("java"),
                          {QStringLiteral("-cp"), classes.path() + u':' + classPath(),
                           QStringLiteral("JetProperties"), file},
                          {.timeoutMs = 300000});
    // The result is an empty object when the run prints no JSON object, just as when compilation
    // was impossible.
    return QJsonDocument::fromJson(r.out).object();
}

void addPropertyFacts(Facts& f, const QJsonObject& properties) {
    // Strings pass unchanged, absent or null values become empty, and other JSON values go through
    // QVariant, so the number 2 becomes "2" and true becomes "true".
    const auto text = [](const QJsonObject& p, const char* name) {
        const QJsonValue v = p.value(QLatin1String(name));
        return v.isString()                    ? v.toString()
               : v.isUndefined() || v.isNull() ? QString()
                                               : v.toVariant().toString();
    };
    const auto add = [&](const char* category, const QString& owner, const QJsonObject& p,
                         const char* name) {
        const QString v = text(p, name);
        // An empty value adds no fact, so an absent property and an empty string one both leave
        // the category untouched.
        if (!v.isEmpty())
            f[category].insert(owner + QStringLiteral(" = ") + v);
    };
    for (auto t = properties.begin(); t != properties.end(); ++t) {
        const QString table = t.key();
        // This is the same filter jetcheckFacts uses, so property facts and reading facts cover
        // the same tables.
        if (table.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive) || table.startsWith(u'~'))
            continue;
        const QJsonObject own = t.value().toObject().value("table").toObject();
        add("description", table, own, "Description");
        add("validationRule", table, own, "ValidationRule");
        add("validationText", table, own, "ValidationText");
        const QJsonObject columns = t.value().toObject().value("columns").toObject();
        for (auto c = columns.begin(); c != columns.end(); ++c) {
            const QString col = table + u'.' + c.key();
            const QJsonObject p = c.value().toObject();
            add("caption", col, p, "Caption");
            add("description", col, p, "Description");
            add("validationRule", col, p, "ValidationRule");
            add("validationText", col, p, "ValidationText");
            add("format", col, p, "Format");
            add("inputMask", col, p, "InputMask");
            // A Byte, which Jackcess gives signed: 255 (Auto) is -1.
            if (p.contains("DecimalPlaces") && (p.value("DecimalPlaces").toInt() & 0xFF) != 255)
                f["decimalPlaces"].insert(col + QStringLiteral(" = ") +
                                          QString::number(p.value("DecimalPlaces").toInt() & 0xFF));
            // All lookup properties of a column are folded into one fact, for example "T.C:
            // BoundColumn=1 ColumnCount=2 LimitToList". Values equal to "0" are dropped along with
            // empty ones.
            QStringList lookup;
            for (const char* name : {"DisplayControl", "RowSourceType", "RowSource", "BoundColumn",
                                     "ColumnCount", "ColumnWidths"})
                if (const QString v = text(p, name); !v.isEmpty() && v != u"0")
                    lookup << QString::fromLatin1(name) + u'=' + v;
            if (p.value("LimitToList").toBool())
                lookup << QStringLiteral("LimitToList");
            if (!lookup.isEmpty())
                f["lookup"].insert(col + QStringLiteral(": ") + lookup.join(u' '));
        }
    }
}

Facts jetcheckFacts(const QJsonObject& reading) {
    Facts f;
    // operator[] inserts an empty set for each category, so even a file with no user tables yields
    // every key.
    for (const QString& c : factCategories())
        f[c];
    // The pattern matches exactly three characters, ".r" and any one more, so ".rB" becomes ".r"
    // and such index names compare equal across files, while ".rAB" stays as it is.
    static const QRegularExpression engineName(QStringLiteral("^\\.r.$"));
    for (const QJsonValue& tv : reading.value("tables").toArray()) {
        const QJsonObject t = tv.toObject();
        const QString table = t.value("name").toString();
        // Tables Jet and Access make for themselves (MSysCompactError, ...) are no user's.
        // Nor are the temporary ones Access leaves behind ("~TMPCLP...").
        if (table.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive) || table.startsWith(u'~'))
            continue;
        for (const QJsonValue& cv : t.value("columns").toArray()) {
            const QJsonObject c = cv.toObject();
            const QString col = table + u'.' + c.value("name").toString();
            // Each fact reads like "Clienti.Nome TEXT(80)", using the type string as jetcheck
            // gives it. A missing length shows as 0.
            f["fields"].insert(QStringLiteral("%1 %2(%3)")
                                   .arg(col, c.value("type").toString())
                                   .arg(c.value("length").toInt()));
            if (c.value("required").toBool())
                f["required"].insert(col);
            if (c.value("allowZeroLength").toBool())
                f["allowZeroLength"].insert(col);
            if (!c.value("default").isNull())
                f["defaultValue"].insert(col + QStringLiteral(" = ") + c.value("default").toString());
            if (c.value("auto").toBool())
                f["autoNumber"].insert(col + u' ' + c.value("type").toString());
        }
        for (const QJsonValue& iv : t.value("indexes").toArray()) {
            const QJsonObject i = iv.toObject();
            QString name = i.value("name").toString();
            if (engineName.match(name).hasMatch())
                name = QStringLiteral(".r");
            QStringList cols;
            for (const QJsonValue& c : i.value("columns").toArray())
                cols << c.toString();
            // For example "Clienti.PrimaryKey primary unique (Codice)"; with both flags false it
            // reads "Ordini.Cliente (Cliente)", the empty suffixes adding nothing.
            f["indexes"].insert(QStringLiteral("%1.%2%3%4 (%5)")
                                    .arg(table, name,
                                         i.value("primary").toBool() ? QStringLiteral(" primary")
                                                                     : QString(),
                                         i.value("unique").toBool() ? QStringLiteral(" unique")
                                                                    : QString(),
                                         cols.join(QStringLiteral(", "))));
        }
    }
    for (const QJsonValue& rv : reading.value("relationships").toArray()) {
        const QJsonObject r = rv.toObject();
        // For example "ClientiOrdini: Clienti -> Ordini integrity cascade-deletes". Relationships
        // are not filtered by table name, unlike tables and indexes.
        f["relationships"].insert(QStringLiteral("%1: %2 -> %3%4%5")
                                      .arg(r.value("name").toString(), r.value("from").toString(),
                                           r.value("to").toString(),
                                           r.value("integrity").toBool()
                                               ? QStringLiteral(" integrity")
                                               : QString(),
                                           r.value("cascadeDeletes").toBool()
                                               ? QStringLiteral(" cascade-deletes")
                                               : QString()));
    }
    return f;
}

} // namespace zolvent::access::testing
