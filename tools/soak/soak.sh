#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Soak test: the real program under Xvfb for a given time, used as a student
# uses it, in seeded random order:
#   tools/soak/soak.sh PROGRAM SECONDS [SEED]
# It picks the themes from the menus (the arrow keys after F10, the
# underlined letters with Alt, or the entries' keys) and answers their
# questions (answer keys, the answer buttons, notes on the on-screen
# keyboard); opens every window of the menus, works in it and closes it
# (settings, about, manual, lesson browser, lesson wizard, statistics);
# switches the language in the settings; ends the program with File, Exit
# and starts it again on the same data. Until each of these has been done
# once it picks one not done yet, so a run of two minutes does them all.
#
# It fails when the program ends in any other way than by File, Exit with
# status 0 (a sanitizer build's report at that exit included; it shows the
# program's output), when a window a menu entry opens does not show, when
# the main window no longer repaints (check_repaints, every SOAK_REPAINT
# seconds, 60 unless set), and at the end when it did not do everything once
# or no answer reached the answer log. Between its steps, every SOAK_SAMPLE
# seconds (10 unless set), it records the program's resident memory; at the
# end it prints what it did and the memory curve: first, peak and last RSS
# and the slope of RSS over time, pooled over the runs of the program (each
# at its own level), from each run's SOAK_WARMUP-th second on (300). A slope
# under 1 MB per 10 minutes is flat; a soak of 10 minutes or more fails when
# it is not. A restart beyond the first waits until the program has run
# four times the warm-up: its RSS swings by some MB as windows open and close
# (freed memory is not handed back at once), so a slope needs a long run.
# SOAK_CURVE=FILE keeps the
# samples ("second pid rss_kb age"); SOAK_VERBOSE=1 prints each step.
set -euo pipefail
PROGRAM=$(readlink -f "${1:?usage: soak.sh PROGRAM SECONDS [SEED]}")
DURATION=${2:?usage: soak.sh PROGRAM SECONDS [SEED]}
SEED=${3:-1}
SAMPLE=${SOAK_SAMPLE:-10}
REPAINT_EVERY=${SOAK_REPAINT:-60}
WARMUP=${SOAK_WARMUP:-300}
SOAK_DIR="$(cd "$(dirname "$0")" && pwd)"
TEXTS="$SOAK_DIR/../../assets/text"
source "$SOAK_DIR/../../tests/gui/lib.sh"
PY=/usr/bin/python3

# A sanitizer build on a busy machine takes far longer than the window
# tests allow before its window shows.
WINDOW_WAIT_TENTHS=600
# Waits for the program's lines, in tenths of a second.
WAIT=${SOAK_WAIT_TENTHS:-300}

RANDOM=$SEED
DATA="$TMP_ROOT/data"
mkdir -p "$DATA"
LOG="$DATA/Karmund/Zelvio/Answers.log"
CURVE="$TMP_ROOT/rss.txt"
: >"$CURVE"
if [ -n "${SOAK_CURVE:-}" ]; then : >"$SOAK_CURVE"; fi

# What was done, by kind.
DONE_KINDS=(listen-intervals dictate-intervals listen-chords dictate-chords melody
  settings about manual browser wizard statistics language restart)
declare -A DONE=()
for k in "${DONE_KINDS[@]}"; do DONE[$k]=0; done
declare -A BY=([arrows]=0 [alt]=0 [key]=0)
KEYED=0       # answers keyed, clicked or played
LANGUAGE=0    # the language the program speaks
THEME=""      # the theme running, as a DONE kind
STEPS=0

start_xvfb 1280x1024

run_program() {
  start_program "$DATA"
  STARTED=$(date +%s)
  THEME=""
  # Where the program stood when it ended: it reopens that theme.
  if [ "$(trace_count '^ready: resumed ')" -gt 0 ]; then
    wait_for_trace "^ready: question [0-9]+$" 1 "$WAIT"
    THEME=$(resumed_theme)
  fi
  LANGUAGE=$(sed -n 's/^ready: language \([0-9]\),.*/\1/p' "$TMP_ROOT/program.out" | tail -1)
  canvas_origin
}

