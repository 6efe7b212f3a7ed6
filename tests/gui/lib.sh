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

# wait_for_window: waits for the main window of PROGRAM_PID, at most
# WINDOW_WAIT_TENTHS tenths of a second (100 unless set); sets WINDOW.
wait_for_window() {
  WINDOW=""
  for _ in $(seq "${WINDOW_WAIT_TENTHS:-100}"); do
    WINDOW=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" --name "^ZELVIO " 2>/dev/null | head -1 || true)
    [ -n "$WINDOW" ] && break
    kill -0 "$PROGRAM_PID" 2>/dev/null || { cat "$TMP_ROOT/program.out" >&2; fail "the program ended early"; }
    sleep 0.1
  done
  [ -n "$WINDOW" ] || fail "no main window appeared"
  # Let a few ticks paint.
  sleep 1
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

stop_program() {
  kill "$PROGRAM_PID" 2>/dev/null || true
  wait "$PROGRAM_PID" 2>/dev/null || true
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
