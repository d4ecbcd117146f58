#!/usr/bin/env bash
# Runs every benchmark and says which targets were met. Not part of `make test`: the
# numbers mean something only on a quiet machine.
#   bench/run.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j2 --target bench_site bench_windows writer_bench schema_bench zolvent zolvent-mklarge bench_page bench_preview_runner >/dev/null || exit 1
mkdir -p bench/results
status=0
run() {
    local name=$1; shift
    echo "=== $name"
    if "$@" 2>&1 | tee "bench/results/$name.txt"; then echo "--- $name: ok"; else echo "--- $name: TARGET MISSED"; status=1; fi
}
run access bench/access/run.sh "$build"
run access-real bench/access/real_set.sh "$build"
run writer "$build/bench/writer_bench"
run schema "$build/bench/schema_bench"
run site bench/site/run.sh "$build"
run windows "$build/bench/windows/bench_windows"
run page bench/page/run.sh "$build"
run preview bench/preview/run.sh "$build"
exit $status
