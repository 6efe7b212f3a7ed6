#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb, its sound recorded: Theme, Chords, Listening
# from the menu; the test hears whether the chord is major or minor, clicks
# its answer button and sees the laughing smiley; then it answers the next
# question wrongly and sees the sad face.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
source "$(dirname "$0")/exercises_lib.sh"
start_xvfb

# heard_chord WAV [AFTER]: the pitches (MIDI) of the last chord heard that
# starts AFTER seconds into the recording or later: its bass, its root and
# its third; nothing while no such chord has a full second recorded. Lesson 1
# plays its chords downwards, 250 ms apart: the bass (the root an octave
# down, a second long) starts with the top note after a silence, then come
# the fifth, the third and the root. The bass masks the top note and the
# fifth, so those are not measured.
heard_chord() {
  $PY - "$GUI_DIR" "$1" "${2:-0}" <<'PYEOF'
import sys
sys.path.insert(0, sys.argv[1])
import recorded_audio as ra
rate, mono, t0 = ra.last_note_start(sys.argv[2], float(sys.argv[3]), wait=0)
if t0 is not None:
    starts = [t0 + int(s * rate) for s in (0.0, 0.75, 0.5)]
    for p in ra.pitches(rate, mono, starts, length=0.22):
        print(round(p))
PYEOF
}

# chord_kind BASS ROOT THIRD: "major", "minor" or what was heard instead.
# chord_kind BASS ROOT THIRD: by pitch class, since in the decay of the
# note before, a pitch may be heard an octave off.
chord_kind() {
  (($# == 3)) || { echo "no chord yet"; return; }
  local octave=$(($2 - $1)) third=$(((($3 - $2) % 12 + 12) % 12))
  if ((octave % 12 == 0 && third == 4)); then echo major
  elif ((octave % 12 == 0 && third == 3)); then echo minor
  else echo "bass-root $octave, root-third $(($3 - $2))"; fi
}

data="$TMP_ROOT/data"
wav="$TMP_ROOT/out.wav"
mkdir -p "$data"
start_recording_program "$data" "$wav"
canvas_origin
canvas_size

choose_listening 2
question_sounded 1

# hear_question LABEL [AFTER]: the kind of the last chord in the recording
# that starts AFTER seconds in or later, read again a few times while the
# wave writer may still be behind with the file.
hear_question() {
  for _ in $(seq 1 16); do
    mapfile -t heard < <(heard_chord "$wav" "${2:-0}")
    kind=$(chord_kind "${heard[@]}")
    [[ $kind == major || $kind == minor ]] && break
    sleep 0.5
  done
  echo "$1: ${heard[*]}"
  [[ $kind == major || $kind == minor ]] || fail "heard $kind: not a major or minor chord"
}

hear_question "heard MIDI notes"

# Lesson 1 shows two buttons: major at the bottom, minor above.
screenshot "$TMP_ROOT/question.png"
mapfile -t buttons < <(answer_buttons "$TMP_ROOT/question.png")
[[ ${#buttons[@]} -eq 2 ]] || fail "expected 2 answer buttons, found ${#buttons[@]}: ${buttons[*]}"
bx=$((CW - 200 + 90))
if [[ $kind == major ]]; then right=${buttons[0]}; else right=${buttons[1]}; fi

answered_at=$(recorded_seconds "$wav")
click_canvas "$bx" "$right"
wait_for_face
screenshot "$TMP_ROOT/right.png"
face=$(smiley_face "$TMP_ROOT/right.png")
[[ $face == laughing ]] || fail "after the right answer ($kind) the smiley is $face"

# The right chord sounds again; the next one comes three seconds after the answer.
# Whatever starts two seconds after the answer or later is the next question.
question_sounded 2
hear_question "next question" "$(awk -v t="$answered_at" 'BEGIN { print t + 2 }')"
if [[ $kind == major ]]; then wrong=${buttons[1]}; else wrong=${buttons[0]}; fi
click_canvas "$bx" "$wrong"
wait_for_face
screenshot "$TMP_ROOT/wrong.png"
face=$(smiley_face "$TMP_ROOT/wrong.png")
[[ $face == sad ]] || fail "after the wrong answer ($kind heard) the smiley is $face"
stop_recording_program
echo "PASS"
