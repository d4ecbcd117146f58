#!/usr/bin/env bash
# Site secrets: init gives every program folder its own random cipher key and initial password
# (printed once); settings still holding the shipped ones get new ones at the next start; a
# generated site holds neither in its include files.
set -euo pipefail
zolvent=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
ini() { tr -d '\r' < "$1/Zolvent.ini" | sed -n "s/^$2=//p"; }

for h in a b; do
  "$zolvent" --home "$work/$h" init > "$work/$h.out"
  printed=$(sed -n 's/^Password iniziale dei siti generati: \([^ ]*\) .*/\1/p' "$work/$h.out")
  [ -n "$printed" ] || fail "init did not print the initial password: $(cat "$work/$h.out")"
  [ "$printed" = "$(ini "$work/$h" PasswordIniziale)" ] || fail "printed password differs from Zolvent.ini"
  [ "$(ini "$work/$h" ChiaveCifratura | wc -c)" -gt 20 ] || fail "no key in $h"
done
[ "$(ini "$work/a" ChiaveCifratura)" != "$(ini "$work/b" ChiaveCifratura)" ] || fail "two folders, one key"
[ "$(ini "$work/a" PasswordIniziale)" != "$(ini "$work/b" PasswordIniziale)" ] || fail "two folders, one password"
for v in Fagiolo1953?Zap tavol589; do grep -qF "$v" "$work/a/Zolvent.ini" && fail "shipped value $v kept"; done

# A second init keeps the settings and prints no password.
key=$(ini "$work/a" ChiaveCifratura)
"$zolvent" --home "$work/a" init > "$work/a2.out"
grep -q "Password iniziale" "$work/a2.out" && fail "second init printed a password"
[ "$(ini "$work/a" ChiaveCifratura)" = "$key" ] || fail "second init changed the key"

# Settings of an earlier version, with the shipped secrets: the start asks; without the user's
# word (no terminal, no --yes) nothing changes; with it they are replaced, with a message, the
# old file kept as Zolvent.ini.bak and the other settings kept.
printf '[Web]\r\nRadice=/srv/www\r\n[Sito]\r\nChiaveCifratura=Fagiolo1953?Zap\r\nUtenteIniziale=capo\r\nPasswordIniziale=tavol589\r\n' \
  > "$work/b/Zolvent.ini"
cp "$work/b/Zolvent.ini" "$work/b-old.ini"
out=$("$zolvent" --home "$work/b" project list 2>&1) || fail "project list: $out"
echo "$out" | grep -q "Sostituirle con valori casuali" || fail "no question: $out"
cmp -s "$work/b/Zolvent.ini" "$work/b-old.ini" || fail "replaced without the user's word"
[ ! -e "$work/b/Zolvent.ini.bak" ] || fail "a .bak without a replacement"
out=$("$zolvent" --home "$work/b" --yes project list 2>&1) || fail "project list: $out"
echo "$out" | grep -q "sostituite da valori casuali" || fail "no message: $out"
cmp -s "$work/b/Zolvent.ini.bak" "$work/b-old.ini" || fail "the old file is not in Zolvent.ini.bak"
new=$(ini "$work/b" PasswordIniziale)
echo "$out" | grep -qF "$new" || fail "the message does not give the new password"
[ "$(ini "$work/b" ChiaveCifratura)" != "Fagiolo1953?Zap" ] || fail "key kept"
[ "$new" != "tavol589" ] || fail "password kept"
[ "$(ini "$work/b" Radice | head -1)" = "/srv/www" ] || fail "web root lost"
[ "$(ini "$work/b" UtenteIniziale)" = "capo" ] || fail "initial user lost"
out=$("$zolvent" --home "$work/b" --yes project list 2>&1)
echo "$out" | grep -q "sostituite" && fail "renewed twice"

# A site generated in folder a: neither secret in clear under Include; the key in App_Data.
mkdir -p "$work/www"
z() { "$zolvent" --home "$work/a" "$@"; }
z project add --name Esempio --source "$sample" --dest "$work/www/Esempio" >/dev/null
z --yes import Esempio >/dev/null 2>&1 || fail "import"
z select Esempio --all >/dev/null || fail "select"
z --no generate Esempio >/dev/null 2>&1 || fail "generate"
site="$work/www/Esempio"
[ -f "$site/Include/Common.inc" ] || fail "no Common.inc"
pwd_a=$(ini "$work/a" PasswordIniziale)
if grep -rlF -e "$key" -e "$pwd_a" "$site" --include='*.inc' --include='*.asp' --include='web.config'; then
  fail "a secret in clear in the pages"
fi
[ "$(tr -d '\r\n' < "$site/App_Data/Chiave.txt")" = "$key" ] || fail "App_Data/Chiave.txt does not hold the key"
echo ok
