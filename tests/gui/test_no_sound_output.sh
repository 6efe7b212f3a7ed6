#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb on a machine whose sound system offers no
# output (OpenAL told to use a driver that does not exist), with the notes
# going to the audio output: the start screen says that no sound output could
# be opened and where to choose another, so does the message box instead of
# a listening question's prompt, the OUT page's list shows a disabled "No
# sound output", and its Test says that it is silent.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
start_xvfb

data="$TMP_ROOT/data"
mkdir -p "$data"
: >"$TMP_ROOT/asound.conf"
XDG_DATA_HOME="$data" ALSOFT_DRIVERS=zelvio-no-such-driver ALSA_CONFIG_PATH="$TMP_ROOT/asound.conf" \
  JACK_DEFAULT_SERVER="zelvio-none-$$" "$PROGRAM" >"$TMP_ROOT/program.out" 2>&1 &
PROGRAM_PID=$!
PIDS+=("$PROGRAM_PID")
wait_for_window

no_output="No sound output could be opened: nothing is heard\. Choose another one or MIDI OUT in Options, Parameter, OUT\."
# The start screen, once the program has tried to open the device.
wait_for_trace "^message: $no_output First of all select a theme!$"

# Theme, Intervals, Listening: the question is asked, and the message box
# says why it is not heard.
trace_mark
menu_keys Right Down Right Return
wait_for_next_trace "^ready: question 1$"
wait_for_trace "^message: $no_output$"
trace_count "^message: Define the interval you hear!$" | grep -qx 0 || fail "the silent question asked to be heard"

# Options, Parameter, page OUT.
trace_mark
menu_keys Right Right Down Down Return
wait_for_next_trace "^ready: settings shown$"
grep -q "^settings: audio outputs (disabled) No sound output$" "$TMP_ROOT/program.out" ||
  fail "the OUT page's audio list is not a disabled \"No sound output\": $(grep '^settings: audio outputs' "$TMP_ROOT/program.out")"
id=""
for _ in $(seq 50); do
  id=$(window_named "Program settings")
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || fail "no settings window appeared"
main=$WINDOW
eval "$(xdotool getwindowgeometry --shell "$id")"
WINDOW=$main
TX=$X TY=$Y SX=$X SY=$((Y + HEIGHT - 400))
click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.5
}
click_at $((TX + 170)) $((TY + 30))
# Test, in the tone group below the lists.
trace_mark
click_at $((SX + 425)) $((SY + 263))
wait_for_next_trace "^settings: test tune played; Silent: no sound output opens\.$"
kill -0 "$PROGRAM_PID" || fail "the program ended"
echo "PASS"
