#!/usr/bin/env bash
# Fuzzes the Access reader's open-and-read-everything path for a bounded time.
#   bench/access/fuzz.sh [SECONDS] [BUILD_DIR]
# Builds fuzz_access_read with clang in BUILD_DIR (default build-fuzz), seeds a corpus with
# the small shared fixtures, and keeps crashes, hangs and out-of-memory inputs under
# bench/results/fuzz/. Every input found there becomes a case of tests/access (a file made
# from the fixture by a few changed bytes) once the reader rejects it cleanly.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
build=${2:-build-fuzz}
fixtures=$(cmake -L -N build 2>/dev/null | sed -n 's/^ZOLVENT_FIXTURES_DIR:PATH=//p')
fixtures=${fixtures:-../shared/fixtures}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLVENT_FUZZ=ON \
  -DZOLVENT_BUILD_TESTS=OFF -DZOLVENT_BUILD_BENCH=OFF -DZOLVENT_FIXTURES_DIR="$fixtures" >/dev/null
cmake --build "$build" -j2 --target fuzz_access_read

corpus="$build/fuzz-corpus"
out=bench/results/fuzz
mkdir -p "$corpus" "$out"
for f in empty-v2000.mdb numeric-v2000.mdb querytest-v2000.mdb; do
  [ -f "$fixtures/$f" ] && cp -n "$fixtures/$f" "$corpus/" || true
done

# -timeout: an input read for longer counts as a hang; -rss_limit_mb: as a memory runaway.
"$build/bin/fuzz_access_read" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=262144 -artifact_prefix="$out/" -print_final_stats=1 2>&1 | tail -n 20
echo "fuzz: artifacts (if any) in $out"
ls -1 "$out"
