#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The settings window of the real program under Xvfb, with a JACK dummy
# server as the MIDI system: Options, Parameter opens it over the exercise;
# the monochord chosen there replaces the keyboard at once; a MIDI input port
# chosen in its list delivers a JACK keyboard's note to the input test, whose
# light turns green; German chosen in the language list changes the title
# and the menu bar at once. Escape closes it after a click on a page icon.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
source "$(dirname "$0")/jack_lib.sh"
start_xvfb
start_jack
# A keyboard that plays middle C (velocity 64) every quarter second.
jack_midiseq zkeys 11025 0 60 5000 >/dev/null 2>&1 &
PIDS+=($!)
CLIENT_PIDS+=($!)
wait_for_port zkeys:out
# A second keyboard that stays silent (one note-on of velocity 0 a minute):
# the list has a choice to make.
jack_midiseq zidle 2646000 0 84 0 >/dev/null 2>&1 &
PIDS+=($!)
CLIENT_PIDS+=($!)
wait_for_port zidle:out

data="$TMP_ROOT/data"
mkdir -p "$data"
settings="$data/Karmund/Zelvio/Zelvio.Ini"
start_recording_program "$data" "$TMP_ROOT/out.wav"
show_exercise_screen
canvas_origin
# The English menu bar, for the comparison at the end.
screenshot "$TMP_ROOT/before.png"

# open_settings: Options, Parameter; sets SX, SY to the screen position of
# the window's client area (below its page toolbar) and TX, TY to its toolbar's.
open_settings() {
  trace_mark
  menu_keys Right Right Down Down Return
  wait_for_next_trace "^ready: settings shown$"
  local id=""
  for _ in $(seq 50); do
    id=$(window_named "Program settings" "Programmeinstellungen")
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no settings window appeared"
  # The geometry's WINDOW must not replace the main window's.
  local main=$WINDOW
  eval "$(xdotool getwindowgeometry --shell "$id")"
  WINDOW=$main
  ((WIDTH == 600)) || fail "the settings window is $WIDTH pixels wide, not 600"
  TX=$X TY=$Y SX=$X SY=$((Y + HEIGHT - 400))
  ((HEIGHT > 400)) || fail "the settings window has no room for its toolbar: $WIDTH x $HEIGHT"
}
click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.5
}
# The page toolbar's icons are 48 pixels and more apart: gear, a separator, IN, OUT.
tool() {
  local x
  case "$1" in general) x=34 ;; in) x=108 ;; out) x=170 ;; esac
  click_at $((TX + x)) $((TY + 30))
}
# pick_in_list X Y KEY...: opens the drop-down list at client X, Y and chooses with the keys.
pick_in_list() {
  local x=$1 y=$2
  shift 2
  click_at $((SX + x)) $((SY + y))
  xdotool key "$@"
  sleep 0.5
}
setting() { tr -d '\r' <"$settings" | sed -n "s/^$1=//p" | tail -1; }

# The monochord, chosen on the general page, replaces the keyboard at once.
open_settings
click_at $((SX + 41)) $((SY + 95))
[ "$(setting Instrument)" = 1 ] || fail "the monochord radio wrote no Instrument=1: $(cat -A "$settings")"
click_at $((SX + 449)) $((SY + 371))
maple=0
for _ in $(seq 10); do
  screenshot "$TMP_ROOT/board.png"
  for x in $(seq 240 2 262); do
    IFS=, read -r r g b <<<"$(canvas_pixel "$TMP_ROOT/board.png" "$x" 570)"
    if ((r > 200 && g > 180 && r - b > 40)); then maple=1; break; fi
  done
  ((maple)) && break
  sleep 0.5
done
((maple)) || fail "the monochord did not replace the keyboard"

# The input page: the JACK keyboard chosen in the MIDI input list lights the
# input test green. The list names every JACK output port: walk it until the
# keyboard's is chosen. Each choice puts the light back to red.
open_settings
tool in
trace_mark
for step in $(seq 6); do
  pick_in_list 440 50 Down Return
  [ "$(setting MidiInDevice)" = "zkeys:out" ] && break
  pick_in_list 440 50 Home Return
  for _ in $(seq "$step"); do pick_in_list 440 50 Down Return; done
  [ "$(setting MidiInDevice)" = "zkeys:out" ] && break
done
[ "$(setting MidiInDevice)" = "zkeys:out" ] || fail "the keyboard's port could not be chosen: $(cat -A "$settings")"
# Red from the last choice, then green from the keyboard's notes.
last_red=$(awk '/^ready: traffic light 0$/ { n = NR } END { print n + 0 }' "$TMP_ROOT/program.out")
((last_red > TRACE_AT)) || fail "choosing the port did not reset the light"
TRACE_AT=$last_red
wait_for_next_trace "^ready: traffic light 2$"
sleep 0.5
screenshot "$TMP_ROOT/light.png"
read -r lamp < <($PY - "$TMP_ROOT/light.png" $((SX + 39)) $((SY + 310)) <<'PYEOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
x, y = int(sys.argv[2]), int(sys.argv[3])
# The brightest green in the lamp's square.
print(max(g - max(r, b) for r, g, b in (im.getpixel((x + dx, y + dy)) for dx in range(-8, 9) for dy in range(-8, 9))))
PYEOF
)
((lamp > 80)) || fail "the green lamp is not lit on the screen (green lead $lamp)"

# The general page: German from the language list changes the title and the
# menu bar at once.
tool general
pick_in_list 320 215 Down Return
wait_for_next_trace '^ready: language 1, menu "Datei   "$'
for _ in $(seq 20); do
  title=$(xdotool getwindowname "$WINDOW")
  [[ "$title" == *"Gehörbildung"* ]] && break
  sleep 0.1
done
[[ "$title" == *"Gehörbildung"* ]] || fail "the title stayed \"$title\""
[ "$(setting Sprache)" = 1 ] || fail "the language list wrote no Sprache=1"
# OK uncovers the menu bar.
click_at $((SX + 449)) $((SY + 371))
screenshot "$TMP_ROOT/after.png"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
changed=$($PY - "$TMP_ROOT/before.png" "$TMP_ROOT/after.png" "$X" "$Y" <<'PYEOF'
import sys
from PIL import Image, ImageChops
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
x, y = int(sys.argv[3]), int(sys.argv[4])
# The menu bar's left part, where the menus' names stand.
box = (x, y, x + 400, y + 24)
print(1 if ImageChops.difference(a.crop(box), b.crop(box)).getbbox() else 0)
PYEOF
)
((changed)) || fail "the menu bar did not change on the screen"

# Escape closes the window after a click on a page icon as after any other
# control: the toolbar keeps no focus.
for page in in out general; do
  open_settings
  tool "$page"
  xdotool key Escape
  for _ in $(seq 30); do
    [ -z "$(window_named "Program settings" "Programmeinstellungen")" ] && break
    sleep 0.1
  done
  [ -z "$(window_named "Program settings" "Programmeinstellungen")" ] ||
    fail "Escape did not close the settings window after a click on its $page page icon"
done
echo "PASS"
