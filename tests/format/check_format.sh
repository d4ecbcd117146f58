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
bad=$(find src \( -name '*.cpp' -o -name '*.h' \) -print | sort | while read -r f; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ -n "$bad" ]; then
    echo "Not laid out as .clang-format says (run clang-format -i on them):"
    echo "$bad"
    exit 1
fi
echo "src/ is laid out as .clang-format says"
