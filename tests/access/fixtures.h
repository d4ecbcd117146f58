#pragma once

// Where the tests find the shared Access fixtures and the helper.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace zolvent::access::test {

inline QString fixture(const QString& name) {
    return QStringLiteral(ZOLVENT_FIXTURES_DIR) + u'/' + name;
}

// Skips the test when the shared fixtures are not there (a fresh clone has none).
#define REQUIRE_FIXTURE(name)                                                                      \
    do {                                                                                           \
        if (!QFileInfo::exists(::zolvent::access::test::fixture(name)))                            \
            GTEST_SKIP() << "Access fixture missing: "                                             \
                         << qPrintable(::zolvent::access::test::fixture(name));                    \
    } while (0)

} // namespace zolvent::access::test
