#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Soak test: the real program under Xvfb for a given time, driven by seeded
# random clicks, keys and menu commands.
#   tools/soak/soak.sh PROGRAM SECONDS [SEED]
# Every SAMPLE seconds it records the program's resident memory and checks
# that the window still repaints (see check_repaints). A menu's Exit ends the program with
# status 0: it is counted and the program started again on the same data.
# Any other end fails the soak. Prints the memory curve at the end.
set -euo pipefail
PROGRAM=$(readlink -f "${1:?usage: soak.sh PROGRAM SECONDS [SEED]}")
DURATION=${2:?usage: soak.sh PROGRAM SECONDS [SEED]}
SEED=${3:-1}
SAMPLE=${SOAK_SAMPLE:-10}
source "$(dirname "$0")/../../tests/gui/lib.sh"

# A sanitizer build on a busy machine takes far longer than the window
# tests allow before its window shows.
WINDOW_WAIT_TENTHS=600

RANDOM=$SEED
DATA="$TMP_ROOT/data"
mkdir -p "$DATA"
CURVE="$TMP_ROOT/rss.txt"
: >"$CURVE"
EXITS=0
ACTIONS=0
REPAINT_CHECKS=0

start_xvfb 1280x1024
start_program "$DATA"

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$PROGRAM_PID/status" 2>/dev/null || echo 0; }

# Restarts after a menu Exit; fails on any other end.
check_alive() {
  if kill -0 "$PROGRAM_PID" 2>/dev/null; then return 0; fi
  local status=0
  wait "$PROGRAM_PID" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$TMP_ROOT/program.out" >&2
    fail "the program ended with status $status after $ACTIONS actions (seed $SEED)"
  fi
  EXITS=$((EXITS + 1))
  start_program "$DATA"
}

# The window shrinks and grows back; the strip it uncovers at its right must
# show again what it showed before (a program that no longer paints leaves
# it black), and the window must not be one flat colour. A slow (sanitizer)
# build gets REPAINT_WAIT seconds to get there.
repaints_once() {
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  local w=$WIDTH h=$HEIGHT
  import -window "$WINDOW" "$TMP_ROOT/before.png" 2>/dev/null || return 1
  xdotool windowsize "$WINDOW" $((w - 40)) "$h" 2>/dev/null || true
  sleep 0.5
  xdotool windowsize "$WINDOW" "$w" "$h" 2>/dev/null || true
  sleep 1
  import -window "$WINDOW" "$TMP_ROOT/after.png" 2>/dev/null || return 1
  local cw ch spread
  cw=$(identify -format "%w" "$TMP_ROOT/after.png")
  ch=$(identify -format "%h" "$TMP_ROOT/after.png")
  spread=$(convert "$TMP_ROOT/after.png" -format "%[fx:standard_deviation]" info:)
  if ! awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }'; then
    WHY="the window shows one flat colour"
    return 1
  fi
  for f in before after; do
    convert "$TMP_ROOT/$f.png" -crop "30x$((ch / 2))+$((cw - 35))+$((ch / 4))" +repage "$TMP_ROOT/$f-strip.png"
  done
  DIFF=$(compare -metric RMSE "$TMP_ROOT/before-strip.png" "$TMP_ROOT/after-strip.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
  if ! awk -v d="$DIFF" 'BEGIN { exit !(d < 0.25) }'; then
    WHY="the window did not repaint what a resize uncovered (RMSE $DIFF)"
    return 1
  fi
}

check_repaints() {
  local until=$(($(date +%s) + ${REPAINT_WAIT:-30}))
  WHY="the window could not be captured"
  until repaints_once; do
    check_alive
    (($(date +%s) < until)) || fail "$WHY"
    sleep 1
  done
  REPAINT_CHECKS=$((REPAINT_CHECKS + 1))
}

random_action() {
  client_origin
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  local kind=$((RANDOM % 10))
  if ((kind < 6)); then
    xdotool mousemove $((CX + RANDOM % WIDTH)) $((CY + RANDOM % HEIGHT)) click $((RANDOM % 3 == 0 ? 3 : 1))
  elif ((kind < 8)); then
    local keys=(space Return Escape Tab Left Right Up Down 1 2 3 a b c n r)
    xdotool key --window "$WINDOW" "${keys[RANDOM % ${#keys[@]}]}" 2>/dev/null
  else
    # A menu of the menu bar (just above the client area), then an entry of it.
    local mx=$((CX + 10 + RANDOM % 320))
    xdotool mousemove "$mx" $((CY - 10)) click 1
    sleep 0.2
    xdotool mousemove $((mx + RANDOM % 60)) $((CY + 5 + RANDOM % 140)) click 1
    sleep 0.2
    xdotool key Escape
  fi
  ACTIONS=$((ACTIONS + 1))
}

START=$(date +%s)
NEXT_SAMPLE=$START
while :; do
  NOW=$(date +%s)
  ((NOW - START >= DURATION)) && break
  if ((NOW >= NEXT_SAMPLE)); then
    check_repaints
    echo "$((NOW - START)) $(rss_kb)" >>"$CURVE"
    NEXT_SAMPLE=$((NOW + SAMPLE))
  fi
  random_action
  sleep 0.0$((RANDOM % 9 + 1))
  check_alive
done
check_repaints
echo "$(($(date +%s) - START)) $(rss_kb)" >>"$CURVE"

FIRST=$(head -1 "$CURVE" | cut -d' ' -f2)
LAST=$(tail -1 "$CURVE" | cut -d' ' -f2)
PEAK=$(cut -d' ' -f2 "$CURVE" | sort -n | tail -1)
echo "soak: ${DURATION} s, seed ${SEED}, ${ACTIONS} actions, ${EXITS} menu exits, $(wc -l <"$CURVE") samples, ${REPAINT_CHECKS} repaint checks passed"
echo "soak: RSS first ${FIRST} kB, last ${LAST} kB, peak ${PEAK} kB"
[ -n "${SOAK_CURVE:-}" ] && cp "$CURVE" "$SOAK_CURVE"
stop_program
