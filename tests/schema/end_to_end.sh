#!/usr/bin/env bash
# The main job headless: init, a project on Northwind, import, select every table,
# generate a site.
set -euo pipefail
zolvent=$1
fixtures=$2
if ! "$zolvent" --help | grep -q "^  generate"; then
  echo "SKIP: this build of zolvent has no 'generate' command yet"; exit 77
fi
[ -f "$fixtures/northwind.mdb" ] || { echo "SKIP: Access fixtures not found in $fixtures"; exit 77; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
z() { "$zolvent" --home "$home" "$@"; }

z init >/dev/null
z project add --name Northwind --source "$fixtures/northwind.mdb" --dest "$home/www/Northwind" >/dev/null
z import Northwind >/dev/null || fail "import"
z select Northwind --all >/dev/null || fail "select"
z --yes generate Northwind >/dev/null || z --no generate Northwind >/dev/null || fail "generate"
[ -f "$home/www/Northwind/Default.asp" ] || fail "no Default.asp"
[ -f "$home/www/Northwind/Include/Config.inc" ] || fail "no Include/Config.inc"
ls "$home/www/Northwind/"*.asp | grep -qi "Order" || fail "no table page"
echo ok
