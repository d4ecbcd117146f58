#!/usr/bin/env bash
# One page request's time through `zolvent preview` (HTTP on 127.0.0.1, median of RUNS,
# default 20) next to the same request through the engine's runner as the tests send it.
# The site is generated from the Northwind fixture; the page is Login.asp (it runs the site's
# include files) and, logged in, Orders.asp. No target yet: the numbers are reported.
#   bench/preview/run.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
runs=${RUNS:-20}
fixture=$(cd ../shared/fixtures 2>/dev/null && pwd)/northwind.mdb
[ -f "$fixture" ] || { echo "bench/preview: $fixture not found"; exit 0; }
cmake --build "$build" -j2 --target zolvent bench_preview_runner >/dev/null
export ZOLVENT_WINEPREFIX=${ZOLVENT_WINEPREFIX:-$build/wineprefix-vbscript}

work=$(mktemp -d)
preview_pid=
cleanup() {
    [ -n "$preview_pid" ] && kill -INT "$preview_pid" 2>/dev/null && wait "$preview_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
z() { "$build/bin/zolvent" --home "$work/home" "$@"; }
z --quiet init >/dev/null
id=$(z project add --name Northwind --source "$fixture" --dest "$work/www/Northwind" --author Bench)
z --yes --quiet import "$id" >/dev/null
z --quiet select "$id" --all >/dev/null
z --quiet generate "$id" --no-aruba >/dev/null
password=$(sed -n 's/^[[:space:]]*PasswordIniziale[[:space:]]*=[[:space:]]*\([^[:space:]]*\).*/\1/p' "$work/home/Zolvent.ini")

median() { sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]}'; }

runner_login=$("$build/bench/bench_preview_runner" "$work/www/Northwind" "$fixture" Login.asp "$runs")

"$build/bin/zolvent" --home "$work/home" preview "$id" --port 0 >"$work/preview.out" 2>&1 &
preview_pid=$!
for _ in $(seq 600); do
    grep -q 'http://127.0.0.1:' "$work/preview.out" && break
    kill -0 "$preview_pid" 2>/dev/null || { cat "$work/preview.out"; exit 1; }
    sleep 0.5
done
base=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/preview.out" | head -1)
time_page() { # URL [curl options]: median milliseconds of $runs requests, after one warm-up
    local url=$1; shift
    curl -s -o /dev/null "$@" "$url"
    for _ in $(seq "$runs"); do
        curl -s -o /dev/null -w '%{time_total}\n' "$@" "$url"
    done | awk '{print $1 * 1000}' | median
}
preview_login=$(time_page "${base}Login.asp" -b "$work/cookies" -c "$work/cookies")
token=$(curl -s -b "$work/cookies" -c "$work/cookies" "${base}Login.asp" |
        sed -n 's/.*name="token" value="\([^"]*\)".*/\1/p' | head -1)
curl -s -o /dev/null -b "$work/cookies" -c "$work/cookies" --data-urlencode "utente=admin" \
     --data-urlencode "password=$password" --data-urlencode "token=$token" "${base}Login.asp"
preview_orders=$(time_page "${base}Orders.asp?nav=first" -b "$work/cookies" -c "$work/cookies")
first=$(curl -s -o /dev/null -w '%{http_code}' -b "$work/cookies" "${base}Orders.asp?nav=first")

printf '%-44s %10s\n' "request (median of $runs, ms)" "time"
printf '%-44s %10s\n' "Login.asp, runner as the tests use it" "$runner_login"
printf '%-44s %10s\n' "Login.asp, through zolvent preview (HTTP)" "$preview_login"
printf '%-44s %10s\n' "Orders.asp logged in, through the preview" "$preview_orders (HTTP $first)"
