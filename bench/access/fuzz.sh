#!/usr/bin/env bash
# Mutation loop over the Access reader, as the program runs it (zolvent inspect, child process
# and limits included):
#   bench/access/fuzz.sh [FILES] [SECONDS] [BUILD_DIR]
# makes up to FILES damaged copies of the small shared fixtures (bytes changed, cuts, pages
# zeroed or copied over others, catalogue bytes changed) within SECONDS, reads each, and
# counts crashes, hangs and smaller catalogues read as success apart; each of them is kept
# under bench/results/fuzz/. Exit status 1 when any count is not zero. FUZZ_SEED and FUZZ_FILES
# (other files to damage, relative to the fixtures: "northwind.mdb,real/...") are passed on to
# tests/access/damaged_files.py.
#   bench/access/fuzz.sh --libfuzzer [SECONDS] [BUILD_DIR]
# runs the in-process libFuzzer target instead (clang, built in BUILD_DIR, default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "${1:-}" != "--libfuzzer" ]; then
  files=${1:-3000}
  seconds=${2:-1200}
  build=${3:-build}
  fixtures=$(cmake -L -N "$build" 2>/dev/null | sed -n 's/^ZOLVENT_FIXTURES_DIR:PATH=//p')
  fixtures=${fixtures:-../shared/fixtures}
  [ -x "$build/bin/zolvent" ] || { echo "fuzz: build first ($build/bin/zolvent missing)" >&2; exit 2; }
  # A copy of the program and its reader: a rebuild meanwhile does not disturb the run.
  bin=$(mktemp -d)
  trap 'rm -rf "$bin"' EXIT
  cp "$build/bin/zolvent" "$build/bin/zolvent-mdbread" "$bin/"
  python3 tests/access/damaged_files.py fuzz "$bin/zolvent" "$fixtures" "$files" "$seconds"
  exit 0 # a count not zero has stopped the script already, with status 1
fi
shift
seconds=${1:-60}
build=${2:-build-fuzz}
fixtures=$(cmake -L -N build 2>/dev/null | sed -n 's/^ZOLVENT_FIXTURES_DIR:PATH=//p')
fixtures=${fixtures:-../shared/fixtures}

# clang and its libFuzzer runtime are needed here only, not by the build or the tests.
for pkg in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    ${SUDO:-$( [ "$(id -u)" -eq 0 ] || echo sudo )} env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$pkg"
  fi
done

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
