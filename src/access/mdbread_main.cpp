// zolvent-mdbread: reads an Access file and writes what it found on standard output: the
// catalogue in its binary form (catalogue_wire.h), a page of rows as JSON. The program runs it as a
// child process under a time and memory limit, so that a file that makes libmdb crash or loop takes
// only this process down.
//
//   zolvent-mdbread catalogue FILE
//   zolvent-mdbread rows FILE TABLE FIRST COUNT
//
// Exit code 0 with the JSON document, or with {"error": message} for a file that our own
// checks reject; 2 for a usage error. A crash or a kill means a damaged file.

#include "access/catalogue_json.h"
#include "access/catalogue_wire.h"
#include "access/engine.h"

#include <QJsonDocument>

#include <malloc.h>

#include <cstdio>
#include <exception>

namespace {

void write(const QJsonObject& o) {
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    using namespace zolvent::access;
    // libmdb allocates and frees the structures of every table in turn: freed memory is kept
    // for the next one instead of going back to the system and faulting in again.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool catalogue = args.size() == 2 && args[0] == u"catalogue";
    const bool rows = args.size() == 5 && args[0] == u"rows";
    if (!catalogue && !rows) {
        std::fprintf(stderr, "uso: zolvent-mdbread catalogue FILE | rows FILE TABLE FIRST COUNT\n");
        return 2;
    }
    try {
        engine::captureLibraryWarnings();
        auto db = engine::Database::openFile(args[1]);
        if (catalogue) {
            // The catalogue in its binary form (catalogue_wire.h): the caller reads it back
            // without parsing text.
            writeWire(db->catalogue(), [](const char* data, std::size_t size) {
                std::fwrite(data, 1, size, stdout);
            });
            std::fflush(stdout);
        } else {
            write(toJson(db->rows(args[2], args[3].toLongLong(), args[4].toLongLong())));
        }
        return 0;
    } catch (const std::exception& e) {
        write(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(e.what())}});
        return 0;
    }
}
