#!/usr/bin/env bash
# The main job on the bundled sample: a program folder in demo/, and what the program offers.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
zolvent="$build/bin/zolvent"
rm -rf demo
mkdir -p demo
"$zolvent" --home demo init
"$zolvent" --help