# The DONE kind of the theme the program reopened at its start.
resumed_theme() {
  local command
  command=$(sed -n 's/^ready: resumed \([0-9]*\),.*/\1/p' "$TMP_ROOT/program.out" | tail -1)
  case "$command" in
    "$CMD_LISTEN_INTERVALS") echo listen-intervals ;;
    "$CMD_DICTATE_INTERVALS") echo dictate-intervals ;;
    "$CMD_LISTEN_CHORDS") echo listen-chords ;;
    "$CMD_DICTATE_CHORDS") echo dictate-chords ;;
    *) echo melody ;;
  esac
}

# The canvas's (0, 0) on the screen, from the message box's top-left corner,
# which the canvas draws at (50, 280) (looked for until the box shows in
# full); sets OX, OY. It lies as far from the main window's corner in every
# run of the program.
canvas_origin() {
  if [ -n "${CANVAS_DX:-}" ]; then
    eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(X|Y)=')"
    OX=$((X + CANVAS_DX)) OY=$((Y + CANVAS_DY))
    return
  fi
  for _ in $(seq 20); do
    import -window root "$TMP_ROOT/origin.png" 2>/dev/null || die "the screen could not be captured"
    read -r OX OY < <($PY - "$TMP_ROOT/origin.png" <<'EOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
for y in range(h):
    for x in range(w):
        if px[x, y] == (255, 235, 215):
            print(x - 50, y - 280)
            sys.exit(0)
EOF
    ) || true
    if [ -n "${OY:-}" ]; then
      eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(X|Y)=')"
      CANVAS_DX=$((OX - X)) CANVAS_DY=$((OY - Y))
      return
    fi
    check_alive
    sleep 0.5
  done
  die "the message box was not found on the screen"
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$PROGRAM_PID/status" 2>/dev/null || echo 0; }

# Fails with the program's output.
die() {
  echo "the program's output:" >&2
  tail -60 "$TMP_ROOT/program.out" >&2
  fail "$* (seed $SEED, step $STEPS, $(($(date +%s) - START)) s in)"
}

# The program still runs; else it ended by itself, which is a fault.
check_alive() {
  kill -0 "$PROGRAM_PID" 2>/dev/null && return 0
  local status=0
  wait "$PROGRAM_PID" || status=$?
  die "the program ended by itself with status $status"
}

# soft_wait PATTERN TENTHS: like wait_for_next_trace, but a line that does not
# come is no fault (returns 1); a program that ended is.
soft_wait() {
  local found
  for _ in $(seq "$2"); do
    found=$(PATTERN="$1" awk -v from="$TRACE_AT" 'NR > from && $0 ~ ENVIRON["PATTERN"] { print NR; exit }' \
      "$TMP_ROOT/program.out" 2>/dev/null || true)
    if [ -n "$found" ]; then
      TRACE_AT=$found
      return 0
    fi
    check_alive
    sleep 0.1
  done
  return 1
}

# must_wait PATTERN WHAT: the line must come.
must_wait() { soft_wait "$1" "$WAIT" || die "$2: no line matching '$1'"; }

# --- The menus -------------------------------------------------------------
# Menu commands: arrow keys after F10, menu path for the underlined letters
# (menu, entry[, entry of its submenu]), the entry's key.
declare -A ARROWS=(
  [open]="Down Return" [create]="Down Down Return" [exit]="Up Return"
  [listen-intervals]="Right Down Right Return" [dictate-intervals]="Right Down Right Down Return"
  [listen-chords]="Right Down Down Right Return" [dictate-chords]="Right Down Down Right Down Return"
  [melody]="Right Up Return"
  [about]="Right Right Down Return" [settings]="Right Right Down Down Return"
  [statistics]="Right Right Down Down Down Return" [manual]="Right Right Up Return")
declare -A PATHS=(
  [open]="0 0" [create]="0 1" [exit]="0 3"
  [listen-intervals]="1 0 0" [dictate-intervals]="1 0 1" [listen-chords]="1 1 0" [dictate-chords]="1 1 1"
  [melody]="1 2" [about]="2 0" [settings]="2 1" [statistics]="2 2" [manual]="2 4")
declare -A KEYS=(
  [open]=ctrl+o [create]=ctrl+n [exit]=ctrl+q [listen-intervals]=ctrl+1 [dictate-intervals]=ctrl+2
  [listen-chords]=ctrl+3 [dictate-chords]=ctrl+4 [melody]=ctrl+5 [settings]=ctrl+p [statistics]=ctrl+t
  [manual]=F1)
# The menu commands' numbers (app/mdi.h), as the start traces the theme it reopens.
CMD_LISTEN_INTERVALS=21 CMD_DICTATE_INTERVALS=22 CMD_LISTEN_CHORDS=31 CMD_DICTATE_CHORDS=32

focus_main() { xdotool windowfocus "$WINDOW" 2>/dev/null || true; }
main_key() {
  focus_main
  xdotool key "$@"
}

# menu COMMAND: chooses the command from the main window's menus, one of
# the three ways at random.
menu() {
  local what=$1 way=$((RANDOM % 3)) letters
  focus_main
  if ((way == 2)) && [ -n "${KEYS[$what]:-}" ]; then
    xdotool key --clearmodifiers "${KEYS[$what]}"
    BY[key]=$((BY[key] + 1))
    return
  fi
  if ((way == 1)); then
    # shellcheck disable=SC2086
    mapfile -t letters < <($PY "$SOAK_DIR/mnemonic.py" "$TEXTS" "$LANGUAGE" ${PATHS[$what]})
    if ((${#letters[@]} > 0)); then
      xdotool key "alt+${letters[0]}"
      wait_menu_shown
      for key in "${letters[@]:1}"; do
        sleep 0.1
        xdotool key "$key"
      done
      BY[alt]=$((BY[alt] + 1))
      return
    fi
  fi
  xdotool key F10
  wait_menu_shown
  # shellcheck disable=SC2086
  xdotool key ${ARROWS[$what]}
  BY[arrows]=$((BY[arrows] + 1))
}

# Waits until a menu of the menu bar has opened (a window of the program
# besides the main window).
wait_menu_shown() {
  for _ in $(seq 50); do
    [ -n "$(other_windows)" ] && return 0
    sleep 0.1
  done
  die "the menu bar opened no menu"
}

# The shown windows of the program besides the main window.
other_windows() { xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | grep -vx "$WINDOW" || true; }

# --- The windows -------------------------------------------------------------
# wait_window WHAT: waits until a window besides the main one is shown, at
# least 400 wide (a menu is not); sets SW to it and WX, WY, WW, WH to its
# client area on the screen.
wait_window() {
  local w
  for _ in $(seq 100); do
    for w in $(other_windows); do
      read -r WX WY WW WH < <(xdotool getwindowgeometry --shell "$w" 2>/dev/null |
        awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }')
      if [ -n "${WH:-}" ] && ((WW >= 400)); then
        SW=$w
        return 0
      fi
    done
    check_alive
    sleep 0.1
  done
  die "$1 showed no window"
}

# wait_closed WHAT: the window SW is no longer shown, and the main window
# can be captured again.
wait_closed() {
  for _ in $(seq 100); do
    if ! xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | grep -qx "$SW"; then
      capture "$TMP_ROOT/under.png" || die "after $1 closed its window, $WHY"
      return 0
    fi
    check_alive
    sleep 0.1
  done
  die "$1 did not close its window"
}

click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.1
  xdotool click "${3:-1}"
  sleep 0.2
}

# close_window WHAT X Y: closes SW with Escape or with its button at X, Y.
close_window() {
  if ((RANDOM % 2)); then
    escape_window
  else
    click_at "$2" "$3"
  fi
  wait_closed "$1"
}

# Escape in SW closes it.
escape_window() {
  xdotool windowfocus "$SW" 2>/dev/null || true
  xdotool key Escape
}

# opened KIND: counts the window SW that opened; the main window under it
# and the window itself can be captured.
opened() {
  DONE[$1]=$((DONE[$1] + 1))
  capture "$TMP_ROOT/under.png" || die "with the $1 window open, $WHY"
  capture "$TMP_ROOT/over.png" "$SW" || die "the $1 window: $WHY"
}

do_settings() {
  trace_mark
  menu settings
  must_wait "^ready: settings shown$" "Options, Parameter"
  wait_window "Options, Parameter"
  opened settings
  # The page icons above the client area (gear, separator, IN, OUT), then
  # back to the general page, where the language list is.
  local tools=(34 108 170) client=$((WY + WH - 400))
  for _ in $(seq $((1 + RANDOM % 3))); do
    click_at $((WX + ${tools[RANDOM % 3]})) $((WY + 30))
  done
  click_at $((WX + 34)) $((WY + 30))
  if [ "${1:-}" = language ]; then
    # The language list: the next language (the first after the last).
    local to=$(((LANGUAGE + 1) % 4)) keys=(Down)
    ((to == 0)) && keys=(Home)
    click_at $((WX + 320)) $((client + 215))
    xdotool key "${keys[@]}" Return
    sleep 0.3
    must_wait "^ready: language $to, " "choosing language $to"
    LANGUAGE=$to
    DONE[language]=$((DONE[language] + 1))
  fi
  close_window "the settings" $((WX + 449)) $((client + 371))
}

# do_page WHAT COMMAND PAGE: the information window with the about page or
# the manual: scrolled with the wheel, closed.
do_page() {
  trace_mark
  menu "$2"
  must_wait "^ready: page $3$" "$1"
  wait_window "$1"
  opened "$2"
  xdotool mousemove $((WX + 300)) $((WY + 200))
  for _ in $(seq $((RANDOM % 12))); do
    xdotool click $((RANDOM % 3 ? 5 : 4))
    sleep 0.05
  done
  if ((RANDOM % 3 == 0)); then
    xdotool windowfocus "$SW" 2>/dev/null || true
    xdotool key Return
    wait_closed "$1"
  else
    close_window "$1" $((WX + 550)) $((WY + 422))
  fi
}

do_browser() {
  trace_mark
  menu open
  must_wait "^ready: page Lektion\.html$" "File, Open"
  wait_window "File, Open"
  opened browser
  # Rows of the list (at 13, 60 of the client area, about 20 high).
  for _ in $(seq $((1 + RANDOM % 3))); do
    trace_mark
    click_at $((WX + 113)) $((WY + 70 + 20 * (RANDOM % 10)))
    soft_wait "^ready: page Lektion\.html$" 30 || true
  done
  close_window "the lesson browser" $((WX + 750)) $((WY + 422))
  settle_question
}

do_wizard() {
  trace_mark
  menu create
  must_wait "^ready: wizard step 0$" "File, Create exercise"
  local lh
  lh=$(sed -n 's/^wizard: line height \([0-9]*\)$/\1/p' "$TMP_ROOT/program.out" | tail -1)
  wait_window "File, Create exercise"
  opened wizard
  # Continue through the steps, each answered with a click on one of its
  # lines, a key of its keyboard or one of its answer cells.
  for _ in $(seq $((2 + RANDOM % (COVERING ? 2 : 6)))); do
    case $((RANDOM % 4)) in
      0 | 1) click_at $((WX + 203)) $((WY + 23 + (3 + RANDOM % 6) * lh + lh / 2)) ;;
      2) click_at $((WX + 53 + 50 + 12 + 42 * (RANDOM % 7))) $((WY + 3 + 200 + 86 + 28)) ;;
      3) click_at $((WX + 33 + (RANDOM % 3) * 144 + 70)) $((WY + 3 + 150 + (RANDOM % 5) * 45 + 20)) ;;
    esac
    trace_mark
    if ((RANDOM % 5)); then
      click_at $((WX + 550)) $((WY + 422))
    else
      click_at $((WX + 400)) $((WY + 422))
    fi
    soft_wait "^ready: wizard step [0-9]+$" 30 || true
  done
  escape_window
  wait_closed "the lesson wizard"
  settle_question
}

