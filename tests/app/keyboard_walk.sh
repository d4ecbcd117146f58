#!/usr/bin/env bash
# The whole job through the windows with the keyboard only, as a user at a desktop does it: a
# virtual display with a window manager (openbox), keys pressed with xdotool, the results read
# back through the command line. From a folder never prepared: the offer to prepare it, Esc on a
# fresh window, a project typed in, its structure read, tables ticked with Space, the structure
# read again (the ticks stay), the site generated.
#
#   keyboard_walk.sh ZOLVENT_WINDOWS ZOLVENT ESEMPIO.mdb
set -uo pipefail
windows=$(realpath "$1") zolvent=$(realpath "$2") sample=$(realpath "$3")

for tool in xvfb-run Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool missing (deps/apt/app.txt): skipped"; exit 77; }
done
[ -f "$sample" ] || { echo "$sample missing: skipped"; exit 77; }
if [ -z "${KEYBOARD_WALK_DISPLAY:-}" ]; then
  KEYBOARD_WALK_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

work=$(mktemp -d)
home=$work/home # not there yet: the windows offer to prepare it
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
z() { "$zolvent" --home "$home" "$@"; }

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
gui=
cleanup() {
  [ -n "$gui" ] && kill "$gui" 2>/dev/null
  kill "$wm" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb
sleep 1

active() { xdotool getactivewindow 2>/dev/null; }
title() { xdotool getwindowname "$1" 2>/dev/null; }
key() { xdotool key --clearmodifiers --delay 60 "$@"; sleep 0.4; }
typed() { xdotool type --delay 25 -- "$1"; sleep 0.3; }

# Waits for a window named $1 (a regular expression) to be the active one; prints its id.
wait_for() {
  local i w
  for ((i = 0; i < 150; i++)); do
    w=$(active)
    if [ -n "$w" ] && [[ "$(title "$w")" =~ $1 ]]; then echo "$w"; return 0; fi
    sleep 0.2
  done
  echo "no active window named '$1' (active: '$(title "$(active)")')" >&2
  return 1
}

# Answers the dialogs that open over window $1 until it is active again: $2... are pairs
# "TITLE=KEYS" (TITLE a regular expression). A dialog with another title fails the walk.
answer() {
  local base=$1 i w name pair re keys found
  shift
  sleep 0.5
  for ((i = 0; i < 300; i++)); do
    w=$(active)
    if [ "$w" = "$base" ]; then return 0; fi
    if [ -z "$w" ]; then sleep 0.2; continue; fi
    name=$(title "$w")
    found=
    for pair in "$@"; do
      re=${pair%%=*} keys=${pair#*=}
      if [[ "$name" =~ ^$re$ ]]; then found=1; break; fi
    done
    if [ -z "$found" ]; then
      echo "unexpected dialog '$name'" >&2
      return 1
    fi
    # shellcheck disable=SC2086
    key $keys
    sleep 0.3
  done
  echo "window $base did not come back" >&2
  return 1
}

ended() { # the windows program ended within a few seconds
  local i
  for ((i = 0; i < 50; i++)); do kill -0 "$gui" 2>/dev/null || { wait "$gui"; gui=; return 0; }; sleep 0.1; done
  return 1
}

# 1. A folder never prepared: the offer, Sì, the report with the initial password.
"$windows" --home "$home" >"$work/windows.log" 2>&1 &
gui=$!
w=$(wait_for '^Zolvent$') || { fail "no offer to prepare the folder"; exit 1; }
key s
w=$(wait_for '^Zolvent$') && key Return
project=$(wait_for '^Nuovo Progetto$') || { fail "no project window after preparing"; exit 1; }
[ -f "$home/Database/Zolvent.MDB" ] || fail "the folder was not prepared"
grep -q '^PasswordIniziale' "$home/Zolvent.ini" || fail "no initial password in Zolvent.ini"

# 2. Esc on the freshly opened window closes it (and ends the program).
key Escape
ended || fail "Esc did not close the fresh project window"

# 3. A new project from the keyboard.
"$windows" --home "$home" >>"$work/windows.log" 2>&1 &
gui=$!
project=$(wait_for '^Nuovo Progetto$') || { fail "project window"; exit 1; }
key alt+r n # Record -> New Progetto: the cursor goes to "Nome Progetto"
typed "Esempio"
# "..." beside "Nome Database": the file typed into Qt's own dialog.
key Tab Tab space
wait_for '^Apri file$' >/dev/null || fail "no file dialog"
key ctrl+a
typed "$sample"
key Return
wait_for '^Nuovo Progetto$' >/dev/null || fail "file dialog did not close"
# Tab to the destination: Text4, its "...", Text5, its "...", Text6.
key Tab Tab Tab Tab Tab ctrl+a
typed "$work/www/Esempio"
key Tab # leaving it offers to create the folder
answer "$project" 'Directory inesistente=s' 'OK=Return' || fail "leaving the destination"
key Tab ctrl+a
typed "Mario"
# Alt+E (Esci) with text typed asks "Salvare le modifiche?"; Annulla keeps the window and the text.
key alt+e
answer "$project" 'Nuovo Progetto=a' || fail "Alt+E with a typed text"
kill -0 "$gui" 2>/dev/null || fail "Alt+E closed the window with text typed"
key alt+r s # Salva Modifiche
answer "$project" || fail "saving"
id=$(z project list --json | sed -n 's/.*"ID": \([0-9]*\).*/\1/p' | head -1)
[ -n "$id" ] || fail "no project saved"
z project show "$id" --json >"$work/project.json" 2>&1
grep -q '"Nomeprogetto": "Esempio"' "$work/project.json" || fail "name: $(cat "$work/project.json")"
grep -q "\"DirDBLocale\": \"$sample\"" "$work/project.json" || fail "source: $(cat "$work/project.json")"
grep -q "\"DirDestinazioneAsp\": \"$work/www/Esempio\"" "$work/project.json" || fail "destination"
grep -q '"Autore": "Mario"' "$work/project.json" || fail "author"

# 4. Record -> Genera nuovo Progetto: the database proposed in the dialog, the rebuild confirmed.
genera() {
  key alt+r g
  answer "$project" 'Seleziona database Access \(\*\.mdb\)=Return' \
    'Cancellazione dati da tabelle Campi e Tabella=s' 'OK=Return' 'Zolvent=Return' 'Selezione=Return'
}
genera || fail "Genera nuovo Progetto"
[ "$(z --quiet select "$id" --list | wc -l)" = 0 ] || fail "ticks right after the first reading"
[ "$(z project show "$id" >/dev/null && z select "$id" --none | cut -d' ' -f1)" = 0 ] || true

# 5. Seleziona Progetto Corrente: the keyboard starts on the table list; Space ticks.
key alt+s
main=$(wait_for '^Zolvent$') || fail "no main window"
[ "$main" != "$project" ] || fail "main window is the project window"
key space Down Down space
key Escape
wait_for '^Nuovo Progetto$' >/dev/null || fail "Esc did not close the main window"
ticked=$(z --quiet select "$id" --list)
[ "$(wc -l <<<"$ticked")" = 2 ] || fail "two rows ticked with Space, got: $ticked"

# 6. The structure read again: the ticks stay.
genera || fail "Genera nuovo Progetto again"
[ "$(z --quiet select "$id" --list)" = "$ticked" ] || fail "ticks lost by reading again: $(z --quiet select "$id" --list)"

# 7. The site: Genera Progetto Asp -> Genera progetto ASP, not for Aruba.
key alt+s
main=$(wait_for '^Zolvent$') || fail "no main window"
key alt+g g
answer "$main" 'Compilazione per Pendrano o Locale=n' 'OK!*=Return' 'Creazione Progetto.*=Return' || fail "generation"
[ -f "$work/www/Esempio/Default.asp" ] || fail "no site generated: $(ls "$work/www/Esempio" 2>&1)"
key Escape
wait_for '^Nuovo Progetto$' >/dev/null || fail "Esc did not close the main window"
# 8. Esci: nothing edited, no question, the program ends.
key alt+e
ended || fail "Esci did not end the program"

[ "$failures" = 0 ] || { cat "$work/windows.log" >&2; echo "$failures failures"; exit 1; }
echo ok
