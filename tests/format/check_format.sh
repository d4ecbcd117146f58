#!/bin/sh
# Fails when a C++ file under src/ is not as the project's .clang-format lays it out, and
# names the files (clang-format -i FILE mends one). Skips when clang-format is not installed.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is not installed: the layout of src/ is not checked"
    exit 77
fi
cd "$root"
if out=$(find src \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror 2>&1); then
    echo "src/ is laid out as .clang-format says"
    exit 0
fi
echo "Not laid out as .clang-format says (run clang-format -i on them):"
printf '%s\n' "$out" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u
exit 1
