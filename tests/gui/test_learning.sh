#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb, its sound recorded, driven by the keyboard
# only: Intervals, Listening; a wrong answer by its key, then the right
# answer shown (heard in the recording, seen in green on the staff); further
# questions asked and answered by keys; the statistics window opened with
# its key and its pictures seen; then a second start that comes back to the
# same theme and lesson by itself.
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

# interval_of AFTER: the semitones of the last question heard from AFTER s on.
interval_of() {
  local heard
  mapfile -t heard < <(heard_question "$wav" interval "$1")
  local i=$((heard[1] - heard[0]))
  echo "${i#-}"
}
# Lesson 1's buttons: "Second" (key 1, the lower Id) and "Third" (key 2).
key_for() { if (($1 <= 2)); then echo 1; else echo 2; fi; }
other_key() { if (($1 <= 2)); then echo 2; else echo 1; fi; }

choose_listening 1
question_sounded 1
interval=$(interval_of 0)
echo "question 1: $interval semitones"
key "$(other_key "$interval")"
wait_for_face
face=$(smiley_face "$(screenshot "$TMP_ROOT/wrong.png"; echo "$TMP_ROOT/wrong.png")")
[[ $face == sad ]] || fail "after the wrong key the smiley is $face"

# The show-answer button is there now; its key plays and shows the answer,
# once the wrong answer's notes have sounded out.
wait_for_next_trace "^ready: queue idle$"
sleep 0.5
shown_at=$(recorded_seconds "$wav")
key a
wait_for_next_trace "^ready: answer shown$"
wait_for_next_trace "^ready: queue idle$"
again=$(interval_of "$shown_at")
[[ $again == "$interval" ]] || fail "the answer shown sounded $again semitones, the question $interval"
screenshot "$TMP_ROOT/shown.png"
green=$($PY - "$TMP_ROOT/shown.png" "$OX" "$OY" <<'PYEOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
ox, oy = int(sys.argv[2]), int(sys.argv[3])
# The staff window of the intervals: x 450-680, y 280-480 on the canvas.
n = sum(1 for y in range(280, 480) for x in range(450, 680)
        if (lambda p: p[1] > 100 and p[0] < 60 and p[2] < 120)(im.getpixel((ox + x, oy + y))))
print(n)
PYEOF
)
((green > 100)) || fail "the staff shows no green answer ($green green pixels)"
echo "answer shown: $again semitones, $green green pixels on the staff"

# Keys only: Return asks, the digit answers; three questions.
for n in 2 3 4; do
  asked_at=$(recorded_seconds "$wav")
  [[ $n == 2 ]] && key Return
  question_sounded "$n"
  interval=$(interval_of "$asked_at")
  key "$(key_for "$interval")"
  wait_for_face
  face=$(smiley_face "$(screenshot "$TMP_ROOT/q$n.png"; echo "$TMP_ROOT/q$n.png")")
  [[ $face == laughing ]] || fail "question $n ($interval semitones) answered by its key: the smiley is $face"
done
lines=$(grep -c '^A	' "$data/Karmund/Zelvio/Answers.log" || true)
[[ $lines == 5 ]] || fail "the answer log holds $lines answers, not 5 (wrong, shown, three right)"

# The statistics window, by its menu key, with its pictures.
key ctrl+t
wait_for_next_trace "^ready: statistics shown$"
sleep 0.5
stats=$(window_named "Statistics")
[[ -n $stats ]] || fail "no statistics window"
import -window "$stats" "$TMP_ROOT/statistics.png"
read -r bars cells < <($PY - "$TMP_ROOT/statistics.png" <<'PYEOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
px = list(im.getdata())
# The bars' green and the wrong cells' red, as the window draws them.
bars = sum(1 for p in px if abs(p[0] - 60) < 8 and abs(p[1] - 160) < 8 and abs(p[2] - 70) < 8)
cells = sum(1 for p in px if p[0] > 200 and p[0] - p[1] > 50 and p[0] - p[2] > 50)
print(bars, cells)
PYEOF
)
echo "statistics: $bars bar pixels, $cells red pixels"
((bars > 500)) || fail "the statistics window shows no bars"
((cells > 100)) || fail "the statistics window shows no wrong answers"
key --window "$stats" Escape
for _ in $(seq 50); do [[ -z $(window_named "Statistics") ]] && break; sleep 0.1; done
[[ -z $(window_named "Statistics") ]] || fail "Escape left the statistics window open"
stop_recording_program

# The next start opens Intervals, Listening, lesson 1 again and asks.
start_program "$data"
wait_for_trace "^ready: resumed 21, lesson 1$"
wait_for_trace "^ready: question 1$"
stop_program
echo "PASS"
