#!/usr/bin/env bash
# What a killed program leaves behind (a compaction's temp.mdb and journal, a half backup
# copy, a dead program's lock line, hidden temporary files of a generation run) is removed
# by the next start when older than it; files newer than the start, which a running
# program may be writing, stay. A compaction leaves the repository and its backup copy.
set -uo pipefail
zolvent=$(realpath "$1")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
z() { "$zolvent" --home "$home" "$@"; }

z init >/dev/null
mkdir -p "$home/www/Sito/Include"
z project add --name P --source "$home/none.mdb" --dest "$home/www/Sito" >/dev/null
mkdir -p "$home/Database/Backup"
old=("$home/Database/temp.mdb" "$home/Database/temp.mdb-journal" "$home/Database/Backup/Zolvent010120241200.MDB.part"
     "$home/www/Sito/.Default.asp.zolvent-tmp" "$home/www/Sito/Include/.Config.inc.zolvent-tmp")
new=("$home/www/Sito/Include/.Common.inc.zolvent-tmp")
kept=("$home/www/Sito/Default.asp" "$home/www/Sito/.nascosto")
for f in "${old[@]}" "${new[@]}" "${kept[@]}"; do echo x > "$f"; done
touch -d '1 hour ago' "${old[@]}" "${kept[@]}"
touch -d '1 hour' "${new[@]}" # written by a program that runs now
# A line of a program that no longer runs.
echo "999999999 0" > "$home/Database/Zolvent.ldb"

z project list >/dev/null || fail "project list"
for f in "${old[@]}"; do [ ! -e "$f" ] || fail "left behind: $f"; done
for f in "${new[@]}" "${kept[@]}"; do [ -e "$f" ] || fail "removed: $f"; done
[ ! -e "$home/Database/Zolvent.ldb" ] || ! grep -q 999999999 "$home/Database/Zolvent.ldb" || fail "dead lock line kept"

# A compaction: the repository, one whole backup copy, nothing else.
z --yes compact >/dev/null || fail "compact"
[ -f "$home/Database/Zolvent.MDB" ] || fail "no repository after compact"
copies=$(find "$home/Database/Backup" -name 'Zolvent*.MDB' | wc -l)
[ "$copies" -ge 1 ] || fail "no backup copy after compact"
find "$home/Database" -name '*.part' -o -name 'temp.mdb*' | grep -q . && fail "compaction leftovers"
z project show P >/dev/null || fail "project lost by compaction"

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo ok
