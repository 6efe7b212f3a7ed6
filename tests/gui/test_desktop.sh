#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the desktop sees of the real program: --version and --help answer
# without a display, a start prints nothing unless asked to, and the main
# window carries the application id and the icon the desktop entry names.
# Usage: test_desktop.sh path/to/zelvio VERSION APPLICATION_ID
set -euo pipefail
PROGRAM="$1"
VERSION="$2"
APP_ID="$3"
source "$(dirname "$0")/lib.sh"

# --version and --help: no display needed, nothing written, exit 0.
data="$TMP_ROOT/answers"
mkdir -p "$data"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$data" timeout 10 "$PROGRAM" --version) ||
  fail "--version failed"
[ "$out" = "zelvio $VERSION" ] || fail "--version printed '$out'"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$data" timeout 10 "$PROGRAM" --help) || fail "--help failed"
[[ "$help" == "Usage: zelvio "* ]] || fail "--help printed '$help'"
[ -z "$(ls -A "$data")" ] || fail "--version or --help wrote $(ls -A "$data")"
set +e
env -u DISPLAY timeout 10 "$PROGRAM" --no-such-option >"$TMP_ROOT/refused.out" 2>&1
code=$?
set -e
[ "$code" = 2 ] || fail "an unknown option ended with $code"
grep -q "unknown option '--no-such-option'" "$TMP_ROOT/refused.out" || fail "no reason given: $(cat "$TMP_ROOT/refused.out")"

start_xvfb

# run_program DATA_HOME ARGS...: starts the program as the desktop's menu
# would (no trace variable) and waits for its main window; only with
# --trace can it tell its first frame.
run_program() {
  local home="$1"
  shift
  env -u ZELVIO_TRACE XDG_DATA_HOME="$home" ALSOFT_DRIVERS=null "$PROGRAM" "$@" >"$TMP_ROOT/program.out" \
    2>"$TMP_ROOT/program.err" &
  PROGRAM_PID=$!
  PIDS+=("$PROGRAM_PID")
  if [[ " $* " == *" --trace "* ]]; then
    wait_for_window
  else
    wait_for_main_window
    # A program without trace lines tells nothing: let a second of ticks
    # paint, the time over which its silence is checked.
    sleep 1
  fi
}

# A first start from the menu: a silent program.
run_program "$TMP_ROOT/quiet"
[ -f "$TMP_ROOT/quiet/Karmund/Zelvio/Zelvio.Ini" ] || fail "the first start did not provision the data folder"
[ ! -s "$TMP_ROOT/program.out" ] || fail "the program printed: $(head -5 "$TMP_ROOT/program.out")"
[ ! -s "$TMP_ROOT/program.err" ] || fail "the program complained: $(head -5 "$TMP_ROOT/program.err")"

# Both parts of WM_CLASS are the application id, which the desktop entry's
# name and StartupWMClass give.
class=$(xprop -id "$WINDOW" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$APP_ID\", \"$APP_ID\"" ] || fail "window class is $class"
# The window icon comes in the sizes the toolkits pick from.
sizes=$(xprop -len 1000000 -id "$WINDOW" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | tr '\n' ' ')
[ "$sizes" = "16x16 24x24 32x32 48x48 64x64 128x128 256x256 " ] || fail "window icon sizes are '$sizes'"
stop_program

# Asked for, the trace lines come: the first frame's time among them.
run_program "$TMP_ROOT/quiet" --trace
grep -q "^startup: first frame after [0-9.]* ms$" "$TMP_ROOT/program.out" ||
  fail "--trace printed no start-up line: $(cat "$TMP_ROOT/program.out")"
stop_program
echo "PASS"
