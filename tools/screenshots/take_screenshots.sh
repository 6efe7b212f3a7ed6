#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the screenshots the AppStream data and the README show, of the real
# program under Xvfb, into packaging/screenshots/. The PNGs are committed;
# run this again when the exercise screen changes.
# Usage: tools/screenshots/take_screenshots.sh [path/to/zelvio]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
PROGRAM="${1:-$ROOT/build/src/app/zelvio}"
OUT="$ROOT/packaging/screenshots"
source "$ROOT/tests/gui/lib.sh"
# The readiness lines tell when a screen is worth a picture.
export ZELVIO_TRACE=1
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

# The right answer shown after a mistake: Intervals, Listening, answered by
# key 1 ("Second") until that is wrong, then key A. The readiness lines
# tell right from wrong.
start_program "$TMP_ROOT/data"
menu Right Down Right Return
wait_for_trace "^ready: question 1$"
for n in $(seq 2 30); do
  wait_for_next_trace "^ready: queue idle$" 200
  xdotool key --window "$WINDOW" 1
  wait_for_next_trace "^ready: smiley [12]$"
  if grep -q "^ready: smiley 2$" <(sed -n "${TRACE_AT}p" "$TMP_ROOT/program.out"); then break; fi
  wait_for_trace "^ready: question $n$"
done
wait_for_next_trace "^ready: queue idle$" 200
xdotool key --window "$WINDOW" a
wait_for_next_trace "^ready: answer shown$"
xdotool mousemove 5 5
sleep 2
import -window "$WINDOW" "$TMP_ROOT/shot.png"
convert "$TMP_ROOT/shot.png" -strip -define png:compression-level=9 "$OUT/answer-shown.png"
echo "$OUT/answer-shown.png: $(identify -format '%wx%h' "$OUT/answer-shown.png")"

# The statistics window of those answers, opened with its key.
xdotool key --window "$WINDOW" ctrl+t
wait_for_next_trace "^ready: statistics shown$"
sleep 1
stats=$(window_named "Statistics")
[ -n "$stats" ] || fail "no statistics window"
import -window "$stats" "$TMP_ROOT/shot.png"
convert "$TMP_ROOT/shot.png" -strip -define png:compression-level=9 "$OUT/statistics.png"
echo "$OUT/statistics.png: $(identify -format '%wx%h' "$OUT/statistics.png")"
stop_program
