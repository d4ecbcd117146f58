/*
 * Reads Access databases by handing each request to a child process and turning its answer into
 * catalogues, row pages or an ADO-style view. runHelperRaw is the single path to the file: it runs
 * the local checks, scales the limits to the file's size, and tries a forked copy of this process
 * first, falling back to the helper program when no copy can start or ZOLVENT_MDBREAD is set. A
 * catalogue answer may come back in the binary wire form or as JSON, while readRows always parses
 * JSON, where an "error" member becomes an AccessError carrying the reader's own message. Any
 * other failure of the child ends in damaged or notPassed, both of which throw AccessError naming
 * the path.
 */
#include "access/reader.h"

#include "access/catalogue_json.h"
#include "access/catalogue_wire.h"
#include "access/forked_child.h"
#include "access/request.h"
#include "access/type_words.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

namespace zolvent::access {

namespace {

[[noreturn]] void damaged(const QString& path) {
    throw AccessError(
        QStringLiteral("%1: il file è danneggiato o non è un database Access").arg(path));
}

// The file was read, but the answer did not reach the program whole.
[[noreturn]] void notPassed(const QString& path) {
    throw AccessError(QStringLiteral("%1: la lettura non è arrivata al programma (errore di "
                                     "comunicazione con il processo di lettura, non un problema "
                                     "del file): riprovare")
                          .arg(path));
}

// The checks that need no reading: clear messages without starting a process.
void checkFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw AccessError(QStringLiteral("%1: il file non esiste").arg(path));
    if (info.isDir())
        throw AccessError(QStringLiteral("%1: è una cartella, non un database Access").arg(path));
    if (!info.isReadable())
        throw AccessError(QStringLiteral("%1: il file non si può leggere").arg(path));
    if (info.size() == 0)
        throw AccessError(QStringLiteral("%1: il file è vuoto").arg(path));
}

// Runs the helper on `path` under the limits (scaled for a very large file) and returns its
// answer: the catalogue's binary form, or a JSON document.
QByteArray runHelperRaw(const QString& path, const QStringList& args, const ReadLimits& base) {
    checkFile(path);
    const ReadLimits limits = base.forFileSize(QFileInfo(path).size());
    // A copy of this process reads the file when it can be made safely; the helper program
    // otherwise (or when one is named in the environment).
    const ChildLimits childLimits{limits.timeoutMs, limits.memoryBytes};
    // The forked copy runs prepareReaderProcess and answerRequest directly, with no exec, under
    // the same time and memory limits the helper would get.
    if (qEnvironmentVariableIsEmpty("ZOLVENT_MDBREAD") && canForkChild()) {
        const ChildResult r = runForkedChild(
            [&args](const ByteSink& sink) {
                engine::prepareReaderProcess();
                engine::answerRequest(args, sink);
            },
            childLimits);
        if (r.end == ChildEnd::Finished)
            return r.bytes;
        if (r.end == ChildEnd::NotPassed)
            notPassed(path);
        // Only NotStarted falls through to the helper below. Any other end, such as a crash, a
        // timeout or a limit hit, counts as a damaged file.
        if (r.end != ChildEnd::NotStarted)
            damaged(path);
    }
    QProcess p;
    p.setProgram(helperPath());
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice()); // libmdb's warnings
    p.setChildProcessModifier([childLimits] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        limitThisProcess(childLimits);
    });
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted())
        throw AccessError(QStringLiteral("%1: impossibile avviare il lettore %2 (%3)")
                              .arg(path, p.program(), p.errorString()));
    // On timeout the child is killed and waited for before throwing, so no reader outlives the
    // call. A timeout is reported as a damaged file, like the fork path.
    if (!p.waitForFinished(limits.timeoutMs)) {
        p.kill();
        p.waitForFinished(-1);
        damaged(path);
    }
    // This is tested before the general non-zero check so that a communication failure gets its
    // own "try again" message rather than "damaged".
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == kAnswerNotPassed)
        notPassed(path);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        damaged(path);
    return p.readAllStandardOutput();
}

// The helper's JSON answer; {"error": message} raises AccessError with the message.
QJsonObject jsonAnswer(const QString& path, const QByteArray& answer) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    // A truncated answer, any parse error or a top level that is not an object is treated as a
    // damaged file.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        damaged(path);
    const QJsonObject o = doc.object();
    if (o.contains(u"error"))
        throw AccessError(o.value(u"error").toString());
    return o;
}

// The first matching bit wins: a table with both dbAttachedODBC and dbAttachedTable set is
// PASS-THROUGH, never LINK.
QString typeWord(const Table& t) {
    if (t.attributes & dbAttachedODBC)
        return QStringLiteral("PASS-THROUGH");
    if (t.attributes & dbAttachedTable)
        return QStringLiteral("LINK");
    if (t.attributes & 0x80000000u)
        return QStringLiteral("SYSTEM TABLE");
    if (t.attributes & 0x2u)
        return QStringLiteral("ACCESS TABLE");
    return QStringLiteral("TABLE");
}

} // namespace

