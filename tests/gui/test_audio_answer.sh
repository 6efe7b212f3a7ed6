#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with a real sound server: PulseAudio with a
# null sink "room" that the program plays into and whose monitor is the
# microphone, so the program hears itself as it would through speakers in a
# real room. Theme, Intervals, Dictation names an interval; the help plays
# the answer into the room and must not be taken for an answer; then the
# test sings the right note into the room (paplay of a voice-like tone),
# presses Return and sees the smiley laugh; the next question, sung a
# semitone off, makes it sad.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
source "$(dirname "$0")/exercises_lib.sh"
command -v paplay >/dev/null || fail "paplay is not installed (Debian package pulseaudio-utils)"
start_xvfb
source "$(dirname "$0")/room_lib.sh"
start_room_server

# sing NOTE FILE: a voice-like tone of the MIDI note (0.6 s, with a little
# silence around it) written as a wave file.
sing() {
  $PY - "$1" "$2" <<'EOF'
import math, struct, sys, wave
note, path, rate = float(sys.argv[1]), sys.argv[2], 44100
f0 = 440.0 * 2 ** ((note - 69) / 12)
def harmonic(k):
    f = k * f0
    bump = lambda c, w: math.exp(-0.5 * ((f - c) / w) ** 2)
    return (1.0 / k) * (0.3 + bump(700, 150) + 0.6 * bump(1200, 200))
amps = [harmonic(k) for k in range(1, 40) if k * f0 < rate * 0.45]
scale = 0.3 / sum(amps) * 1.6
frames = bytearray()
silence = int(0.2 * rate)
n = int(0.6 * rate)
for _ in range(silence):
    frames += struct.pack("<h", 0)
phase = 0.0
for i in range(n):
    t = i / rate
    vibrato = 20 * math.sin(2 * math.pi * 5.5 * t)
    phase += 2 * math.pi * f0 * 2 ** (vibrato / 1200) / rate
    env = min(1.0, i / (0.02 * rate), (n - i) / (0.03 * rate))
    v = sum(a * math.sin((k + 1) * phase) for k, a in enumerate(amps)) * scale * env
    frames += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767))
for _ in range(silence):
    frames += struct.pack("<h", 0)
with wave.open(path, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(bytes(frames))
EOF
}

# The answer of the question just asked, as MIDI notes.
answer_notes() { grep -E "^question: answer" "$TMP_ROOT/program.out" | tail -1 | cut -d' ' -f3-; }

start_listening_program "$TMP_ROOT/data"
canvas_origin
canvas_size

# Theme, Intervals, Dictation: the question is named, nothing is played.
show_exercise_screen
read -r reference answer <<<"$(answer_notes)"
echo "question: reference $reference, answer $answer"
[[ -n "$answer" ]] || fail "no question was traced"

# The help plays the scale run to the answer into the room: the microphone
# hears it, but the program must not take its own notes for an answer.
trace_mark
help_at=$TRACE_AT
click_canvas $((445 + 60)) 45
wait_for_next_trace "^ready: queue idle$"
sleep 1.5
tail -n +$((help_at + 1)) "$TMP_ROOT/program.out" | grep -q "^audio: device resumed" ||
  fail "the help was not played"
if tail -n +$((help_at + 1)) "$TMP_ROOT/program.out" | grep -q "^audio in: heard"; then
  tail -n +$((help_at + 1)) "$TMP_ROOT/program.out" >&2
  fail "the program heard its own help as an answer"
fi

# sing_and_check NOTE FACE: sings the note into the room, waits until the
# program has heard and entered it, checks with Return and expects the face.
sing_and_check() {
  sing "$1" "$TMP_ROOT/sung-$1.wav"
  trace_mark
  paplay --device=room "$TMP_ROOT/sung-$1.wav"
  wait_for_next_trace "^audio in: heard note $1 [-+][0-9]+ cents, entered as $1$"
  xdotool key --window "$WINDOW" Return
  wait_for_face
  screenshot "$TMP_ROOT/checked-$1.png"
  face=$(smiley_face "$TMP_ROOT/checked-$1.png")
  [[ $face == "$2" ]] || fail "after note $1 was sung the smiley is $face, not $2"
}

# The right note sung into the room.
sing_and_check "$answer" laughing

# The next question comes by itself after the right answer is played back;
# a note a semitone off is wrong.
wait_for_trace "^ready: question 2$"
read -r reference answer <<<"$(answer_notes)"
echo "next question: reference $reference, answer $answer"
wait_for_next_trace "^ready: queue idle$"
sleep 1.5
sing_and_check $((answer + 1)) sad
stop_program
echo "PASS"
