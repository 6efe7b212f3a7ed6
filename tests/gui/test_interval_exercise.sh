#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb, its sound recorded: Theme, Intervals,
# Listening from the menu; the test hears the interval, clicks its answer
# button and sees the laughing smiley and the credits counting up; then it
# answers the next question wrongly and sees the sad face.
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
screenshot "$TMP_ROOT/before.png"
credits_before=$(region_digest "$TMP_ROOT/before.png" 370 140 110 70)

choose_listening 1
question_sounded 1

mapfile -t heard < <(heard_question "$wav" interval)
echo "heard MIDI notes: ${heard[*]}"
interval=$((heard[1] - heard[0]))
interval=${interval#-}
[[ $interval -ge 1 && $interval -le 4 ]] || fail "heard an interval of $interval semitones, not one of lesson 1"

# Lesson 1 shows two buttons: "Second" (minor or major) at the bottom, "Third" above.
screenshot "$TMP_ROOT/question.png"
mapfile -t buttons < <(answer_buttons "$TMP_ROOT/question.png")
[[ ${#buttons[@]} -eq 2 ]] || fail "expected 2 answer buttons, found ${#buttons[@]}: ${buttons[*]}"
bx=$((CW - 200 + 90))
if [[ $interval -le 2 ]]; then right=${buttons[0]} wrong=${buttons[1]}; else right=${buttons[1]} wrong=${buttons[0]}; fi

answered_at=$(recorded_seconds "$wav")
click_canvas "$bx" "$right"
wait_for_face
screenshot "$TMP_ROOT/right.png"
face=$(smiley_face "$TMP_ROOT/right.png")
[[ $face == laughing ]] || fail "after the right answer the smiley is $face"
wait_for_trace "^ready: credits [1-9][0-9]*$"
screenshot "$TMP_ROOT/credited.png"
credits_after=$(region_digest "$TMP_ROOT/credited.png" 370 140 110 70)
[[ $credits_before != "$credits_after" ]] || fail "the credits readout did not change"

# The next question comes two seconds after the right answer, after the
# answer played back: whatever starts 1.5 s after the answer or later.
question_sounded 2
mapfile -t heard < <(heard_question "$wav" interval "$(awk -v t="$answered_at" 'BEGIN { print t + 1.5 }')")
echo "next question: ${heard[*]}"
interval=$((heard[1] - heard[0]))
interval=${interval#-}
if [[ $interval -le 2 ]]; then wrong=${buttons[1]}; else wrong=${buttons[0]}; fi
click_canvas "$bx" "$wrong"
wait_for_face
screenshot "$TMP_ROOT/wrong.png"
face=$(smiley_face "$TMP_ROOT/wrong.png")
[[ $face == sad ]] || fail "after the wrong answer the smiley is $face"
stop_recording_program
echo "PASS"
