#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with a real sound server (PulseAudio, one null
# sink "room" whose monitor is the microphone) that is stopped and started
# again while the program listens and plays. The message box says that the
# sound output and the audio input were lost; once the server runs again,
# the program opens a new device and context by itself, says so, listens
# again, and what it plays then reaches the room.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
command -v parec >/dev/null || fail "parec is not installed (Debian package pulseaudio-utils)"
PY=/usr/bin/python3
start_xvfb
source "$(dirname "$0")/room_lib.sh"
start_room_server

# record_room SECONDS: records what the room hears for that long, from the
# moment this returns (the recording stream is connected).
record_room() {
  local before
  before=$(pactl list short source-outputs | wc -l)
  timeout "$1" parec --device=room.monitor --format=s16le --channels=1 --rate=44100 >"$TMP_ROOT/room.raw" &
  RECORDER_PID=$!
  PIDS+=("$RECORDER_PID")
  for _ in $(seq 50); do (($(pactl list short source-outputs | wc -l) > before)) && return 0; sleep 0.1; done
  fail "parec did not start recording"
}
# room_peak: the peak level (0..32767, 0 for the null sink's silence) of
# that recording (wait for RECORDER_PID first).
room_peak() {
  $PY -c 'import array, sys; a = array.array("h", open(sys.argv[1], "rb").read()); print(max((abs(v) for v in a), default=0))' \
    "$TMP_ROOT/room.raw"
}

start_listening_program "$TMP_ROOT/data"
wait_for_trace "^startup: sounds ready"

# Theme, Intervals, Listening: the first question is played into the room.
menu_keys Right Down Right Return
wait_for_trace "^ready: question 1$"
wait_for_trace "^ready: queue idle$"
# The device pauses while nothing sounds: it must be seen lost all the same.
wait_for_trace "^audio: device paused while quiet$"

# The server dies.
trace_mark
stop_pid "$SERVER_PID"
wait_for_next_trace "^audio: output device lost"
wait_for_trace "^audio in: capture device lost"
# Both said in one text, or one after the other when the two were seen on
# different ticks.
lost_both="The sound server stopped or the devices were removed: nothing is heard and Zelvio does not listen\. It opens them again as soon as they are back\."
lost_in="The audio input was lost \(its sound server stopped or the device was removed\)\. Zelvio listens again as soon as it is back\."
wait_for_next_trace "^message: ($lost_both|$lost_in)$"
# A question asked meanwhile says that nothing is heard.
xdotool key --window "$WINDOW" space
wait_for_trace "^message: No sound output could be opened: nothing is heard\."
kill -0 "$PROGRAM_PID" || fail "the program ended when its sound server went"

# The server runs again: no restart of the program is needed.
start_room_server
trace_mark
wait_for_next_trace "^audio: output device opened again" 150
trace_mark
wait_for_trace "^audio in: listening on " 2
wait_for_next_trace "^message: (The sound output and the audio input are back\.|The audio input is back: Zelvio listens again\.)$"
[ "$(trace_count '^audio: output device opened again')" = 1 ] || fail "the output was opened again more than once"

# Repeat: the question is played on the new device and the room hears it.
# (Notes played within half a second of the device's opening come out
# quieter: the test lets it settle until it pauses while quiet.)
wait_for_next_trace "^audio: device paused while quiet$"
record_room 3
xdotool key --window "$WINDOW" space
wait "$RECORDER_PID" || true
peak=$(room_peak)
echo "room peak after the server came back: $peak"
((peak > 1000)) || fail "the room heard nothing after the server came back (peak $peak)"
stop_program
echo "PASS"
