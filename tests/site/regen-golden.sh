#!/bin/sh
# Regenerates the golden files of tests/site/golden/ from the current generator.
# Review the diff (git diff tests/site/golden) before committing: it IS the change in output.
# Usage: tests/site/regen-golden.sh [build-dir]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" -j2 --target test_site_golden
echo "Regenerating the golden files in $root/tests/site/golden"
ZOLVENT_UPDATE_GOLDEN=1 "$build/tests/site/test_site_golden" --gtest_filter='SiteGolden.*'