do_statistics() {
  trace_mark
  menu statistics
  must_wait "^ready: statistics shown$" "Options, Statistics"
  wait_window "Options, Statistics"
  opened statistics
  for _ in $(seq $((RANDOM % 4))); do
    click_at $((WX + 20 + RANDOM % (WW - 40))) $((WY + 20 + RANDOM % (WH / 3)))
  done
  escape_window
  wait_closed "the statistics"
}

# --- The exercises -------------------------------------------------------------
# The notes of the question asked last (MIDI numbers), from its trace line.
asked_notes() { sed -n 's/^question: answer //p' "$TMP_ROOT/program.out" | tail -1; }

# key_point NOTE: a canvas point well inside the on-screen keyboard's key of
# a note (0-36): white keys below the black ones, black keys halfway down.
key_point() {
  local octave=$(($1 / 12)) semitone=$(($1 % 12))
  local columns=(0 0 1 1 2 3 3 4 4 5 5 6) xadds=(0 13 0 15 0 0 13 0 14 0 15 0)
  local column=$((7 * (octave + 1) + ${columns[$semitone]}))
  case $semitone in
    1 | 3 | 6 | 8 | 10) KX=$((53 + 21 * column + ${xadds[$semitone]} + 7)) KY=606 ;;
    *) KX=$((53 + 21 * column + 10)) KY=666 ;;
  esac
}

