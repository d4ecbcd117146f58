// The compile check: every .asp/.inc through the VBScript engine, browser scripts through node.
#include "asp_runner.h"

#include <gtest/gtest.h>

using namespace zolvent::asptest;

TEST(CompileCheck, HandWrittenPagesCompile) {
    const CompileResult r = checkCompiles(QStringLiteral(ZOLVENT_VBS_SAMPLES "/basic"));
    EXPECT_TRUE(r.ok()) << r.report().toStdString();
    EXPECT_GE(r.filesChecked, 10);
}
