#!/usr/bin/env bash
# Times one grid request of the single query page on a query of ROWS rows (default 10,000)
# under the VBScript runner: the first page, a page in the middle, a filtered page, and an empty
# page of the same site for the runner's own cost (median of RUNS runs, default 5). No target yet.
#   bench/page/run.sh [BUILD_DIR] [ROWS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" -j2 --target bench_page >/dev/null
exec "$build/bench/bench_page" "${2:-10000}" "${RUNS:-5}"
