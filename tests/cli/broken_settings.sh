#!/usr/bin/env bash
# Every command with a settings file that is missing, a folder, unreadable, garbage, empty or
# cut short, and with too few file descriptors: it ends with a message and an exit status (1
# for a broken settings file, which stays as it was), never with an exception that escapes
# (status 134) or a crash. Then the
# backup with nothing to back up, and relative paths of a project stored absolute.
set -uo pipefail
zolvent=$(realpath "$1")
fixtures=$2
root=$(mktemp -d)
trap 'chmod -R u+rwx "$root" 2>/dev/null; rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

source_db="$fixtures/querytest-v2000.mdb"
[ -f "$source_db" ] || source_db="$root/none.mdb"

# A program folder with a repository and one project, its settings file as `kind` says.
make_home() {
  local home=$1 kind=$2
  "$zolvent" --home "$home" init >/dev/null 2>&1 || return 1
  "$zolvent" --home "$home" project add --name P --source "$source_db" --dest "$home/site" >/dev/null 2>&1 || return 1
  rm -f "$home/Zolvent.ini"
  case $kind in
    missing) ;;
    folder) mkdir "$home/Zolvent.ini" ;;
    unreadable) printf '[Web]\r\nRadice=/srv\r\n' > "$home/Zolvent.ini"; chmod 000 "$home/Zolvent.ini" ;;
    garbage) head -c 3000 /dev/urandom > "$home/Zolvent.ini"; printf '\0' >> "$home/Zolvent.ini" ;;
    text) printf 'questo non è un file di impostazioni\r\n' > "$home/Zolvent.ini" ;;
    badnumber) printf '[Lettore]\r\nTempoMassimo=molto\r\n' > "$home/Zolvent.ini" ;;
    empty) : > "$home/Zolvent.ini" ;;
    cut) printf '[Web]\r\nRadice=/srv\r\n[Sito]\r\nChiaveCifratura=Abc' > "$home/Zolvent.ini" ;;
  esac
}

# command arguments | settings files that must give exit 1
commands=(
  "archive P"
  "backup"
  "compact"
  "generate P --no-aruba"
  "import P"
  "inspect $source_db"
  "process P"
  "project list"
  "rebuild P"
  "select P --all"
)
kinds=(missing folder garbage text badnumber empty cut)
[ "$(id -u)" != 0 ] && kinds+=(unreadable) # root reads a file of mode 000 all the same

n=0
for kind in "${kinds[@]}"; do
  for cmd in "${commands[@]}"; do
    n=$((n + 1))
    home="$root/h$n"
    make_home "$home" "$kind" || { fail "set-up of $kind"; continue; }
    before=$(cat "$home/Zolvent.ini" 2>/dev/null | md5sum)
    # shellcheck disable=SC2086
    err=$("$zolvent" --yes --home "$home" $cmd 2>&1 >/dev/null); status=$?
    if [ "$kind" != missing ] && [ "$before" != "$(cat "$home/Zolvent.ini" 2>/dev/null | md5sum)" ]; then
      fail "$cmd with a $kind settings file: the file was rewritten"
    fi
    [ -e "$home/Zolvent.ini.bak" ] && fail "$cmd with a $kind settings file: a .bak was made"
    case $kind in
      missing)
        [ "$status" -le 2 ] || fail "$cmd with no settings file: status $status: $err" ;;
      *)
        [ "$status" = 1 ] || fail "$cmd with a $kind settings file: status $status, not 1: $err"
        grep -q "Zolvent.ini" <<<"$err" || fail "$cmd with a $kind settings file: no message naming it: $err" ;;
    esac
    grep -q "terminate called" <<<"$err" && fail "$cmd ($kind): an exception escaped"
  done
done

# Out of file descriptors: whatever fails first, a message and a status, no abort.
home="$root/fd"
make_home "$home" missing
for cmd in "${commands[@]}"; do
  # shellcheck disable=SC2086
  err=$( (ulimit -n 12; "$zolvent" --yes --home "$home" $cmd) 2>&1 >/dev/null); status=$?
  [ "$status" -le 2 ] || fail "$cmd with 12 file descriptors: status $status: $err"
done

# backup with nothing to copy: exit 1 and a message, for a missing repository, a folder in
# its place and garbage in its place.
for kind in missing folder garbage; do
  home="$root/bk-$kind"
  make_home "$home" missing
  printf '[Backup]\r\nRadice=%s\r\n' "$root/copies-$kind" > "$home/Zolvent.ini"
  rm -f "$home/Database/Zolvent.MDB"
  case $kind in
    folder) mkdir "$home/Database/Zolvent.MDB" ;;
    garbage) head -c 8192 /dev/urandom > "$home/Database/Zolvent.MDB" ;;
  esac
  out=$("$zolvent" --home "$home" backup 2>&1); status=$?
  [ "$status" = 1 ] || fail "backup with a $kind repository: status $status: $out"
  grep -q "nessun backup fatto" <<<"$out" || fail "backup with a $kind repository: $out"
  grep -q "Backup effettuato" <<<"$out" && fail "backup with a $kind repository reported a copy"
done

# A damaged repository: the message names it and says what to do; a read-only one (not for
# root, who writes all the same) says so.
home="$root/repo-garbage"
make_home "$home" missing
head -c 8192 /dev/urandom > "$home/Database/Zolvent.MDB"
out=$("$zolvent" --home "$home" project list 2>&1); status=$?
[ "$status" = 1 ] || fail "damaged repository: status $status"
grep -q "database dei progetti .*Zolvent.MDB è danneggiato: ripristinarlo da Database/Backup" <<<"$out" ||
  fail "damaged repository: $out"
if [ "$(id -u)" != 0 ]; then
  home="$root/repo-readonly"
  make_home "$home" missing
  chmod a-w "$home/Database/Zolvent.MDB" "$home/Database"
  out=$("$zolvent" --home "$home" project add --name Q --source "$source_db" 2>&1); status=$?
  chmod u+w "$home/Database/Zolvent.MDB" "$home/Database"
  [ "$status" = 1 ] || fail "read-only repository: status $status"
  grep -q "è in sola lettura" <<<"$out" || fail "read-only repository: $out"
fi

# Relative --source and --dest are stored absolute, resolved where they were typed.
home="$root/rel"
make_home "$home" missing
mkdir -p "$root/work/sub"
(cd "$root/work/sub" && "$zolvent" --home "$home" project set P --source ../db/x.mdb --dest sito >/dev/null) ||
  fail "project set with relative paths"
shown=$("$zolvent" --home "$home" project show P --json)
grep -q "\"$root/work/db/x.mdb\"" <<<"$shown" || fail "relative --source not stored absolute: $shown"
grep -q "\"$root/work/sub/sito\"" <<<"$shown" || fail "relative --dest not stored absolute: $shown"

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo ok
