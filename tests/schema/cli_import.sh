#!/usr/bin/env bash
# The structure commands from the command line on Northwind: import, archive, process,
# compact with and without another program holding the repository, backup.
set -euo pipefail
zolvent=$1
fixtures=$2
[ -f "$fixtures/northwind.mdb" ] || { echo "SKIP: Access fixtures not found in $fixtures"; exit 77; }
home=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$home"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
z() { "$zolvent" --home "$home" "$@"; }

z init >/dev/null
id=$(z project add --name Northwind --source "$fixtures/northwind.mdb" --dest "$home/site")
archive="$home/LOG/ArchivioTabelleCampi($id).txt"

out=$(z --yes import Northwind)
echo "$out" | grep -q "Tabelle ricostruite con successo" || fail "import: $out"
grep -q $'^Order Details|OrderID+ProductID\r$' "$archive" || fail "key line"
[ "$(tail -c 10 "$archive" | od -An -c | tr -d ' ')" = '**fine**\r\n' ] || fail "archive end"
grep -q $'^Database .*northwind.mdb\r$' "$home/LOG/LogMdbi($id).txt" || fail "LogMdbi"
ls "$home/Database/Backup/"Zolvent*.MDB >/dev/null || fail "no backup copy after import"
[ ! -e "$home/Database/Zolvent.ldb" ] || fail "lock file left behind"

# process asks; without --yes the answer is No and nothing changes.
if out=$(z process Northwind); then fail "a refused process succeeded"; fi
echo "$out" | grep -q -- "-> No" || fail "process did not ask"
z --yes process Northwind | grep -q "Tabelle ricostruite con successo" || fail "process --yes"

# archive --with-queries adds the column blocks.
z archive Northwind --with-queries >/dev/null
grep -q $'^QUERY|Invoices\r$' "$archive" || fail "no column block"
# A select query's block lists its columns, and no error line.
block() { awk -v q="QUERY|$1"$'\r' '$0 == q { on = 1; next } on && ($0 == "\r" || /^QUERY\|/ || /^\*\*fine/) { exit } on' "$archive"; }
block Invoices | grep -q $'^Invoices|Orders|ShipName|Testo|40\r$' || fail "column line of Invoices"
! block Invoices | grep -q "Errore apertura query" || fail "error line in the block of a select query"

# A file that is no database: a message, exit 1, the archive left as it was.
echo "non sono un database" > "$home/rotto.mdb"
z project set Northwind --source "$home/rotto.mdb"
before=$(md5sum < "$archive")
if err=$(z import Northwind 2>&1 >/dev/null); then fail "import of a bad file succeeded"; fi
grep -q '^\[Errore\] .*rotto.mdb' <<<"$err" || fail "message of a bad file: $err"
[ "$(md5sum < "$archive")" = "$before" ] || fail "bad file changed the archive"

# Compaction refused while another live program holds the lock, done once it is gone.
sleep 60 & holder=$!
echo "$holder $(awk '{print $22}' /proc/$holder/stat)" > "$home/Database/Zolvent.ldb"
if out=$(z --yes compact 2>&1); then fail "compaction ran under a lock: $out"; fi
echo "$out" | grep -q "Database aperto. Chiuderlo e riprovare a compattare" || fail "refusal: $out"
kill "$holder"; wait "$holder" 2>/dev/null || true; holder=
z --yes compact | grep -q "E stato creato una copia del database" || fail "compaction after the holder ended"
z project show Northwind >/dev/null || fail "data lost by compaction"

# Self-backup: one copy per hour.
printf '[Backup]\r\nRadice=%s\r\n' "$home/bk" > "$home/Zolvent.ini"
z backup | grep -q "Backup effettuato" || fail "first backup"
z backup | grep -q "già presente" || fail "second backup in the same hour"
[ "$(find "$home/bk" -mindepth 2 -maxdepth 2 -type d | wc -l)" = 1 ] || fail "more than one copy"
find "$home/bk" -name Zolvent.MDB | grep -q . || fail "repository not copied"
find "$home/bk" -name "ArchivioTabelleCampi($id).txt" | grep -q . || fail "LOG not copied"
echo ok
