#!/usr/bin/env bash
# Times reading the structure of the whole set of real Access files (../shared/fixtures/real:
# 66 files written by Access 97-2019) with `zolvent inspect --json`, against what mdbtools needs
# for the same facts: `mdb-schema FILE` plus `mdb-export FILE MSysQueries`, file after file.
#   bench/access/real_set.sh [BUILD_DIR] [DIR]
# CPU time (user + system, child processes included), best of $RUNS (default 3). Target: within
# 2 times the mdbtools sum. Files that mdbtools cannot read are timed for both all the same.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
zolvent="$build/bin/zolvent"
[ -x "$zolvent" ] || { echo "bench: build $zolvent first (cmake --build $build --target zolvent)" >&2; exit 1; }
fixtures=$(cmake -L -N "$build" 2>/dev/null | sed -n 's/^ZOLVENT_FIXTURES_DIR:PATH=//p')
dir=${2:-${fixtures:-../shared/fixtures}/real}
mapfile -t files < <(find "$dir" -maxdepth 1 \( -iname '*.mdb' -o -iname '*.accdb' \) | sort)
[ ${#files[@]} -gt 0 ] || { echo "bench: no Access files in $dir" >&2; exit 1; }
runs=${RUNS:-3}
target=2

ours() {
  local f refused=0
  for f in "${files[@]}"; do "$zolvent" inspect "$f" --json >/dev/null 2>&1 || refused=$((refused + 1)); done
  echo "$refused" > "$work/refused"
}
theirs() {
  local f
  for f in "${files[@]}"; do
    mdb-schema "$f" >/dev/null 2>&1 || true
    mdb-export "$f" MSysQueries >/dev/null 2>&1 || true
  done
}
# Best of $runs, in milliseconds of CPU time, of the function named.
best() {
  local best=0 ms t
  for _ in $(seq "$runs"); do
    t=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>&1; } 2>&1 )
    ms=$(awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%d", (a[1] + a[2]) * 1000 }')
    if [ "$best" -eq 0 ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
a=$(best ours)
b=$(best theirs)
ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { if (b == 0) b = 1; printf "%.2f", a / b }')
verdict=ok
awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r > t) }' && verdict=SLOW
line="real set (${#files[@]} files, $(cat "$work/refused") refused): CPU time zolvent inspect --json ${a} ms, mdb-schema + mdb-export MSysQueries ${b} ms, ratio ${ratio} (target <= ${target}) $verdict"
echo "$line"
mkdir -p bench/results
echo "$(date -u +%FT%TZ) $line" >> bench/results/access.txt
[ "$verdict" = ok ]
