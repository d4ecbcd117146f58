#!/usr/bin/env bash
# The main job headless: init, a project on Northwind, import, select every table,
# generate a site.
set -euo pipefail
zolvent=$1
fixtures=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
# A program that crashes or fails on --help is a failure, not a reason to skip.
status=0
help=$("$zolvent" --help) || status=$?
[ "$status" = 0 ] || fail "zolvent --help ended with status $status"
grep -q "^  generate" <<<"$help" || fail "zolvent --help lists no 'generate' command"
[ -f "$fixtures/northwind.mdb" ] || { echo "SKIP: Access fixtures not found in $fixtures"; exit 77; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
z() { "$zolvent" --home "$home" "$@"; }

z init >/dev/null
mkdir -p "$home/www"   # the web root the site folder goes into
z project add --name Northwind --source "$fixtures/northwind.mdb" --dest "$home/www/Northwind" >/dev/null
z --yes import Northwind >/dev/null || fail "import"
z select Northwind --all >/dev/null || fail "select"
z generate Northwind --no-aruba >/dev/null || fail "generate"
site="$home/www/Northwind"
for f in Default.asp Login.asp Menu.asp Config.inc Common.inc; do
  find "$site" -iname "$f" | grep -q . || fail "no $f in the site"
done
find "$site" -maxdepth 1 -iname "*order*.asp" | grep -q . || fail "no page of the Orders tables"

# A real file with fields this reading cannot read: import, process and generate all go
# through, and the run names every one of them as missing from the site.
calc="$fixtures/real/jackcess-V2010_calcFieldTestV2010.accdb"
if [ -f "$calc" ]; then
  z project add --name Calcolati --source "$calc" --dest "$home/www/Calcolati" >/dev/null
  z --yes import Calcolati >/dev/null || fail "import of $calc"
  z --yes process Calcolati >/dev/null || fail "process of $calc"
  z select Calcolati --all >/dev/null || fail "select"
  out=$(z generate Calcolati --no-aruba) || fail "generate of a database with unread parts: $out"
  grep -q "Parti del database non lette, assenti dal sito:" <<<"$out" || fail "unread parts not named: $out"
  for f in LastFirst MonthlySalary BigNumTest; do
    grep -q "campo $f della tabella Table1" <<<"$out" || fail "unread field $f not named: $out"
  done
  grep -q "effettuato con successo" <<<"$out" || fail "run not a success: $out"
fi
echo ok
