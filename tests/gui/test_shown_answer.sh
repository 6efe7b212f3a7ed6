#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The right answer shown beside a wrong one on the staff of the real program
# under Xvfb: Intervals, Listening; a wrong answer by its key, then the
# answer shown (key A). In a screenshot the student's note (red-circled,
# dark) and the right one (green) stand in columns of their own that do
# not overlap.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
source "$(dirname "$0")/exercises_lib.sh"
start_xvfb

data="$TMP_ROOT/data"
wav="$TMP_ROOT/out.wav"
mkdir -p "$data"
start_recording_program "$data" "$wav"
canvas_origin
canvas_size

key() { xdotool key --window "$WINDOW" "$@"; }

choose_listening 1
question_sounded 1
mapfile -t heard < <(heard_question "$wav" interval 0)
interval=$((heard[1] - heard[0]))
interval=${interval#-}
echo "question: ${heard[*]} ($interval semitones)"
# Lesson 1's buttons: "Second" (key 1) and "Third" (key 2): the other one is wrong.
if ((interval <= 2)); then key 2; else key 1; fi
wait_for_face
wait_for_next_trace "^ready: queue idle$"
key a
wait_for_next_trace "^ready: answer shown$"
wait_for_next_trace "^ready: queue idle$"
screenshot "$TMP_ROOT/shown.png"

# The staff window of the intervals: x 450-680, y 280-480 on the canvas.
# Dark and green pixels that are not part of a staff or ledger line (a
# horizontal run of 30 pixels or more) are notes, the clef and accidentals:
# the rightmost group of dark columns is the student's note, the green ones
# the answer.
read -r dark_from dark_to dark_count green_from green_to green_count < <($PY - "$TMP_ROOT/shown.png" "$OX" "$OY" <<'PYEOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
ox, oy = int(sys.argv[2]), int(sys.argv[3])
x0, x1, y0, y1 = 452, 678, 282, 478
px = im.load()
def dark(p): return max(p) < 60
def green(p): return p[1] > 100 and p[0] < 60 and p[2] < 120 and p[1] - p[2] > 40
dark_cols, green_cols = {}, {}
for y in range(y0, y1):
    row = [px[ox + x, oy + y] for x in range(x0, x1)]
    x = 0
    while x < len(row):
        if not (dark(row[x]) or green(row[x])):
            x += 1
            continue
        end = x
        while end < len(row) and (dark(row[end]) or green(row[end])):
            end += 1
        if end - x < 30:
            for c in range(x, end):
                counts = dark_cols if dark(row[c]) else green_cols
                counts[x0 + c] = counts.get(x0 + c, 0) + 1
        x = end
# Groups of dark columns with gaps of 3 or more between them.
cols = sorted(dark_cols)
groups = []
for c in cols:
    if groups and c - groups[-1][-1] < 3:
        groups[-1].append(c)
    else:
        groups.append([c])
last = groups[-1] if groups else [0]
g = sorted(green_cols) or [0]
print(last[0], last[-1], sum(dark_cols.get(c, 0) for c in last), g[0], g[-1], sum(green_cols.values()))
PYEOF
)
echo "student's note: columns $dark_from-$dark_to ($dark_count pixels); answer: $green_from-$green_to ($green_count pixels)"
((green_count > 100)) || fail "the staff shows no green answer ($green_count green pixels)"
((dark_count > 100)) || fail "the student's note is not to be seen beside the answer ($dark_count dark pixels)"
((green_from > dark_to)) ||
  fail "the answer (columns $green_from-$green_to) overlaps the student's note (columns $dark_from-$dark_to)"
stop_recording_program
echo "PASS"
