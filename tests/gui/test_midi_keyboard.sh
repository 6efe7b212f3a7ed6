#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with a real MIDI system: a JACK server with its
# dummy driver, jack_midiseq as the external keyboard and jack_midi_dump on
# the program's MIDI output. Every note-on the keyboard sends is entered once
# (marked on the on-screen keyboard) and sounded by the program (MIDI output
# chosen in the settings).
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
source "$(dirname "$0")/jack_lib.sh"
start_xvfb
start_jack
jack_midi_dump -a zdump >"$TMP_ROOT/dump.txt" 2>&1 &
PIDS+=($!)
CLIENT_PIDS+=($!)
wait_for_port zdump:input
# The keyboard: the top C (MIDI 84, note 36: never a question's first note)
# for half a second at the start of every two seconds.
jack_midiseq zseq 88200 0 84 22050 >/dev/null 2>&1 &
PIDS+=($!)
CLIENT_PIDS+=($!)
wait_for_port zseq:out

# A first start provisions the data folder (lessons included); then the
# settings choose the MIDI output and both ports.
data="$TMP_ROOT/data"
mkdir -p "$data"
start_recording_program "$data" "$TMP_ROOT/first.wav"
stop_recording_program
settings="$data/Karmund/Zelvio/Zelvio.Ini"
[ -f "$settings" ] || fail "the first start wrote no settings file"
printf '[MIDI]\r\nSignalOut=1\r\nMidiInDevice=zseq:out\r\nMidiOutDevice=zdump:input\r\n' >>"$settings"
start_recording_program "$data" "$TMP_ROOT/out.wav"
# A menu command applies the MIDI settings: the ports open. Two key presses
# come in, two seconds apart; the second one's note is sounded and ended.
canvas_origin
show_exercise_screen
wait_for_trace "^MIDI in: 144 84 [1-9][0-9]*$" 2
wait_for_next_trace "^ready: queue idle$"
# The top key (x 642-660) carries the answer's mark: ivory tinted towards (222, 55, 0).
screenshot "$TMP_ROOT/marked.png"
mark=$(canvas_pixel "$TMP_ROOT/marked.png" 650 600)
IFS=, read -r r g b <<<"$mark"
((r > 200 && r - g > 20 && r - b > 30)) || fail "the top key is not marked: $mark"
stop_recording_program
stop_jack

echo "the program's MIDI output:"
cat "$TMP_ROOT/dump.txt"
$PY - "$TMP_ROOT/dump.txt" <<'EOF' || fail "the MIDI output is not what the keyboard asked for"
import sys
events = []
for line in open(sys.argv[1]):
    head, _, rest = line.partition(":")
    if head.strip().isdigit():
        events.append((int(head), " ".join(rest.split()[:3])))
kinds = [b for _, b in events]
# The stored program on channels 1 to 4 first, and again after each menu
# command (the keyboard may play before the menu is chosen); besides them
# only the keyboard's notes.
programs = ["c0 00 00", "c1 00 00", "c2 00 00", "c3 00 00"]
assert kinds[:4] == programs, kinds[:4]
assert all(b in programs for b in kinds if b[0] == "c"), kinds
notes = [(f, b) for f, b in events if b[0] != "c"]
ons = [f for f, b in notes if b == "90 54 50"]
offs = [f for f, b in notes if b == "90 54 00"]
# Only the program's own note-ons (channel 1, velocity 80) and their ends:
# the keyboard's note-offs are not entered.
assert all(b in ("90 54 50", "90 54 00") for _, b in notes), notes
assert len(ons) >= 2, f"only {len(ons)} notes were entered"
for on, off in zip(ons, offs):
    gap = (off - on) / 44.1
    assert abs(gap - 500) < 60, f"note ended after {gap:.0f} ms"
for a, b in zip(ons, ons[1:]):
    gap = (b - a) / 44.1
    # One note per key press: a press every 2 s, taken within a tick.
    assert abs(gap - 2000) < 60, f"notes {gap:.0f} ms apart"
print(f"{len(ons)} notes entered and sounded")
EOF
echo "PASS"
