#!/usr/bin/env bash
# The single-page commands end to end on the sample: single, single-menu, definitions, analyze,
# their --help and their exit codes.
set -euo pipefail
zolvent=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
z() { "$zolvent" --home "$work/home" --quiet "$@"; }

[ -f "$sample" ] || { echo "sample database missing: skipped"; exit 77; }
cp "$sample" "$work/Esempio.mdb"
"$zolvent" --home "$work/home" init >/dev/null
id=$(z project add --name Esempio --source "$work/Esempio.mdb" --dest "$work/www/Esempio" --author Mario)
z --yes import "$id" >/dev/null
z select "$id" Clienti Fatture >/dev/null
mkdir -p "$work/www/Esempio"

for c in single single-menu analyze definitions; do
    z "$c" --help | grep -q "^Uso: zolvent .*\b$c\b" || fail "$c --help"
done

z single "$id" --page Vendite --no-aruba >/dev/null || fail "single failed"
inc=$(ls "$work"/www/Esempio/FilInc/AutoInclude*.inc)
grep -q 'Const AMBIENTE    = "LOCALE"' "$inc" || fail "not local"
grep -q '^DefTabella "Clienti", "IdCliente", "Client.", defTmp' "$inc" || fail "no Clienti in $inc"
[ "$(tr -d '\r' < "$work/home/LOG/PaginaUnica.ini")" = "Vendite.asp" ] || fail "PaginaUnica.ini"
[ -f "$work/www/Esempio/Rettangolo.jpg" ] || fail "pictures"
if z single "$id" --page "../fuori" 2>/dev/null; then fail "a name leaving the folder was accepted"; fi
if z single "$id" 2>/dev/null; then fail "single without --page"; fi

z single-menu "$id" --name Indice >/dev/null || fail "single-menu failed"
grep -q "location.href='Vendite.asp';" "$work/www/Esempio/Indice.asp" || fail "menu without the page"

z definitions "$id" >/dev/null || fail "definitions failed"
grep -q "^' tabella Fatture" "$work/home/LOG/MyInclude.txt" || fail "report"

z analyze "$work/Esempio.mdb" --project "$id" >/dev/null || fail "analyze failed"
grep -q "^Clienti|IdCliente" "$work/home/LOG/PrimaryKey.txt" || fail "key list"
[ -f "$work/home/LOG/LogMdbi($id).txt" ] || fail "LogMdbi"
echo "broken" > "$work/rotto.mdb"
if z analyze "$work/rotto.mdb" 2>/dev/null; then fail "a damaged file gave success"; fi
echo ok
