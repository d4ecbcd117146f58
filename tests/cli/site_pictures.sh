#!/usr/bin/env bash
# The generated site on a disk where the case of a name matters: every picture a page or script
# asks for is in the site under exactly that name.
set -uo pipefail
zolvent=$1 sample=$2
[ -f "$sample" ] || { echo "$sample missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
z() { "$zolvent" --home "$work/home" "$@"; }
z --quiet init >/dev/null || { echo "FAIL: init"; exit 1; }
id=$(z project add --name Esempio --source "$sample" --dest "$work/sito") || { echo "FAIL: add"; exit 1; }
z --quiet --yes import "$id" && z --quiet select "$id" --all &&
  z --quiet generate "$id" --no-aruba && z --quiet single "$id" --page Pagina --no-aruba >/dev/null &&
  z --quiet single-menu "$id" --name MenuPagine >/dev/null || { echo "FAIL: generation"; exit 1; }
failures=0
asked=$(grep -rhoE "Picture/[A-Za-z0-9_.-]+\.(jpg|png|ico|gif)" "$work/sito" --include='*.asp' \
          --include='*.inc' --include='*.js' --include='*.html' | sort -u)
[ -n "$asked" ] || { echo "FAIL: no picture asked for"; exit 1; }
for p in $asked; do
  [ -f "$work/sito/$p" ] || { echo "FAIL: $p asked for, not in the site ($(ls "$work/sito/Picture" | tr '\n' ' '))"; failures=$((failures + 1)); }
done
[ "$failures" = 0 ] || exit 1
echo "ok: $(wc -w <<<"$asked") pictures"
