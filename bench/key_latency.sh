#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Latency from a mouse press on a key of the on-screen keyboard to the start
# of its sound in the recorded audio, for the real program under Xvfb with
# OpenAL Soft's wave writer as its sound device. Prints the figures; never
# fails on speed.
#
# The press time is taken when xdotool has sent the press. The recording's
# clock is the wave writer's: it renders in real time, one 256-frame period
# (5.8 ms) at a time, so frame f of the file belongs to the moment start +
# f / rate, and `start` is found from the file growing on disk (polled every
# half millisecond: the earliest time - frames written / rate). A note started
# inside a period is mixed from that period's first frame, so a figure can be
# up to one period early. Should the device stop while all is silent, the file
# stops growing with it: each onset is timed by the polls of the second of
# recording that follows it.
#
# With PAUSE, every press comes after PAUSE seconds of silence (counted once
# the last note has died away) instead of right after it: the figure then
# holds whatever the program does to wake its sound after a pause.
#
# Usage: bench/key_latency.sh [path/to/zelvio] [presses] [pause seconds]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROGRAM="${1:-$ROOT/build/src/app/zelvio}"
PRESSES="${2:-20}"
PAUSE="${3:-0}"
source "$ROOT/tests/gui/lib.sh"
source "$ROOT/tests/gui/instruments_lib.sh"
start_xvfb

wav="$TMP_ROOT/out.wav"
mkdir -p "$TMP_ROOT/data"
start_recording_program "$TMP_ROOT/data" "$wav"
canvas_origin
show_exercise_screen
key_point 19
$PY - "$GUI_DIR" "$wav" $((OX + KX)) $((OY + KY)) "$PRESSES" "$PAUSE" <<'EOF'
import os, statistics, struct, subprocess, sys, threading, time
gui_dir, wav, x, y, presses = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
pause = float(sys.argv[6])
sys.path.insert(0, gui_dir)
import recorded_audio

polls, running = [], True
def poll():
    while running:
        try:
            polls.append((time.monotonic(), os.path.getsize(wav)))
        except OSError:
            pass
        time.sleep(0.0005)
poller = threading.Thread(target=poll)
poller.start()

subprocess.run(["xdotool", "mousemove", x, y], check=True)
time.sleep(0.5 + pause)
pressed = []
for _ in range(presses):
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    pressed.append(time.monotonic())
    time.sleep(0.25)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)
    time.sleep(2.25 + pause)  # the note dies away: silence before the next press
running = False
poller.join()

with open(wav, "rb") as f:
    head = f.read(4096)
data_at = head.index(b"data") + 8
channels, rate = struct.unpack("<HI", head[22:28])
frame_bytes = struct.unpack("<H", head[32:34])[0]
# Each poll bounds the moment the recording began: the time less what the file
# holds. A device that stopped and went on shifts that moment for what came
# after, so an onset takes the bound from the polls of the second after it.
written = [(size - data_at) // frame_bytes for t, size in polls if size > data_at]
bounds = [t - (size - data_at) / frame_bytes / rate for t, size in polls if size > data_at]
start = min(bounds)
def start_for(frame):
    near = [b for f, b in zip(written, bounds) if frame <= f <= frame + rate]
    return min(near) if near else start
rate_read, mono = recorded_audio.read(wav)
assert rate_read == rate
onsets = [start_for(f) + f / rate for f in recorded_audio.onsets(rate, mono)]
latencies = []
for p in pressed:
    after = [o for o in onsets if o > p - 0.02]
    if after and after[0] < p + 1.0:
        latencies.append((after[0] - p) * 1000)
print(f"presses: {presses}, notes found: {len(latencies)}")
print("latencies (ms): " + " ".join(f"{v:.1f}" for v in latencies))
if latencies:
    print(f"median {statistics.median(latencies):.1f} ms, min {min(latencies):.1f} ms, max {max(latencies):.1f} ms")
EOF
stop_recording_program
