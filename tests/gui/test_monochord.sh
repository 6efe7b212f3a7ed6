#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with the monochord chosen in the settings
# (key "Instrument" = 1 of section "Allgemein") and its sound recorded: the
# board replaces the keyboard, and a press on the string sounds its segment's
# note once, however long the button is held.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
start_xvfb

# A first start provisions the data folder; then the monochord is chosen.
data="$TMP_ROOT/data"
mkdir -p "$data"
start_recording_program "$data" "$TMP_ROOT/first.wav"
stop_recording_program
settings="$data/Karmund/Zelvio/Zelvio.Ini"
sed -i 's/^\[Allgemein\]\r$/[Allgemein]\r\nInstrument=1\r/' "$settings"
grep -q $'^Instrument=1\r$' "$settings" || fail "could not choose the monochord: $(cat -A "$settings")"

wav="$TMP_ROOT/out.wav"
start_recording_program "$data" "$wav"
canvas_origin
show_exercise_screen
# The board's maple, where the keyboard's dark panel would be. The probe walks
# one fret spacing (22 pixels) so that a fret line under one point does not
# matter; a busy machine may still be fading the screen in: look a few times.
maple=0
for _ in $(seq 10); do
  screenshot "$TMP_ROOT/board.png"
  for x in $(seq 240 2 262); do
    board=$(canvas_pixel "$TMP_ROOT/board.png" "$x" 570)
    IFS=, read -r r g b <<<"$board"
    if ((r > 200 && g > 180 && r - b > 40)); then maple=1; break; fi
  done
  ((maple)) && break
  sleep 0.5
done
((maple)) || fail "no monochord board on the canvas: $board"

# Held for a second and a half, moved along the string on the way: one note.
# The sleeps are the hand's own time: the hold is what is tested.
xdotool mousemove $((OX + 450)) $((OY + 600))
sleep 0.2
xdotool mousedown 1
sleep 0.8
xdotool mousemove $((OX + 470)) $((OY + 600))
sleep 0.7
xdotool mouseup 1
# The sample rings on after the program's last fade step: the recording
# needs the quiet before the next onset.
sleep 2.2
# A second press, further right, recorded until the program has ended it.
xdotool mousemove $((OX + 550)) $((OY + 600))
sleep 0.1
trace_mark
xdotool mousedown 1
sleep 0.3
xdotool mouseup 1
wait_for_next_trace "^ready: queue idle$"
stop_recording_program

notes=$($PY "$GUI_DIR/recorded_audio.py" notes "$wav")
echo "recorded notes (onset s, MIDI pitch):"
echo "$notes"
heard=$(awk '{printf "%s%d", (NR > 1 ? " " : ""), int($2 + 0.5)}' <<<"$notes")
# x 450 is note (450 - 59) div 22 + 8 = 25, x 550 note 30: MIDI 73 and 78.
[ "$heard" = "73 78" ] || fail "heard '$heard', expected '73 78'"
echo "PASS"
