#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb on laptop screens of 1024 x 768 and 1366 x 768:
# it starts, its window fits the screen, and an interval question is
# answered by clicking its button. On the smaller one, the direction button
# is double-clicked and tapped faster than a tick: every press acts once;
# and the window made too small by the window system comes back whole.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
source "$(dirname "$0")/exercises_lib.sh"

# On a 768-pixel desktop the client area is 668 high: the message box is
# raised by 32 pixels from its place at 280.
MESSAGE_Y=248

# direction_digest FILE: a digest of the direction button's caption.
direction_digest() { region_digest "$1" 185 28 110 40; }

# settled_direction [OLD]: the digest of the caption once two screenshots
# agree (and differ from OLD, if given), within about three seconds.
settled_direction() {
  local last="" now
  for _ in $(seq 15); do
    screenshot "$TMP_ROOT/dir-now.png"
    now=$(direction_digest "$TMP_ROOT/dir-now.png")
    if [[ $now == "$last" && $now != "${1:-}" ]]; then
      echo "$now"
      return 0
    fi
    last=$now
    sleep 0.2
  done
  return 1
}

# direction_becomes DIGEST: whether the button shows that caption within
# three seconds (a loaded machine may take a while to draw it).
direction_becomes() {
  for _ in $(seq 15); do
    screenshot "$TMP_ROOT/dir-now.png"
    [[ $(direction_digest "$TMP_ROOT/dir-now.png") == "$1" ]] && return 0
    sleep 0.2
  done
  return 1
}

# answer_one_question: hears the question of lesson 1 and clicks its button.
answer_one_question() {
  question_sounded 1
  mapfile -t heard < <(heard_question "$wav" interval)
  echo "heard MIDI notes: ${heard[*]}"
  local interval=$((heard[1] - heard[0]))
  interval=${interval#-}
  [[ $interval -ge 1 && $interval -le 4 ]] || fail "heard an interval of $interval semitones, not one of lesson 1"
  screenshot "$TMP_ROOT/question.png"
  mapfile -t buttons < <(answer_buttons "$TMP_ROOT/question.png")
  [[ ${#buttons[@]} -eq 2 ]] || fail "expected 2 answer buttons, found ${#buttons[@]}: ${buttons[*]}"
  local right
  if [[ $interval -le 2 ]]; then right=${buttons[0]}; else right=${buttons[1]}; fi
  click_canvas $((CW - 200 + 90)) "$right"
  wait_for_face
  screenshot "$TMP_ROOT/right.png"
  local face
  face=$(smiley_face "$TMP_ROOT/right.png")
  [[ $face == laughing ]] || fail "after the right answer the smiley is $face"
}

for screen in 1024x768 1366x768; do
  echo "screen $screen"
  start_xvfb "$screen"
  data="$TMP_ROOT/data-$screen"
  wav="$TMP_ROOT/out-$screen.wav"
  mkdir -p "$data"
  start_recording_program "$data" "$wav"
  kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended on a $screen screen"
  canvas_origin "$MESSAGE_Y"
  canvas_size
  CH=668  # the canvas alone, without the menu and status bars
  # The whole window, frame included, is on the screen.
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  [[ $((Y + HEIGHT)) -le 768 && $((X + WIDTH)) -le ${screen%x*} ]] || fail "the window ($WIDTH x $HEIGHT at $X,$Y) leaves the screen"
  screenshot "$TMP_ROOT/start-$screen.png"
  [ "$(pixel $((OX + 20)) $((OY + 60)))" = "44,55,88" ] || fail "the canvas was not drawn"

  choose_listening 1
  answer_one_question

  if [[ $screen == 1024x768 ]]; then
    # The five captions of the direction button, one slow click each, once
    # the next question has come.
    wait_for_trace "^ready: question 2$"
    d=$(settled_direction) || fail "the direction button did not settle"
    states=("$d")
    for i in 1 2 3 4; do
      click_canvas 240 48
      d=$(settled_direction "${states[$((i - 1))]}") || fail "a click did not change the direction"
      states+=("$d")
    done
    click_canvas 240 48
    direction_becomes "${states[0]}" || fail "five clicks did not go round the directions"
    # A double click acts twice.
    xdotool click --repeat 2 --delay 60 1
    direction_becomes "${states[2]}" || fail "a double click did not act twice"
    # A press released within one tick acts once.
    xdotool mousedown 1 mouseup 1
    direction_becomes "${states[3]}" || fail "a quick tap was lost"
    # Made smaller than its minimum by the window system, it comes back whole.
    xdotool windowsize "$WINDOW" 500 300
    for _ in $(seq 50); do
      eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
      [[ $WIDTH -ge 990 && $HEIGHT -ge 668 ]] && break
      sleep 0.1
    done
    [[ $WIDTH -ge 990 && $HEIGHT -ge 668 ]] || fail "the window stayed at $WIDTH x $HEIGHT"
  fi
  stop_recording_program
  pkill -P $$ Xvfb 2>/dev/null || true
done
echo "PASS"
