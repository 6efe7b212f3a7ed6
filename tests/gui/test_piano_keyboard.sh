#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with its sound recorded: a mouse click on a
# key of the on-screen keyboard sounds that key's pitch, once per press; the
# key is drawn down while the button is held and keeps its mark afterwards.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
start_xvfb

data="$TMP_ROOT/data"
wav="$TMP_ROOT/out.wav"
mkdir -p "$data"
start_recording_program "$data" "$wav"
canvas_origin
show_exercise_screen

# The keyboard is shown: the top key (note 36, which a question never starts
# on, so it is not marked yet) is plain ivory.
screenshot "$TMP_ROOT/up.png"
key_point 36
up=$(canvas_pixel "$TMP_ROOT/up.png" 650 670)
IFS=, read -r r g b <<<"$up"
((r > 200 && r - g < 10 && r - b < 12)) || fail "no plain keyboard key at the top key: $up"

# Held down, the key is drawn pressed: its shading pieces darken it. Once
# released it keeps only its mark (the note is the answer entered).
xdotool mousemove $((OX + KX)) $((OY + KY))
sleep 0.2  # a hand rests on the key before it presses
xdotool mousedown 1
wait_for_next_trace "^ready: keys held 36$"
screenshot "$TMP_ROOT/down.png"
xdotool mouseup 1
wait_for_next_trace "^ready: keys held none$"
screenshot "$TMP_ROOT/released.png"
cat >"$TMP_ROOT/compare.py" <<'PYEOF'
import sys
from PIL import Image
root, ox, oy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
up, down, rel = (Image.open(f"{root}/{n}.png").convert("RGB") for n in ("up", "down", "released"))
# The top key: columns 638-662, rows 568-694 of the canvas.
pressed = sum(1 for x in range(ox + 638, ox + 663) for y in range(oy + 568, oy + 695)
              if max(abs(p - q) for p, q in zip(rel.getpixel((x, y)), down.getpixel((x, y)))) > 8)
# The mark tints the key's lower part towards (222, 55, 0).
r, g, b = rel.getpixel((ox + 650, oy + 670))
print(pressed, int(r > 200 and r - g > 20 and r - b > 30))
PYEOF
read -r pressed marked < <($PY "$TMP_ROOT/compare.py" "$TMP_ROOT" "$OX" "$OY")
[[ $pressed -gt 200 ]] || fail "the held key is not drawn pressed ($pressed pixels differ from the released key)"
[[ $marked -eq 1 ]] || fail "the released key is not marked"
# The sample rings on after the program's last fade step: the recording
# needs the quiet before the next onset.
sleep 1.8

# Two more keys: the lowest and one in the middle; each note dies away before the next.
for note in 0 19; do
  key_point $note
  xdotool mousemove $((OX + KX)) $((OY + KY))
  sleep 0.1  # a hand's click: a rest, a short hold
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  sleep 2.2  # the note dies away, as above
done
stop_recording_program

notes=$($PY "$GUI_DIR/recorded_audio.py" notes "$wav")
echo "recorded notes (onset s, MIDI pitch):"
echo "$notes"
heard=$(awk '{printf "%s%d", (NR > 1 ? " " : ""), int($2 + 0.5)}' <<<"$notes")
# Notes 36, 0 and 19 are MIDI notes 84, 48 and 67.
[ "$heard" = "84 48 67" ] || fail "heard '$heard', expected '84 48 67'"
echo "PASS"
