#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with a real MIDI system: Theme, Intervals,
# Dictation names an interval and plays nothing; the test has the program
# play its help (the scale run from the reference note to the answer) on its
# MIDI output, read by jack_midi_dump, takes the answer note from it, plays
# that on a JACK MIDI keyboard (jack_midiseq) connected to the program's MIDI
# input, clicks the smiley and sees it laugh.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
source "$(dirname "$0")/jack_lib.sh"
source "$(dirname "$0")/exercises_lib.sh"
command -v stdbuf >/dev/null || fail "stdbuf is not installed (Debian package coreutils)"
start_xvfb
start_jack
stdbuf -oL jack_midi_dump -a zdump >"$TMP_ROOT/dump.txt" 2>&1 &
PIDS+=($!)
CLIENT_PIDS+=($!)
wait_for_port zdump:input
# Until the answer is known the keyboard plays nothing: a note-on of
# velocity 0 once a minute.
jack_midiseq zseq 2646000 0 84 0 >/dev/null 2>&1 &
SEQ_PID=$!
PIDS+=("$SEQ_PID")
CLIENT_PIDS+=("$SEQ_PID")
wait_for_port zseq:out

# A first start provisions the data folder; then the settings choose the
# MIDI output (the MIDI ports open only with it) and both ports.
data="$TMP_ROOT/data"
wav="$TMP_ROOT/out.wav"
mkdir -p "$data"
start_recording_program "$data" "$TMP_ROOT/first.wav"
stop_recording_program
settings="$data/Karmund/Zelvio/Zelvio.Ini"
[ -f "$settings" ] || fail "the first start wrote no settings file"
printf '[MIDI]\r\nSignalOut=1\r\nMidiInDevice=zseq:out\r\nMidiOutDevice=zdump:input\r\n' >>"$settings"
start_recording_program "$data" "$wav"
canvas_origin
canvas_size
# Theme, Intervals, Dictation (also opens the MIDI ports). The playback
# queue runs dry after the question: the next time it does, the help has
# been played.
show_exercise_screen
wait_for_next_trace "^ready: queue idle$"
inputs=$(jack_lsp -c 2>/dev/null | awk '/^zseq:out$/ {on = 1; next} /^[^ \t]/ {on = 0} on {sub(/^[ \t]+/, ""); print}')
[ -n "$inputs" ] || { jack_lsp -c >&2; fail "the program did not connect to the keyboard"; }
program_in=$(head -1 <<<"$inputs")
echo "the program's MIDI input: $program_in"

# Help: the scale run from the reference note to the answer note, then both.
lines_before=$(wc -l <"$TMP_ROOT/dump.txt")
click_canvas $((445 + 60)) 45
wait_for_next_trace "^ready: queue idle$"
mapfile -t notes < <(tail -n +$((lines_before + 1)) "$TMP_ROOT/dump.txt" | $PY -c '
import sys
ons = []
for line in sys.stdin:
    head, _, rest = line.partition(":")
    b = rest.split()[:3]
    if head.strip().isdigit() and len(b) == 3 and b[0] == "90" and b[2] != "00":
        ons.append(int(b[1], 16))
# Lesson 1 asks seconds and thirds: the answer is the note of the run
# farthest from the reference within a major third.
first = ons[0] if ons else 0
near = [n for n in ons if 1 <= abs(n - first) <= 4]
print(first)
print(max(near, key=lambda n: abs(n - first)) if near else 0)
print(" ".join(map(str, ons)))
')
echo "reference ${notes[0]}, answer ${notes[1]}, the help played: ${notes[2]:-nothing}"
((notes[1] > 0)) || fail "the help played no note within a third of the reference"
answer=${notes[1]}

# The keyboard now plays the answer note: a new jack_midiseq under the same
# name, connected to the program's input port.
stop_pid "$SEQ_PID"
jack_midiseq zseq 88200 0 "$answer" 22050 >/dev/null 2>&1 &
SEQ_PID=$!
PIDS+=("$SEQ_PID")
CLIENT_PIDS+=("$SEQ_PID")
wait_for_port zseq:out
jack_connect zseq:out "$program_in"
# The answer is marked on the on-screen keyboard once the next press (one
# every two seconds) arrives: lesson 1 keeps to C to G, so it is a white key,
# ivory tinted towards (222, 55, 0) at its upper part.
key_point $((answer - 48))
marked=0
for _ in $(seq 10); do
  sleep 0.5
  screenshot "$TMP_ROOT/marked.png"
  mark=$(canvas_pixel "$TMP_ROOT/marked.png" "$KX" 600)
  IFS=, read -r r g b <<<"$mark"
  if ((r > 200 && r - g > 20 && r - b > 30)); then marked=1; break; fi
done
((marked)) || fail "the answer's key is not marked: $mark"

# The smiley: its face image's top-left corner is drawn at panel x + 20, 140.
click_canvas $((CW - 350 + 20 + 40)) $((140 + 40))
wait_for_face
screenshot "$TMP_ROOT/checked.png"
face=$(smiley_face "$TMP_ROOT/checked.png")
[[ $face == laughing ]] || fail "after the answer played on the MIDI keyboard the smiley is $face"
stop_recording_program
PROGRAM_PID=""
stop_jack
echo "PASS"
