# SPDX-License-Identifier: GPL-3.0-or-later
# Shared helpers of the tests that run the real program under Xvfb.
# Usage: source lib.sh; start_xvfb; ... (cleanup runs on exit)

fail() { echo "FAIL: $*" >&2; exit 1; }

# The program prints its trace lines only when asked; they land in
# program.out, which a failing test shows.
export ZELVIO_TRACE=1

PIDS=()
TMP_ROOT=$(mktemp -d /tmp/zelvio-gui-XXXXXX)

# stop_pid PID [TRIES]: asks a process to end and waits until it no longer
# runs (gone, or a zombie nobody will reap).
stop_pid() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq "${2:-100}"); do
    state=$(ps -o stat= -p "$1" 2>/dev/null || true)
    [[ -z "$state" || "$state" == Z* ]] && break
    sleep 0.1
  done
  wait "$1" 2>/dev/null || true
}

cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do
    stop_pid "$pid" 50
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$TMP_ROOT"
}
trap cleanup EXIT

# start_xvfb [WIDTHxHEIGHT]: a screen of that size (1280x1024 unless given).
start_xvfb() {
  # Xvfb picks a free display itself and reports it once it accepts clients.
  local report="$TMP_ROOT/xvfb.display"
  Xvfb -displayfd 3 -noreset -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$report" >/dev/null 2>&1 &
  local pid=$!
  PIDS+=("$pid")
  for _ in $(seq 100); do
    if [ -s "$report" ]; then
      export DISPLAY=":$(head -1 "$report")"
      if xdpyinfo >/dev/null 2>&1; then return 0; fi
    fi
    kill -0 "$pid" 2>/dev/null || fail "Xvfb ended before it accepted clients"
    sleep 0.1
  done
  fail "no Xvfb display could be started"
}

# wait_for_window: waits for the main window of PROGRAM_PID and for the first
# frame drawn in it; sets WINDOW.
wait_for_window() {
  wait_for_main_window
  wait_for_trace "^ready: frame drawn$"
}

# wait_for_main_window: waits for the main window of PROGRAM_PID, at most
# WINDOW_WAIT_TENTHS tenths of a second (100 unless set); sets WINDOW.
wait_for_main_window() {
  WINDOW=""
  TRACE_AT=0
  for _ in $(seq "${WINDOW_WAIT_TENTHS:-100}"); do
    WINDOW=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" --name "^ZELVIO " 2>/dev/null | head -1 || true)
    [ -n "$WINDOW" ] && break
    kill -0 "$PROGRAM_PID" 2>/dev/null || { cat "$TMP_ROOT/program.out" >&2; fail "the program ended early"; }
    sleep 0.1
  done
  [ -n "$WINDOW" ] || fail "no main window appeared"
}

# The program's trace lines: "ready: ..." tells a moment a test waits for
# (src/app/readiness.h says what each line means). TRACE_AT is the number of
# the line the last wait found; the wait for a new start's window sets it
# back to 0.
TRACE_AT=0

# trace_count PATTERN: how many lines of program.out match PATTERN (grep -E).
trace_count() { grep -Ec -- "$1" "$TMP_ROOT/program.out" 2>/dev/null || true; }

# wait_for_trace PATTERN [COUNT] [TENTHS]: waits until COUNT (1 unless given)
# lines of program.out match PATTERN (an extended regular expression), at
# most TENTHS tenths of a second (100 unless given); sets TRACE_AT to the
# COUNT-th. Fails with the program's output if they do not come.
wait_for_trace() { trace_wait_after 0 "$1" "${2:-1}" "${3:-100}"; }

# trace_mark: the next wait_for_next_trace looks only at lines still to come
# (mark before the action whose line it waits for).
trace_mark() { TRACE_AT=$(wc -l <"$TMP_ROOT/program.out"); }