# The canvas y of the answer buttons shown, from the bottom up (the order of
# their keys), found in the buttons' column at the canvas's right.
answer_buttons() {
  import -window root "$TMP_ROOT/buttons.png" 2>/dev/null || return 0
  $PY - "$TMP_ROOT/buttons.png" "$OX" "$OY" <<'EOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
ox, oy = int(sys.argv[2]), int(sys.argv[3])
x = ox + 990 - 200 + 20
panel = (64, 75, 108)
runs, start = [], None
for y in range(0, 700):
    on = max(abs(a - b) for a, b in zip(im.getpixel((x, oy + y)), panel)) > 30
    if on and start is None:
        start = y
    if not on and start is not None:
        if y - start >= 30:
            runs.append((start + y) // 2)
        start = None
for y in reversed(runs):
    print(y)
EOF
}

# A question is open (or none comes: the lesson asks nothing without Next).
settle_question() {
  [ -n "$THEME" ] || return 0
  soft_wait "^ready: question [0-9]+$" 20 || true
}

# answer_once: one answer to the question open, as the theme takes it; waits
# for the smiley's verdict, then for the next question (Return asks it where
# the program does not by itself).
answer_once() {
  local asked
  asked=$(trace_count "^ready: question [0-9]+$")
  trace_mark
  case "$THEME" in
    listen-*)
      # One of the answer buttons shown, clicked or by its key (the
      # lowest of them is 1).
      local buttons
      mapfile -t buttons < <(answer_buttons)
      if ((${#buttons[@]} == 0)); then
        main_key Return
      elif ((RANDOM % 2)); then
        main_key $((1 + RANDOM % ${#buttons[@]}))
      else
        click_at $((OX + 990 - 110)) $((OY + ${buttons[RANDOM % ${#buttons[@]}]}))
      fi
      ;;
    *)
      # The notes asked, now and then one of them a semitone off, played on
      # the on-screen keyboard; Return checks them.
      local note notes
      read -r -a notes <<<"$(asked_notes)"
      for note in "${notes[@]}"; do
        note=$((note - 48))
        ((RANDOM % 5 == 0)) && note=$((note + 1))
        ((note >= 0 && note <= 36)) || continue
        key_point "$note"
        click_at $((OX + KX)) $((OY + KY))
      done
      focus_main
      main_key Return
      ;;
  esac
  KEYED=$((KEYED + 1))
  soft_wait "^ready: smiley [1-9]$" 30 || true
  if ! soft_wait "^ready: question [0-9]+$" 20; then
    focus_main
    main_key Return
    soft_wait "^ready: question [0-9]+$" 30 || true
  fi
  ((RANDOM % 4)) || { main_key space; sleep 0.3; }
  ((RANDOM % 6)) || { main_key a; soft_wait "^ready: answer shown$" 30 || true; }
  [ "$(trace_count "^ready: question [0-9]+$")" -gt "$asked" ] || main_key Return
}

do_theme() {
  trace_mark
  menu "$1"
  must_wait "^ready: question [0-9]+$" "the theme $1"
  THEME=$1
  DONE[$1]=$((DONE[$1] + 1))
  for _ in $(seq $((COVERING ? 1 : 1 + RANDOM % 4))); do answer_once; done
}

do_restart() {
  trace_mark
  menu exit
  local status=0
  for _ in $(seq 600); do
    kill -0 "$PROGRAM_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$PROGRAM_PID" 2>/dev/null && die "File, Exit did not end the program"
  wait "$PROGRAM_PID" || status=$?
  ((status == 0)) || die "the program ended by File, Exit with status $status"
  DONE[restart]=$((DONE[restart] + 1))
  run_program
}

# --- The repaint check ----------------------------------------------------------
# The window shrinks and grows back; the strip it uncovers at its right must
# show again what it showed before (a program that no longer paints leaves
# it black), and the window must not be one flat colour. A slow (sanitizer)
# build gets REPAINT_WAIT seconds to get there.
# capture FILE [ID]: the picture of the main window (or of window ID). A
# window that is not shown cannot be read (import fails: "unable to read X
# window image"), nor one that no longer exists (import then waits for a
# window to be picked with the mouse): WHY says which it was.
capture() {
  local id=${2:-$WINDOW} state
  state=$(xwininfo -id "$id" 2>&1 | sed -n 's/^ *Map State: //p')
  if [ "$state" != IsViewable ]; then
    WHY="window $id is not shown (map state: ${state:-no such window})"
    return 1
  fi
  timeout 20 import -window "$id" "$1" 2>"$TMP_ROOT/import.err" && return 0
  WHY="window $id could not be captured: $(head -1 "$TMP_ROOT/import.err")"
  return 1
}

repaints_once() {
  local w h
  read -r w h < <(xdotool getwindowgeometry --shell "$WINDOW" | awk -F= '{ v[$1] = $2 } END { print v["WIDTH"], v["HEIGHT"] }')
  capture "$TMP_ROOT/before.png" || return 1
  xdotool windowsize "$WINDOW" $((w - 40)) "$h" 2>/dev/null || true
  sleep 0.5
  xdotool windowsize "$WINDOW" "$w" "$h" 2>/dev/null || true
  sleep 1
  capture "$TMP_ROOT/after.png" || return 1
  WHY=$($PY - "$TMP_ROOT/before.png" "$TMP_ROOT/after.png" <<'EOF'
import sys
from PIL import Image, ImageStat
before, after = (Image.open(p).convert("L") for p in sys.argv[1:3])
if ImageStat.Stat(after).stddev[0] < 0.01 * 255:
    print("the window shows one flat colour")
    sys.exit()
w, h = after.size
box = (w - 35, h // 4, w - 5, h // 4 + h // 2)
a, b = before.crop(box).getdata(), after.crop(box).getdata()
rmse = (sum((x - y) ** 2 for x, y in zip(a, b)) / max(len(a), 1)) ** 0.5 / 255
if rmse >= 0.25:
    print(f"the window did not repaint what a resize uncovered (RMSE {rmse:.3f})")
EOF
  )
  [ -z "$WHY" ]
}

REPAINT_CHECKS=0
check_repaints() {
  local until=$(($(date +%s) + ${REPAINT_WAIT:-30}))
  until repaints_once; do
    check_alive
    (($(date +%s) < until)) || die "$WHY"
    sleep 1
  done
  REPAINT_CHECKS=$((REPAINT_CHECKS + 1))
}

# --- The run -------------------------------------------------------------------
# The next thing to do: one not done yet while there is one (in random
# order), else any; a theme before what needs one (the lesson browser and
# wizard), no restart before the program has lived four times its warm-up
# (the memory's slope is taken in each run after the warm-up) once one was
# done.
pick() {
  local todo=() k
  for k in "${DONE_KINDS[@]}"; do
    ((DONE[$k] == 0)) && todo+=("$k")
  done
  COVERING=${#todo[@]}
  if ((COVERING == 0)); then
    todo=(listen-intervals dictate-intervals listen-chords dictate-chords melody
      answer answer answer answer answer answer settings about manual browser wizard statistics language)
    (($(date +%s) - STARTED >= 4 * WARMUP)) && todo+=(restart)
  fi
  NEXT=${todo[RANDOM % ${#todo[@]}]}
  if [[ $NEXT == browser || $NEXT == wizard || $NEXT == answer ]] && [ -z "$THEME" ]; then
    local themes=(listen-intervals dictate-intervals listen-chords dictate-chords melody)
    NEXT=${themes[RANDOM % 5]}
  fi
}

sample() {
  local line
  line="$(($(date +%s) - START)) $((PROGRAM_PID)) $(rss_kb) $(($(date +%s) - STARTED))"
  echo "$line" >>"$CURVE"
  if [ -n "${SOAK_CURVE:-}" ]; then echo "$line" >>"$SOAK_CURVE"; fi
}

LOG_BEFORE=0
START=$(date +%s)
run_program
NEXT_SAMPLE=$START
NEXT_REPAINT=$START
while :; do
  NOW=$(date +%s)
  ((NOW - START >= DURATION)) && break
  if ((NOW >= NEXT_SAMPLE)); then
    sample
    NEXT_SAMPLE=$((NOW + SAMPLE))
  fi
  if ((NOW >= NEXT_REPAINT)); then
    check_repaints
    NEXT_REPAINT=$((NOW + REPAINT_EVERY))
  fi
  pick
  STEPS=$((STEPS + 1))
  [ -n "${SOAK_VERBOSE:-}" ] && echo "soak: $((NOW - START)) s: $NEXT"
  case "$NEXT" in
    listen-* | dictate-* | melody) do_theme "$NEXT" ;;
    answer) answer_once ;;
    settings) do_settings ;;
    language) do_settings language ;;
    about) do_page "Options, Info about" about "info\.html" ;;
    manual) do_page "Options, Help" manual "([Mm]anual|[Aa]nleitung|[Nn]avod)\.html" ;;
    browser) do_browser ;;
    wizard) do_wizard ;;
    statistics) do_statistics ;;
    restart) do_restart ;;
  esac
  check_alive
done
check_repaints
sample
# The end: File, Exit, as the student ends it (a sanitizer build reports
# its leaks at that exit, which then fails).
do_restart
DONE[restart]=$((DONE[restart] - 1))
stop_program

ANSWERS=$(awk -F'\t' '$1 == "A"' "$LOG" 2>/dev/null | wc -l)
echo "soak: ${DURATION} s, seed ${SEED}, ${STEPS} steps, ${REPAINT_CHECKS} repaint checks passed"
echo "soak: menus by arrow keys ${BY[arrows]}, by underlined letters ${BY[alt]}, by entry keys ${BY[key]}"
line="soak: done:"
for k in "${DONE_KINDS[@]}"; do line+=" $k ${DONE[$k]},"; done
echo "${line%,}"
echo "soak: answers keyed ${KEYED}, recorded in the answer log ${ANSWERS}"

# The memory curve; the slope pooled over the runs of the program (each
# with its own level), from each run's WARMUP-th second on.
read -r FIRST PEAK LAST SLOPE SLOPED < <(awk -v warm="$WARMUP" '
  NR == 1 { first = $3 }
  { last = $3; if ($3 > peak) peak = $3 }
  $4 >= warm { n[$2]++; st[$2] += $1; sr[$2] += $3; stt[$2] += $1 * $1; str[$2] += $1 * $3; used++ }
  END {
    for (p in n) if (n[p] >= 2) {
      sxx += stt[p] - st[p] * st[p] / n[p]; sxy += str[p] - st[p] * sr[p] / n[p] }
    slope = sxx > 0 ? sxy / sxx * 600 : "none"
    print first, peak, last, slope, used + 0 }' "$CURVE")
echo "soak: RSS first ${FIRST} kB, peak ${PEAK} kB, last ${LAST} kB ($(wc -l <"$CURVE") samples)"
if [ "$SLOPE" = none ]; then
  echo "soak: RSS slope not measured: no run of the program lived ${WARMUP} s"
else
  FLAT=$(awk -v s="$SLOPE" 'BEGIN { print (s < 1024) ? "flat" : "NOT flat" }')
  printf 'soak: RSS slope %.0f kB per 10 minutes after %d s of warm-up (%d samples): %s\n' "$SLOPE" "$WARMUP" "$SLOPED" "$FLAT"
fi

missing=""
for k in "${DONE_KINDS[@]}"; do ((DONE[$k] > 0)) || missing+=" $k"; done
[ -z "$missing" ] || fail "not done in ${DURATION} s:${missing}"
((ANSWERS > 0)) || fail "no answer reached the answer log"
if ((DURATION >= 600)); then
  [ "$SLOPE" != none ] || fail "the memory's slope could not be measured"
  [ "$FLAT" = flat ] || fail "the memory is not flat"
fi
echo "PASS"
