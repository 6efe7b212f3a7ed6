#!/usr/bin/env bash
# The lesson browser of the real program: with the interval exercise chosen,
# File, Open shows the browser with its page drawn; a click on the list's
# second lesson loads it and the page shows its name; OK closes the browser
# and the main window takes the menu keys again.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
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

# OK closes the browser; the main window takes the menu keys again.
xdotool mousemove $((BX + 750)) $((BY + 422)) click 1
for _ in $(seq 50); do
  [ -z "$(browser_window)" ] && break
  sleep 0.1
done
[ -z "$(browser_window)" ] || fail "OK did not close the browser"
menu_keys Escape
echo "PASS"
