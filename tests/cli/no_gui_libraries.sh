#!/usr/bin/env bash
# Commands that open no window load no GUI library and no Qt plugin: the windows are the
# program zolvent-windows, started only when zolvent runs without a command on a display.
set -euo pipefail
zolvent=$1
fixtures=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The libraries the dynamic loader opens (LD_DEBUG=files names each one as it is loaded).
loaded() { LD_DEBUG=files "$@" 2>&1 >/dev/null | sed -n 's/.*file=\([^ ]*\).*/\1/p' | sort -u; }
check() {
  local libs
  libs=$(loaded "$@")
  echo "$libs" | grep -q "libQt6Core" || fail "the loader trace shows no Qt Core for $*: $libs"
  if echo "$libs" | grep -E "libQt6(Gui|Widgets|XcbQpa|OpenGL)|libGL|libxcb|/plugins/(platforms|platformthemes|imageformats|iconengines|styles|xcbglintegrations)/"; then
    fail "$* loads a GUI library or plugin"
  fi
}
check "$zolvent" --version
check "$zolvent" --help
check "$zolvent" --home "$home" init
if [ -f "$fixtures/northwind.mdb" ]; then
  check "$zolvent" inspect "$fixtures/northwind.mdb" --json
fi
# Without a command but with a display, the windows program is started in its place.
[ -x "$(dirname "$zolvent")/zolvent-windows" ] || fail "no zolvent-windows beside zolvent"
echo ok
