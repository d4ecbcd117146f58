// libFuzzer target: opens a buffer as an Access file and reads everything the helper
// reads (catalogue with queries and columns, the first rows of every local table).
// Built only with -DZOLVENT_FUZZ=ON and clang; run by bench/access/fuzz.sh.

#include "access/engine.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zolvent::access;
    try {
        auto db = engine::Database::openBuffer(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
            QStringLiteral("fuzz.mdb"));
        const Catalogue c = db->catalogue();
        for (const Table& t : c.tables) {
            if (t.isLinked())
                continue;
            try {
                db->rows(t.name, 0, 200);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
