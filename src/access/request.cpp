#include "access/request.h"

#include "access/catalogue_json.h"
#include "access/engine.h"

#include <QJsonDocument>

#include <malloc.h>

#include <exception>

namespace zolvent::access::engine {

namespace {

void answerJson(const QJsonObject& o, const ByteSink& sink) {
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    sink(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

void prepareReaderProcess() {
    // libmdb allocates and frees the structures of every table in turn: freed memory is kept
    // for the next one instead of going back to the system and faulting in again.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
}

bool validRequest(const QStringList& args) {
    return (args.size() == 2 && args[0] == u"catalogue") ||
           (args.size() == 5 && args[0] == u"rows");
}

void answerRequest(const QStringList& args, const ByteSink& sink) {
    try {
        captureLibraryWarnings();
        auto db = Database::openFile(args[1]);
        if (args[0] == u"catalogue")
            writeWire(db->catalogue(), sink);
        else
            answerJson(toJson(db->rows(args[2], args[3].toLongLong(), args[4].toLongLong())), sink);
    } catch (const std::exception& e) {
        answerJson(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(e.what())}}, sink);
    }
}

} // namespace zolvent::access::engine
