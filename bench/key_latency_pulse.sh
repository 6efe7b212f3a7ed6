#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Latency from a mouse press on a key of the on-screen keyboard to its sound
# leaving a sound server: the real program under Xvfb plays through a
# private PulseAudio with a null sink, whose monitor is captured with parec
# and timestamped as it arrives. A sample's time is the arrival time of the
# block that carried it, less the samples after it in that block: so the
# figure includes the sound server's own latency and the capture's (a few
# milliseconds), which the wave-writer figure of key_latency.sh leaves out.
#
# PAUSE (seconds, default 0): every press comes that long after the last
# note died away. The program pauses its audio device some seconds after
# the last note ended; with a PAUSE of 10 each press wakes it.
#
# Usage: bench/key_latency_pulse.sh [path/to/zelvio] [presses] [pause seconds]
# Prints the figures; never fails on speed.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROGRAM="${1:-$ROOT/build/src/app/zelvio}"
PRESSES="${2:-10}"
PAUSE="${3:-0}"
source "$ROOT/tests/gui/lib.sh"
source "$ROOT/tests/gui/instruments_lib.sh"
command -v pulseaudio >/dev/null && command -v parec >/dev/null ||
  { echo "needs pulseaudio and parec (Debian: pulseaudio pulseaudio-utils)"; exit 0; }
start_xvfb

export XDG_RUNTIME_DIR="$TMP_ROOT/run"
mkdir -p "$XDG_RUNTIME_DIR/pulse" "$TMP_ROOT/data"
chmod 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse/native auth-anonymous=1" \
  -L "module-null-sink sink_name=bench rate=44100" >"$TMP_ROOT/pulse.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink bench

XDG_DATA_HOME="$TMP_ROOT/data" "$PROGRAM" >"$TMP_ROOT/program.out" 2>&1 &
PROGRAM_PID=$!
PIDS+=("$PROGRAM_PID")
wait_for_window
canvas_origin
show_exercise_screen
key_point 19
$PY - "$GUI_DIR" $((OX + KX)) $((OY + KY)) "$PRESSES" "$PAUSE" <<'EOF'
import array, statistics, subprocess, sys, threading, time
gui_dir, x, y, presses, pause = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
sys.path.insert(0, gui_dir)
import recorded_audio

RATE = 44100
cap = subprocess.Popen(["parec", "--device=bench.monitor", "--format=s16le", f"--rate={RATE}", "--channels=1",
                        "--latency-msec=2", "--raw"], stdout=subprocess.PIPE)
blocks, samples, running = [], array.array("h"), True
def read():
    while running:
        data = cap.stdout.read1(512)
        if not data:
            break
        now = time.monotonic()
        samples.frombytes(data[: len(data) // 2 * 2])
        blocks.append((now, len(samples)))
reader = threading.Thread(target=read)
reader.start()

subprocess.run(["xdotool", "mousemove", x, y], check=True)
time.sleep(3.0)  # the question's notes die away
pressed = []
for _ in range(presses):
    time.sleep(pause)
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    pressed.append(time.monotonic())
    time.sleep(0.25)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)
    time.sleep(2.25)  # the note dies away
running = False
cap.terminate()
reader.join()

def when(frame):
    for t, count in blocks:
        if count > frame:
            return t - (count - 1 - frame) / RATE
    return None

mono = [v / 32768.0 for v in samples]
onsets = [when(f) for f in recorded_audio.onsets(RATE, mono)]
latencies = []
for p in pressed:
    after = [o for o in onsets if o is not None and o > p - 0.02]
    if after and after[0] < p + 1.0:
        latencies.append((after[0] - p) * 1000)
print(f"presses: {presses} after {pause:g} s of silence each, notes found: {len(latencies)}")
print("latencies (ms): " + " ".join(f"{v:.1f}" for v in latencies))
if latencies:
    print(f"median {statistics.median(latencies):.1f} ms, min {min(latencies):.1f} ms, max {max(latencies):.1f} ms")
EOF
echo "the program paused its audio device $(trace_count "^audio: device paused") times and resumed it $(trace_count "^audio: device resumed") times"
