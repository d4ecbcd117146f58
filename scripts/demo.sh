#!/usr/bin/env bash
# The main job on the bundled sample Esempio.mdb: a program folder in demo/, a project for the
# sample, its structure read into the repository, every table and query ticked, the site
# generated into demo/www/Esempio.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
zolvent="$PWD/$build/bin/zolvent"
sample="$PWD/$build/bin/Esempio.mdb"
[ -f "$sample" ] || { echo "demo: $sample is missing (the build makes it)" >&2; exit 1; }

rm -rf demo
mkdir -p demo/www
home="$PWD/demo"
z() { "$zolvent" --home "$home" "$@"; }

z init
id=$(z project add --name Esempio --source "$sample" --server-dir "$home/www/mdb-database" \
       --dest "$home/www/Esempio" --author "Zolvent demo" --rows 20)
echo "Progetto $id creato per $sample"
z --yes import "$id"
z select "$id" --all
z --no generate "$id"
echo
echo "Sito generato in $home/www/Esempio:"
ls "$home/www/Esempio"
password=$(sed -n 's/^PasswordIniziale *= *//p' "$home/Zolvent.ini" | tr -d '\r')
echo
echo "Per vedere il sito:"
# The local preview, where this build has it.
if "$zolvent" help preview >/dev/null 2>&1; then
  echo "  qui:    $zolvent --home $home preview $id"
fi
echo "  su IIS: il sito è ASP classico; come pubblicarlo lo dice il manuale"
echo "          $home/www/Esempio/Log/Manuale_Installazione_IIS.docx (poi http://localhost/Esempio/Default.asp)"
echo "  accesso: utente admin, password $password (in $home/Zolvent.ini)"
echo "  finestre: $zolvent --home $home   (su uno schermo: progetto $id, menu Seleziona Progetto Corrente)"
echo
echo "Cartella del programma: $home  (zolvent --home $home --help per tutti i comandi)"
echo "Anteprima del sito: $zolvent --home $home preview $id --open"
