#!/usr/bin/env bash
# Grid requests of the single query page and of the table page under the VBScript runner, at
# 1,000, 10,000 and 100,000 rows (or the sizes given): first, middle, last and filtered page,
# the rows each request fetched, and the engine's bare start-up (median of RUNS runs, default 3).
#   bench/page/run.sh [BUILD_DIR] [ROWS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
cmake --build "$build" -j2 --target bench_page >/dev/null
exec "$build/bench/bench_page" "${RUNS:-3}" "$@"