// With the defaults, a 250 MiB file is 2.5 times kLargeFile and gets 25000 ms and 1280 MiB. Scaled
// values are capped at one hour and 64 GiB, and files at or below kLargeFile keep the limits
// unchanged.
ReadLimits ReadLimits::forFileSize(qint64 fileSize) const {
    if (fileSize <= kLargeFile)
        return *this;
    const double factor = double(fileSize) / double(kLargeFile);
    ReadLimits out;
    out.timeoutMs = int(std::min(double(timeoutMs) * factor, 3600000.0));
    out.memoryBytes = qint64(std::min(double(memoryBytes) * factor, double(qint64(64) << 30)));
    return out;
}

QString helperPath() {
    const QString name = QStringLiteral("zolvent-mdbread");
    const QString fromEnv = qEnvironmentVariable("ZOLVENT_MDBREAD");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Without a QCoreApplication, the executable's directory is taken from /proc/self/exe.
    const QString dir = QCoreApplication::instance()
                            ? QCoreApplication::applicationDirPath()
                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString beside = dir + u'/' + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef ZOLVENT_MDBREAD_BUILD_PATH
    const QString built = QStringLiteral(ZOLVENT_MDBREAD_BUILD_PATH);
    if (QFileInfo(built).isExecutable())
        return built;
#endif
    throw AccessError(
        QStringLiteral("lettore dei database Access %1 non trovato in %2").arg(name, dir));
}

namespace {

QJsonObject runHelper(const QString& path, const QStringList& args, const ReadLimits& limits) {
    return jsonAnswer(path, runHelperRaw(path, args, limits));
}

} // namespace

Catalogue readCatalogue(const QString& path, const ReadLimits& limits) {
    // The same request may be answered in either form, and isCatalogueWire picks the decoder.
    const QByteArray answer = runHelperRaw(path, {QStringLiteral("catalogue"), path}, limits);
    if (isCatalogueWire(answer))
        return catalogueFromWire(answer, path);
    return catalogueFromJson(jsonAnswer(path, answer), path);
}

QByteArray readCatalogueWire(const QString& path, const ReadLimits& limits) {
    QByteArray answer = runHelperRaw(path, {QStringLiteral("catalogue"), path}, limits);
    // A JSON answer is decoded and re-encoded, so callers always get the wire form. A wire answer
    // is validated whole by checkWire before it is passed on.
    if (!isCatalogueWire(answer))
        return toWire(catalogueFromJson(jsonAnswer(path, answer), path));
    checkWire(answer, path);
    return answer;
}

RowPage readRows(const QString& path, const QString& table, qint64 first, qint64 count,
                 const ReadLimits& limits) {
    // Negative bounds are rejected here, before any process starts.
    if (first < 0 || count < 0)
        throw AccessError(
            QStringLiteral("%1: richiesta di righe non valida per la tabella %2").arg(path, table));
    return rowPageFromJson(runHelper(path,
                                     {QStringLiteral("rows"), path, table, QString::number(first),
                                      QString::number(count)},
                                     limits),
                           path);
}

std::vector<AdoTableRow> adoTables(const Catalogue& catalogue) {
    std::vector<AdoTableRow> rows;
    for (const Table& t : catalogue.tables)
        rows.push_back({t.name, typeWord(t)});
    // Only select queries whose SQL does not begin with a PARAMETERS clause appear as views. Other
    // query types and parameter queries are left out.
    for (const Query& q : catalogue.queries)
        if (q.type == dbQSelect && !q.sql.startsWith(QStringLiteral("PARAMETERS ")))
            rows.push_back({q.name, QStringLiteral("VIEW")});
    // The provider sorts the rowset by type, then by name.
    std::stable_sort(rows.begin(), rows.end(), [](const AdoTableRow& a, const AdoTableRow& b) {
        if (a.tableType != b.tableType)
            return a.tableType < b.tableType;
        // Names compare case-insensitively, then case-sensitively by UTF-16 code unit as a
        // tiebreak, so "ABC" sorts before "abc" and the order stays fixed.
        const int c = a.tableName.compare(b.tableName, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.tableName < b.tableName;
    });
    return rows;
}

AdoField adoField(const Field& f) {
    AdoField a;
    a.name = f.name;
    // A type the table does not know is shown as text of the field's size.
    const TypeWords* t = typeWords(f.type);
    a.type = t ? t->ado : adVarWChar;
    // An adoSize of zero means the ADO size is taken from the field's own size, as it is for an
    // unknown type.
    a.definedSize = t && t->adoSize ? t->adoSize : f.size;
    return a;
}

std::vector<AdoField> adoFields(const Table& table) {
    std::vector<AdoField> out;
    for (const Field& f : table.fields)
        out.push_back(adoField(f));
    return out;
}

} // namespace zolvent::access
