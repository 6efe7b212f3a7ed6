#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The mouse of the lesson wizard's canvas stays the wizard's: with interval
# dictation running, clicks on the wizard's intro page (where a click does
# nothing), over where the main window's staff lies, neither write a note on
# the staff nor sound one.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
source "$(dirname "$0")/exercises_lib.sh"
start_xvfb

data="$TMP_ROOT/data"
mkdir -p "$data"
start_recording_program "$data" "$TMP_ROOT/out.wav"
show_exercise_screen
canvas_origin
# The staff's window on the canvas: 450, 280, 230 x 200.
screenshot "$TMP_ROOT/before.png"
staff_before=$(region_digest "$TMP_ROOT/before.png" 450 280 230 200)

# File, Create exercise: the wizard at its intro.
trace_mark
menu_keys Down Down Return
wait_for_next_trace "^ready: wizard step 0$"
id=""
for _ in $(seq 50); do
  id=$(window_named "Create lesson")
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || fail "no wizard window appeared"
main=$WINDOW
eval "$(xdotool getwindowgeometry --shell "$id")"
WINDOW=$main
WX=$X WY=$Y

# Clicks on the wizard's canvas (at 3, 3 of its client area, 634 wide) at
# the canvas points where, on the main canvas, the staff's second note
# column stands, high up on the staff (from y 301 the staff takes clicks).
trace_mark
for x in 600 615 630; do
  xdotool mousemove $((WX + 3 + x)) $((WY + 3 + 320))
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
done
[ "$(trace_count "^ready: wizard step [1-9]")" = 0 ] || fail "a click on the intro page moved the wizard on"
xdotool key Escape
for _ in $(seq 50); do
  [ -z "$(window_named "Create lesson")" ] && break
  sleep 0.1
done
[ -z "$(window_named "Create lesson")" ] || fail "Escape did not close the wizard"

# Away from the staff, whose notes show a preview under the mouse.
xdotool mousemove $((OX + 10)) $((OY + 10))
sleep 0.5
screenshot "$TMP_ROOT/after.png"
staff_after=$(region_digest "$TMP_ROOT/after.png" 450 280 230 200)
[ "$staff_before" = "$staff_after" ] || fail "the clicks on the wizard changed the main window's staff"
# A note sounded would have left the queue busy, then idle.
awk -v from="$TRACE_AT" 'NR > from && /^ready: queue idle$/ { found = 1 } END { exit found }' \
  "$TMP_ROOT/program.out" || fail "the clicks on the wizard sounded a note"
stop_recording_program
echo "PASS"
