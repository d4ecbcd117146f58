#pragma once

// The catalogue as the helper process hands it to the caller: a compact binary form, read
// back without parsing text. Numbers are little-endian; texts are a 32-bit count of UTF-16
// code units followed by the units. The form starts with kCatalogueWireMagic and its version;
// every member of Catalogue (catalogue.h) is written, so a member added there is added here.

#include "access/catalogue.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>

namespace zolvent::access {

inline constexpr char kCatalogueWireMagic[] = "ZCAT";

// Where the writers below hand their bytes, a piece at a time (at most some 64 KB each), so
// that a large catalogue is never held twice in memory.
using ByteSink = std::function<void(const char* data, std::size_t size)>;

void writeWire(const Catalogue& catalogue, const ByteSink& sink);
QByteArray toWire(const Catalogue& catalogue);
// Whether `bytes` starts like toWire's output.
bool isCatalogueWire(const QByteArray& bytes);
// The reverse of toWire; raises AccessError naming `origin` on a truncated or malformed form.
Catalogue catalogueFromWire(const QByteArray& bytes, const QString& origin);

// The catalogue as indented JSON text in UTF-8, as QJsonDocument gives toJson(catalogue)
// (catalogue_json.h) with QJsonDocument::Indented, written without building the JSON objects.
void writeJsonText(const Catalogue& catalogue, const ByteSink& sink);
QByteArray toJsonText(const Catalogue& catalogue);
// Raises AccessError naming `origin` when `bytes` is no complete, well-formed binary form.
void checkWire(const QByteArray& bytes, const QString& origin);
// The same text straight from the binary form, without making the catalogue: what
// `zolvent inspect --json` prints. A malformed form raises AccessError (checkWire) before the
// sink has any text.
void wireToJsonText(const QByteArray& bytes, const QString& origin, const ByteSink& sink);

} // namespace zolvent::access
