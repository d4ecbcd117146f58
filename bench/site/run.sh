#!/usr/bin/env bash
# Generates the multi-page site of a project of 1,000 selected tables of 30 fields and copies
# the produced tree with `cp -r`, side by side (median of RUNS runs, default 5).
# Targets: generation under 0.5 s and within 3 times the copy. Wall and CPU times are shown.
#   bench/site/run.sh [BUILD_DIR] [TABLES] [FIELDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" -j2 --target bench_site >/dev/null
exec "$build/bench/bench_site" "${2:-1000}" "${3:-30}" "${RUNS:-5}"
