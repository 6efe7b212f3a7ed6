# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers of the exercise tests of the real program: choosing a theme from
# the menu, hearing the question in the recording, finding the answer buttons
# and reading the smiley from the screen. Source after instruments_lib.sh.

# choose_listening GROUP: Theme, GROUP-th entry (1 intervals, 2 chords), Listening.
choose_listening() {
  local keys=(Right)
  for _ in $(seq "$1"); do keys+=(Down); done
  menu_keys "${keys[@]}" Right Return
}

# question_sounded N: waits until the run's N-th question has been asked and
# the playback queue has run dry after it: its notes have sounded out.
question_sounded() {
  wait_for_trace "^ready: question $1$"
  wait_for_next_trace "^ready: queue idle$"
}

# wait_for_face: waits until the smiley shows a face other than the neutral
# one, fully faded in, after the line the last wait found.
wait_for_face() { wait_for_next_trace "^ready: smiley [1-9]$"; }

# canvas_size: sets CW, CH to the main window's client size.
canvas_size() {
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  CW=$WIDTH
  CH=$HEIGHT
}

# heard_question WAV KIND [AFTER]: the pitches (MIDI) of the notes of the
# last question heard that starts AFTER seconds into the recording or later,
# one per line: the notes start together after a silence, 500 ms (intervals)
# or 250 ms (chords) apart.
heard_question() {
  $PY - "$GUI_DIR" "$1" "$2" "${3:-0}" <<'PYEOF'
import sys
sys.path.insert(0, sys.argv[1])
import recorded_audio as ra
spacing, count = {"interval": (0.5, 2), "chord": (0.25, 4)}[sys.argv[3]]
rate, mono, t0 = ra.last_note_start(sys.argv[2], float(sys.argv[4]), following=spacing * count)
if t0 is None:
    sys.exit("no question heard in the recording")
firsts = [t0 + int(i * spacing * rate) for i in range(count)]
for p in ra.pitches(rate, mono, firsts, length=spacing - 0.05):
    print(round(p))
PYEOF
}

# recorded_seconds WAV: how much the recording holds so far.
recorded_seconds() {
  $PY - "$GUI_DIR" "$1" <<'PYEOF'
import sys
sys.path.insert(0, sys.argv[1])
import recorded_audio as ra
rate, mono = ra.read(sys.argv[2])
print(f"{len(mono) / rate:.2f}")
PYEOF
}

# answer_buttons FILE: the canvas y centres of the answer buttons shown, from
# the bottom up (the order they are stacked in), found in the button column.
answer_buttons() {
  $PY - "$1" "$OX" "$OY" "$CW" "$CH" <<'PYEOF'
import sys
from PIL import Image
path, ox, oy, cw, ch = sys.argv[1], *map(int, sys.argv[2:])
im = Image.open(path).convert("RGB")
x = ox + cw - 200 + 20  # inside the buttons, left of their captions
panel = (64, 75, 108)
runs, start = [], None
for y in range(0, ch):
    p = im.getpixel((x, oy + y))
    on = max(abs(a - b) for a, b in zip(p, panel)) > 30
    if on and start is None:
        start = y
    if not on and start is not None:
        if y - start >= 30:
            runs.append((start + y) // 2)
        start = None
for y in reversed(runs):
    print(y)
PYEOF
}

# smiley_face FILE: which face the screenshot shows: "laughing", "sad" or
# "neutral", by the closest of the archive's face images.
smiley_face() {
  $PY - "$1" "$OX" "$OY" "$CW" "$GUI_DIR/../../assets/images" <<'PYEOF'
import sys
from PIL import Image
path, ox, oy, cw, images = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
shot = Image.open(path).convert("RGB")
x0, y0 = ox + cw - 350 + 20, oy + 140
best = None
for name, file in (("laughing", "SmilyLacht.png"), ("sad", "SmilyTraurig.png"), ("neutral", "SmilyNeutralB.png")):
    face = Image.open(f"{images}/{file}").convert("RGBA")
    diff = n = 0
    for y in range(0, face.height, 2):
        for x in range(0, face.width, 2):
            r, g, b, a = face.getpixel((x, y))
            if a < 250:
                continue
            s = shot.getpixel((x0 + x, y0 + y))
            diff += abs(s[0] - r) + abs(s[1] - g) + abs(s[2] - b)
            n += 1
    score = diff / max(n, 1)
    if best is None or score < best[0]:
        best = (score, name)
print(best[1])
PYEOF
}

# region_digest FILE X Y W H: a digest of a canvas region of a screenshot.
region_digest() {
  $PY -c "
import hashlib
from PIL import Image
im = Image.open('$1').convert('RGB').crop(($OX + $2, $OY + $3, $OX + $2 + $4, $OY + $3 + $5))
print(hashlib.md5(im.tobytes()).hexdigest())"
}

# click_canvas X Y: a click as a hand makes it, resting before the press and
# holding the button a moment.
click_canvas() {
  xdotool mousemove $((OX + $1)) $((OY + $2))
  sleep 0.15
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
