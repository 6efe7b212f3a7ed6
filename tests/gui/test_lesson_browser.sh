#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The lesson browser of the real program: with the interval exercise chosen,
# File, Open shows the browser with its page drawn; a click on the list's
# second lesson loads it and the page shows its name; OK closes the browser,
# the new lesson asks its first question and the main window takes the menu
# keys again. Then, adjusting (button 30), a lesson picked and OK load it
# without asking: Next, Help and Repeat stay grey and no question comes.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
source "$(dirname "$0")/exercises_lib.sh"
start_xvfb

# browser_window: the shown lesson browser, or nothing.
browser_window() { window_named "Change exercise..."; }

data="$TMP_ROOT/data"
folder="$data/Karmund/Zelvio"
start_program "$data"

# Theme, Intervals, Listening.
menu_keys Right Down Right Return
wait_for_trace "^ready: question 1$"

# File, Open.
trace_mark
menu_keys Down Return
wait_for_next_trace "^ready: page Lektion\.html$"
BROWSER=$(browser_window)
[ -n "$BROWSER" ] || fail "no lesson browser is shown"
grep -q 'charset=utf-8' "$folder/Lektion.html" || fail "the page does not say it is UTF-8"

# The geometry's WINDOW must not replace the main window's.
main=$WINDOW
eval "$(xdotool getwindowgeometry --shell "$BROWSER")"
WINDOW=$main
BX=$X
BY=$Y

# The list: panel at 5,5, list at 8,55 inside it, 360 wide (the borders
# move it by a few pixels). The current
# lesson (the first) is selected: its band, in a column right of the text,
# tells the height of an item.
import -window root "$TMP_ROOT/screen.png"
read -r band_top band_rows < <(selected_band "$TMP_ROOT/screen.png" $((BX + 13 + 330)) $((BY + 60)))
[ -n "${band_rows:-}" ] && ((band_rows >= 10 && band_rows <= 60)) ||
  fail "no selected item of a plausible height in the list (from ${band_top:-?}, ${band_rows:-?} rows)"

# The second item is lesson 2: the list is in lesson-number order.
name=$(/usr/bin/python3 - "$folder/Lektionen.ini" <<'PYEOF'
import sys
raw = open(sys.argv[1], "rb").read()
text = raw[3:].decode("utf-8") if raw.startswith(b"\xef\xbb\xbf") else raw.decode("latin-1")
inside = False
for line in text.split("\r\n"):
    if line.startswith("["):
        inside = line.strip() == "[Intervall 2]"
    elif inside and line.startswith("Name="):
        print(line[5:])
        break
PYEOF
)
[ -n "$name" ] || fail "the lesson file has no lesson 2 of intervals"
trace_mark
xdotool mousemove $((BX + 13 + 100)) $((BY + 60 + band_top + band_rows + band_rows / 2)) click 1
wait_for_next_trace "^ready: lesson 2 loaded$"
wait_for_next_trace "^ready: page Lektion\.html$"
grep -qF " $name" "$folder/Lektion.html" || fail "the page does not show lesson 2's name '$name'"

# close_browser: OK, and waits until the browser is gone.
close_browser() {
  xdotool mousemove $((BX + 750)) $((BY + 422)) click 1
  for _ in $(seq 50); do
    [ -z "$(browser_window)" ] && break
    sleep 0.1
  done
  [ -z "$(browser_window)" ] || fail "OK did not close the browser"
}

# OK closes the browser and the new lesson asks; the main window takes the
# menu keys again.
close_browser
wait_for_next_trace "^ready: question 2$"
wait_for_next_trace "^ready: queue idle$"
menu_keys Escape
canvas_origin
# A click on an empty part of the canvas closes what the menu keys left open.
click_canvas 600 100
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | grep -vx "$WINDOW" || true)" ] && break
  sleep 0.1
done

# brightness FILE X Y W H: the mean brightness (0-255) of a canvas region of
# a screenshot. The control buttons are drawn darker when they cannot be used.
brightness() {
  $PY -c "
from PIL import Image, ImageStat
im = Image.open('$1').convert('L').crop(($OX + $2, $OY + $3, $OX + $2 + $4, $OY + $3 + $5))
print(int(ImageStat.Stat(im).mean[0]))"
}
# The control buttons 30 (Practice/Adjust), 32 (Next), 33 (Help), 34
# (Repeat) stand at canvas x 40, 310, 445, 580 and y 20, 130 x 56 each.
controls() {
  screenshot "$1"
  for x in 310 445 580; do brightness "$1" $((x + 10)) 26 110 44; done
}
mapfile -t usable < <(controls "$TMP_ROOT/practising.png")
click_canvas 105 48
sleep 0.5
mapfile -t adjusting < <(controls "$TMP_ROOT/adjusting.png")
for i in 0 1 2; do
  ((adjusting[i] < usable[i] - 10)) ||
    fail "adjusting did not grey the controls out: ${usable[*]} before, ${adjusting[*]} after"
done

# Adjusting, the first lesson picked (the item above the second) and OK.
trace_mark
menu_keys Down Return
wait_for_next_trace "^ready: page Lektion\.html$"
[ -n "$(browser_window)" ] || fail "no lesson browser is shown for the second time"
xdotool mousemove $((BX + 13 + 100)) $((BY + 60 + band_top + band_rows / 2)) click 1
wait_for_next_trace "^ready: lesson 1 loaded$"
close_browser
# A question would come 300 ms after the close: time enough for it to show.
sleep 2
(($(trace_count "^ready: question 3$") == 0)) || fail "closing the browser asked a question while adjusting"
mapfile -t after < <(controls "$TMP_ROOT/after.png")
for i in 0 1 2; do
  ((after[i] <= adjusting[i] + 2)) || fail "Next, Help or Repeat became usable while adjusting: ${after[*]}"
done
echo "PASS"