# wait_for_next_trace PATTERN [TENTHS]: waits for a line matching PATTERN
# after the line the last wait found (or the mark), as wait_for_trace does.
wait_for_next_trace() { trace_wait_after "$TRACE_AT" "$1" 1 "${2:-100}"; }

# trace_wait_after LINE PATTERN COUNT TENTHS: what the two waits share.
trace_wait_after() {
  local from=$1 pattern=$2 count=$3 tenths=$4 found="" alive=1
  for _ in $(seq "$tenths"); do
    # Whether it still runs is asked first: what a finished program wrote is all there is.
    kill -0 "$PROGRAM_PID" 2>/dev/null || alive=0
    found=$(PATTERN="$pattern" awk -v from="$from" -v count="$count" \
      'NR > from && $0 ~ ENVIRON["PATTERN"] && ++n == count { print NR; exit }' "$TMP_ROOT/program.out" 2>/dev/null ||
      true)
    if [ -n "$found" ]; then
      TRACE_AT=$found
      return 0
    fi
    ((alive)) || break
    sleep 0.1
  done
  echo "the program's output:" >&2
  cat "$TMP_ROOT/program.out" >&2
  local what="a line" where=""
  ((count > 1)) && what="$count lines"
  ((from > 0)) && where=" after line $from"
  ((alive)) || fail "the program ended without $what matching '$pattern'$where"
  fail "waited $((tenths / 10)).$((tenths % 10)) s in vain for $what matching '$pattern'$where in the program's output"
}

# start_program DATA_HOME: starts the program with that XDG data folder and
# waits for its main window; sets PROGRAM_PID and WINDOW.
start_program() {
  local data="$1"
  XDG_DATA_HOME="$data" ALSOFT_DRIVERS=null "$PROGRAM" >"$TMP_ROOT/program.out" 2>&1 &
  PROGRAM_PID=$!
  PIDS+=("$PROGRAM_PID")
  wait_for_window
}

# window_named TITLE...: the shown window of the program whose title is one
# of the TITLEs exactly, or nothing. (xdotool's own --name search matches
# more than the title.)
window_named() {
  local w title want
  for w in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null || true); do
    title=$(xdotool getwindowname "$w" 2>/dev/null || true)
    for want in "$@"; do
      if [ "$title" = "$want" ]; then
        echo "$w"
        return 0
      fi
    done
  done
  return 0
}

# selected_band PNG X Y: "TOP ROWS" of a list's highlighted item in a
# screenshot, read in the 300-pixel column from X, Y down: the first run of
# at least 8 rows of one colour other than the list's white (its borders
# above are a row or two each); nothing when there is none.
selected_band() {
  convert "$1" -crop "1x300+$2+$3" +repage txt:- | awk -F'[,: ]+' '
    NR == 1 { next }
    { c = $0; sub(/.*#/, "", c); sub(/ .*/, "", c) }
    c != prev { if (prev != "" && prev != "FFFFFF" && $2 - start >= 8 && top == "") { top = start; rows = $2 - start }
                start = $2; prev = c }
    END { print top, rows }'
}

stop_program() {
  kill "$PROGRAM_PID" 2>/dev/null || true
  wait "$PROGRAM_PID" 2>/dev/null || true
}

# menu_keys KEY...: opens the menu bar with F10 and, once its first menu is
# shown, presses the keys; the toolkit's menus take them in order.
menu_keys() {
  xdotool windowactivate --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
  xdotool key --window "$WINDOW" F10
  local menu=""
  for _ in $(seq 50); do
    menu=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | grep -vx "$WINDOW" | head -1 || true)
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || fail "F10 opened no menu"
  xdotool key "$@"
}

# pixel X Y: the screen pixel as "R,G,B".
pixel() {
  import -window root "$TMP_ROOT/screen.png" 2>/dev/null
  convert "$TMP_ROOT/screen.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

# The client area's top-left corner on the screen: sets CX, CY.
client_origin() {
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  CX=$X
  CY=$Y
}
