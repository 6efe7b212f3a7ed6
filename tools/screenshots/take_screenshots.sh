#!/usr/bin/env bash
# Takes the screenshots the AppStream data and the README show, of the real
# program under Xvfb, into packaging/screenshots/. The PNGs are committed;
# run this again when the exercise screen changes.
# Usage: tools/screenshots/take_screenshots.sh [path/to/zelvio]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
PROGRAM="${1:-$ROOT/build/src/app/zelvio}"
OUT="$ROOT/packaging/screenshots"
source "$ROOT/tests/gui/lib.sh"
unset ZELVIO_TRACE
start_xvfb

# menu KEYS...: opens the menu bar and walks it with the keys given.
menu() {
  xdotool windowactivate --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
  xdotool key --window "$WINDOW" F10
  sleep 0.5
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.3
  done
}

# shot NAME: the main window, menu bar included, once the question has played.
shot() {
  sleep 4
  import -window "$WINDOW" "$TMP_ROOT/shot.png"
  convert "$TMP_ROOT/shot.png" -strip -define png:compression-level=9 "$OUT/$1.png"
  echo "$OUT/$1.png: $(identify -format '%wx%h' "$OUT/$1.png"), $(stat -c %s "$OUT/$1.png") bytes"
}

mkdir -p "$TMP_ROOT/data"
start_program "$TMP_ROOT/data"
menu Right Down Right Return
shot intervals
stop_program

start_program "$TMP_ROOT/data"
menu Right Down Down Right Down Return
shot chord-dictation
stop_program
