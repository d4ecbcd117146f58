#!/usr/bin/env bash
# init, project add with awkward names, list --json, set, delete; a missing repository.
set -euo pipefail
zolvent=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$zolvent" --home "$home" init >/dev/null
[ -f "$home/Database/Zolvent.MDB" ] || fail "no repository"
for d in Database/Backup Database/LOG LOG Picture; do [ -d "$home/$d" ] || fail "no $d"; done
# A second init keeps the repository.
"$zolvent" --home "$home" init | grep -q "non viene sostituito" || fail "init replaced the repository?"

id=$("$zolvent" --home "$home" project add --name "L'Esempio \"1\" [x]" --source "/dati/Esempio.mdb" \
      --dest "/srv/www/Esempio" --author "D'Amico" --rows 30)
[ "$id" = 1 ] || fail "add printed '$id'"
json=$("$zolvent" --home "$home" project list --json)
echo "$json" | grep -qF '"Nomeprogetto": "L'"'"'Esempio \"1\" [x]"' || fail "name not listed: $json"
echo "$json" | grep -qF '"Database": "Esempio.mdb"' || fail "database name not derived"
echo "$json" | grep -qF '"GridNRow": 30' || fail "rows"
"$zolvent" --home "$home" project set "l'esempio \"1\" [x]" --author Rossi
"$zolvent" --home "$home" project show 1 --json | grep -qF '"Autore": "Rossi"' || fail "set by name"
# The database's own properties: on for a new project, turned off and on by name.
"$zolvent" --home "$home" project show 1 --json | grep -qF '"UseMetadata": true' || fail "metadata not on by default"
"$zolvent" --home "$home" project set 1 --metadati no
"$zolvent" --home "$home" project show 1 | grep -q '^Metadati  *no$' || fail "metadata not turned off"
"$zolvent" --home "$home" project show 1 --json | grep -qF '"Autore": "Rossi"' || fail "--metadati changed another value"
"$zolvent" --home "$home" project set 1 --author Bianchi
"$zolvent" --home "$home" project show 1 --json | grep -qF '"UseMetadata": false' || fail "another value turned metadata on"
"$zolvent" --home "$home" project set 1 --metadati SI
"$zolvent" --home "$home" project show 1 --json | grep -qF '"UseMetadata": true' || fail "metadata not turned on"
if out=$("$zolvent" --home "$home" project set 1 --metadati forse 2>&1); then fail "--metadati forse accepted"; fi
echo "$out" | grep -q "si o no" || fail "message for --metadati forse: $out"
"$zolvent" --home "$home" project show 1 --json | grep -qF '"UseMetadata": true' || fail "a refused option changed the project"
id2=$("$zolvent" --home "$home" project add --source "/dati/Altro.mdb" --metadati no)
"$zolvent" --home "$home" project show "$id2" --json | grep -qF '"UseMetadata": false' || fail "add --metadati no"
"$zolvent" --home "$home" --yes project delete "$id2" >/dev/null
"$zolvent" --home "$home" project delete 1 && fail "deleted without an answer" || true
"$zolvent" --home "$home" --yes project delete 1 >/dev/null
[ "$("$zolvent" --home "$home" project list --json | tr -d ' \n')" = "[]" ] || fail "delete"
if "$zolvent" --home "$home" project show 99 2>/dev/null; then fail "unknown project accepted"; fi

# No repository: the MAIN message and a failing exit code.
empty=$(mktemp -d)
if out=$("$zolvent" --home "$empty" project list 2>&1); then fail "ran without a repository"; fi
echo "$out" | grep -q "^\[Errore\] Procedura MAIN - " || fail "message: $out"
rm -rf "$empty"
echo "ok"
