#!/usr/bin/env bash
# Times reading the whole structure of Access files (tables, fields, indexes, queries with
# their SQL and columns) with `zolvent inspect --json`, side by side with what mdbtools needs
# for the same facts: `mdb-schema FILE` (tables, fields, keys, indexes) plus
# `mdb-export FILE MSysQueries` (the stored rows of every saved query).
#   bench/access/run.sh [BUILD_DIR] [FILE...]
# Without files: the Northwind fixture and a large database written by our own writer
# (zolvent-mklarge: 500 tables of 30 fields, 200 saved queries). Target: within 2 times the
# mdbtools sum on each. Also shows the cost of `zolvent --version`, a command that reads nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
zolvent="$build/bin/zolvent"
[ -x "$zolvent" ] || { echo "bench: build $zolvent first (cmake --build $build --target zolvent)" >&2; exit 1; }
fixtures=$(cmake -L -N "$build" 2>/dev/null | sed -n 's/^ZOLVENT_FIXTURES_DIR:PATH=//p')
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  northwind="$fixtures/northwind.mdb"
  [ -f "$northwind" ] || { echo "bench: $northwind not found (the shared fixtures)" >&2; exit 1; }
  mklarge="$build/bin/zolvent-mklarge"
  [ -x "$mklarge" ] || { echo "bench: build $mklarge first (cmake --build $build --target zolvent-mklarge)" >&2; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  "$mklarge" "$work/large-500x30-200q.mdb"
  files=("$northwind" "$work/large-500x30-200q.mdb")
fi
runs=${RUNS:-7}
target=2

# Best of $runs, in milliseconds of CPU time (user + system, child processes included:
# the machine is shared, so wall-clock time says more about the neighbours than about us),
# of the command given as arguments.
best() {
  local best=0 ms t
  for _ in $(seq "$runs"); do
    t=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>&1; } 2>&1 )
    ms=$(awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%d", (a[1] + a[2]) * 1000 }')
    if [ "$best" -eq 0 ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
mdbtools() {
  mdb-schema "$1" >/dev/null
  mdb-export "$1" MSysQueries >/dev/null
}

mkdir -p bench/results
status=0
version=$(best "$zolvent" --version)
line="zolvent --version: CPU time ${version} ms"
echo "$line"
echo "$(date -u +%FT%TZ) $line" >> bench/results/access.txt
for f in "${files[@]}"; do
  ours=$(best "$zolvent" inspect "$f" --json)
  theirs=$(best mdbtools "$f")
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b == 0) b = 1; printf "%.2f", a / b }')
  verdict=ok
  awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r > t) }' && { verdict=SLOW; status=1; }
  line="$(basename "$f"): CPU time zolvent inspect --json ${ours} ms, mdb-schema + mdb-export MSysQueries ${theirs} ms, ratio ${ratio} (target <= ${target}) $verdict"
  echo "$line"
  echo "$(date -u +%FT%TZ) $line" >> bench/results/access.txt
done
exit $status
