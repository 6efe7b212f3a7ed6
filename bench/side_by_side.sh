#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Zelvio beside GNU Solfege and KDE Minuet: start-up time to drawn content,
# memory and idle CPU with an interval exercise open, run interleaved (Zelvio,
# Solfege, Minuet, Zelvio, ...) under one Xvfb of 1280x1024x24, in up to four
# conditions:
#   fresh-nopulse, fresh-pulse  a new Xvfb and a new, empty HOME for every run
#   warm-nopulse,  warm-pulse   one Xvfb and one HOME per program for all
#                               rounds, after one throw-away start of each
# "pulse": a PulseAudio daemon with a null sink on a private socket, which
# every program is pointed at; "nopulse": no sound server at all, each program
# falls back as it does (Zelvio's OpenAL Soft and Minuet's FluidSynth try
# PulseAudio and ALSA and find neither; Solfege calls timidity only to play).
# Then, for Zelvio alone: bench_frame's medians and key_latency.sh, plain and
# after 10 s of silence. bench/README.md says how each figure is taken.
# Prints figures; never fails on speed. Not run by CI.
#
# Usage: bench/side_by_side.sh [--rounds N] [--program PATH] [--only zelvio]
#          [--conditions LIST] [--install-peers] [--tsv FILE] [--shots DIR]
#          [--presses N] [--pause-presses N] [--pause SECONDS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PY=/usr/bin/python3
PROBE="$ROOT/bench/side_by_side_probe.py"

ROUNDS=5
PROGRAM="$ROOT/build/src/app/zelvio"
ONLY=""
CONDITIONS="fresh-nopulse fresh-pulse warm-nopulse warm-pulse"
INSTALL=0
TSV=""
SHOTS=""      # a folder for each run's first and last screenshot of the window
SHOT_NAME=warm-up
SETTLE=3      # seconds between opening the exercise and reading memory
IDLE=10       # seconds over which idle CPU is taken
PRESSES=10    # key-to-sound presses
PAUSE_PRESSES=4
PAUSE=10      # seconds of silence before each press of the second key-to-sound run

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }
while (($#)); do
  case $1 in
    --rounds) ROUNDS=$2; shift ;;
    --program) PROGRAM=$2; shift ;;
    --only) ONLY=$2; shift ;;
    --conditions) CONDITIONS=${2//,/ }; shift ;;
    --install-peers) INSTALL=1 ;;
    --tsv) TSV=$2; shift ;;
    --shots) SHOTS=$(realpath "$2"); mkdir -p "$SHOTS"; shift ;;
    --presses) PRESSES=$2; shift ;;
    --pause-presses) PAUSE_PRESSES=$2; shift ;;
    --pause) PAUSE=$2; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done
for c in $CONDITIONS; do
  case $c in fresh-nopulse | fresh-pulse | warm-nopulse | warm-pulse) ;; *) echo "unknown condition $c" >&2; exit 2 ;; esac
done
PROGRAM=$(realpath "$PROGRAM")
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM (build it, or give --program)" >&2; exit 2; }

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
apt_install() {
  as_root apt-get install -y --no-install-recommends "$@" >/dev/null ||
    { as_root apt-get update >/dev/null && as_root apt-get install -y --no-install-recommends "$@" >/dev/null; }
}
# Minuet's package does not pull in the QML modules and the SVG image plugin
# its window needs: without them it starts and shows no window.
MINUET_EXTRAS=(qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-layouts
  qml-module-qtquick-window2 qml-module-qtquick-templates2 libqt5svg5)
if ((INSTALL)); then
  apt_install solfege minuet "${MINUET_EXTRAS[@]}" pulseaudio pulseaudio-utils python3-xlib xvfb xdotool x11-utils
fi
if ! $PY -c "import Xlib, PIL, numpy" 2>/dev/null; then
  echo "installing python3-xlib (the screen is read with it)" >&2
  apt_install python3-xlib python3-pil python3-numpy
fi

WORK=$(mktemp -d /tmp/zelvio-side-by-side-XXXXXX)
XVFB_PID=0
PULSE_PID=0
PROG_PID=0
WATCH_PID=0

# kill_tree PID: ends a process and its descendants (TERM, then KILL after 5 s).
kill_tree() {
  local pid=$1 pids p
  mapfile -t pids < <(tree_pids "$pid")
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    [[ $(ps -o stat= -p "$pid" 2>/dev/null || true) == Z* ]] && break
    sleep 0.1
  done
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  wait "$pid" 2>/dev/null || true
}
tree_pids() {
  ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END { for (p in parent) { q = p; while (q != "" && q != root && q > 1) q = parent[q]; if (q == root) print p } }'
}
cleanup() {
  if ((PROG_PID)); then kill_tree "$PROG_PID"; fi
  if ((WATCH_PID)); then
    kill "$WATCH_PID" 2>/dev/null || true
    wait "$WATCH_PID" 2>/dev/null || true
  fi
  stop_xvfb
  stop_pulse
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_xvfb() {
  local report="$WORK/xvfb.display"
  rm -f "$report"
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$report" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    if [ -s "$report" ]; then
      DISPLAY=":$(head -1 "$report")"
      export DISPLAY
      xdpyinfo >/dev/null 2>&1 && return 0
    fi
    sleep 0.1
  done
  echo "no Xvfb display could be started" >&2
  exit 1
}
stop_xvfb() {
  if ((XVFB_PID)); then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=0
  fi
}

# The sound server: its own runtime folder, a null sink, anonymous clients.
start_pulse() {
  local dir="$WORK/pulse"
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/run"
  chmod 700 "$dir/run"
  env -u DISPLAY HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=null" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" >"$dir/log" 2>&1 &
  PULSE_PID=$!
  for _ in $(seq 100); do
    PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "PulseAudio did not start:" >&2
  cat "$dir/log" >&2
  exit 1
}
stop_pulse() {
  if ((PULSE_PID)); then
    kill "$PULSE_PID" 2>/dev/null || true
    wait "$PULSE_PID" 2>/dev/null || true
    PULSE_PID=0
  fi
}

# The programs: label, command, installed or not.
PROGRAMS=(zelvio solfege minuet)
[ "$ONLY" = zelvio ] && PROGRAMS=(zelvio)
[ -z "$ONLY" ] || [ "$ONLY" = zelvio ] || { echo "--only takes zelvio" >&2; exit 2; }
label() {
  case $1 in
    zelvio) echo Zelvio ;;
    solfege) echo "Solfege" ;;
    minuet) echo "Minuet" ;;
  esac
}
installed() {
  case $1 in
    zelvio) return 0 ;;
    *) command -v "$1" >/dev/null ;;
  esac
}
version_of() { dpkg-query -W -f '${Version}' "$1" 2>/dev/null || echo "?"; }

# A fresh home: HOME, the XDG folders and a client setting that keeps a
# PulseAudio client from starting a daemon of its own.
new_home() {
  local home=$1
  rm -rf "$home"
  mkdir -p "$home/.config/pulse" "$home/.local/share" "$home/.cache" "$home/run"
  chmod 700 "$home/run"
  echo "autospawn = no" >"$home/.config/pulse/client.conf"
}

# launch NAME HOME SOUND: executes the program, its start time (wall clock,
# taken in the shell that then becomes the program) in $RUN/t0; sets PROG_PID.
launch() {
  local name=$1 home=$2 sound=$3 cmd
  case $name in
    zelvio) cmd=("$PROGRAM") ;;
    *) cmd=("$name") ;;
  esac
  local envs=(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 ZELVIO_TRACE=1)
  if [ "$sound" = pulse ]; then envs+=(PULSE_SERVER="unix:$WORK/pulse/native"); fi
  (
    printf '%s' "$EPOCHREALTIME" >"$RUN/t0"
    exec env -u PULSE_SERVER -u DBUS_SESSION_BUS_ADDRESS -u SESSION_MANAGER -u LC_ALL -u LANGUAGE \
      -u ALSOFT_DRIVERS -u ALSOFT_CONF "${envs[@]}" "${cmd[@]}"
  ) </dev/null >"$RUN/out" 2>&1 &
  PROG_PID=$!
  printf '%s' "$PROG_PID" >"$RUN/pid.new"
  mv "$RUN/pid.new" "$RUN/pid"
}

# start_watched NAME HOME SOUND: starts the screen watcher, then the program,
# and waits until the watcher is done (content seen and settled, or 60 s).
start_watched() {
  rm -rf "$RUN"
  mkdir -p "$RUN"
  local shots=()
  [ -n "$SHOTS" ] && shots=("$SHOTS/$SHOT_NAME")
  $PY "$PROBE" watch "$RUN/pid" "$RUN/t0" "$RUN/watch.json" "$RUN/ready" 60 "$SETTLE" "${shots[@]}" &
  WATCH_PID=$!
  for _ in $(seq 200); do [ -e "$RUN/ready" ] && break; sleep 0.05; done
  launch "$@"
  wait "$WATCH_PID" || true
  WATCH_PID=0
}

json_field() { $PY -c 'import json, sys; v = json.load(open(sys.argv[1])).get(sys.argv[2]); print("NA" if v is None else v)' "$1" "$2"; }

# Opening one interval exercise. Each prints "exercise" when it is open, and
# "main window" when it could not be opened (the figures are then of the
# main window after start-up).
open_zelvio() {
  local win menu=""
  win=$(xdotool search --onlyvisible --pid "$PROG_PID" --name "^ZELVIO " 2>/dev/null | head -1 || true)
  [ -n "$win" ] || { echo "main window"; return; }
  grep -q "^ready: frame drawn$" "$RUN/out" || sleep 1
  # Theme menu, its first entry (Intervals), Listening: the wx menu bar by keyboard.
  xdotool windowfocus "$win" 2>/dev/null || true
  xdotool key --window "$win" F10
  for _ in $(seq 50); do
    menu=$(xdotool search --onlyvisible --pid "$PROG_PID" 2>/dev/null | grep -vx "$win" | head -1 || true)
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || { echo "main window"; return; }
  xdotool key Right Down Right Return
  for _ in $(seq 100); do
    grep -q "^ready: question 1$" "$RUN/out" && { echo exercise; return; }
    sleep 0.1
  done
  echo "main window"
}
# Solfege: the link "Ascending melodic intervals" on the front page, then its
# first lesson, "Seconds"; the window's title then names the lesson.
open_solfege() {
  local win
  win=$(xdotool search --onlyvisible --pid "$PROG_PID" --name "Solfege" 2>/dev/null | head -1 || true)
  [ -n "$win" ] || { echo "main window"; return; }
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + 120)) $((Y + 128)) click 1
  sleep 1.5
  xdotool mousemove $((X + 55)) $((Y + 70)) click 1
  for _ in $(seq 50); do
    [[ $(xdotool getwindowname "$win" 2>/dev/null || true) == *Seconds* ]] && { echo exercise; return; }
    sleep 0.1
  done
  echo "main window"
}
# Minuet: Intervals, Ascending Melodic Intervals, Seconds in the side bar,
# each waited for by the side bar's change (the pointer is on the item first:
# its hover highlight is not the change); the exercise fills the right.
open_minuet() {
  local step before right x y
  right=$($PY "$PROBE" digest 300 0 980 1024)
  for step in "65 223" "100 223" "60 223"; do
    read -r x y <<<"$step"
    xdotool mousemove "$x" "$y"
    sleep 0.5
    before=$($PY "$PROBE" digest 0 150 268 700)
    xdotool click 1
    $PY "$PROBE" changed 0 150 268 700 "$before" 5 || { echo "main window"; return; }
  done
  if $PY "$PROBE" changed 300 0 980 1024 "$right" 5; then echo exercise; else echo "main window"; fi
}

# measure NAME HOME CONDITION ROUND SOUND: one run; appends its line to the TSV.
measure() {
  local name=$1 home=$2 cond=$3 round=$4 sound=$5 state first complete poll rss figures
  if ! installed "$name"; then
    printf '%s\t%s\t%s\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tnot installed\n' "$cond" "$round" "$(label "$name")" >>"$RESULTS"
    return
  fi
  SHOT_NAME="$cond-$round-$name"
  start_watched "$name" "$home" "$sound"
  first=$(json_field "$RUN/watch.json" first_content_ms)
  complete=$(json_field "$RUN/watch.json" complete_ms)
  poll=$(json_field "$RUN/watch.json" poll_ms)
  if [ "$first" = NA ]; then
    state="no window"
  else
    state=$("open_$name")
  fi
  sleep "$SETTLE"
  rss=$($PY "$PROBE" rss "$PROG_PID")
  figures=$($PY "$PROBE" cpu "$PROG_PID" "$XVFB_PID" "$PULSE_PID" "$IDLE")
  local cpu xvfb pulse other
  read -r cpu xvfb pulse other < <($PY -c 'import json, sys; f = json.loads(sys.argv[1])
print(*("NA" if f[k] is None else f[k] for k in ("cpu", "xvfb", "pulse", "other")))' "$figures")
  if ! kill -0 "$PROG_PID" 2>/dev/null; then state="ended early"; rss=NA; cpu=NA; fi
  kill_tree "$PROG_PID"
  PROG_PID=0
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$cond" "$round" "$(label "$name")" \
    "$first" "$complete" "$rss" "$cpu" "$xvfb" "$pulse" "$other" "$poll" "$state" >>"$RESULTS"
  # Zelvio's own figure, from its trace, beside the one seen on the screen.
  local own
  own=$(sed -n 's/^startup: first frame after \([0-9.]*\) ms.*/ (its own trace: \1 ms)/p' "$RUN/out" | head -1)
  printf '  %-7s round %s: first content %s ms%s, complete %s ms, %s MB, idle CPU %s%% (X %s%%, sound server %s%%), %s\n' \
    "$(label "$name")" "$round" "$first" "$own" "$complete" "$rss" "$cpu" "$xvfb" "${pulse/NA/-}" "$state" >&2
}

# A throw-away start: until the window looks complete, then stopped.
warm_up() {
  local name=$1 home=$2 sound=$3
  installed "$name" || return 0
  SHOT_NAME="$cond-warm-up-$name"
  start_watched "$name" "$home" "$sound"
  kill_tree "$PROG_PID"
  PROG_PID=0
}

RESULTS="$WORK/results.tsv"
RUN="$WORK/run"
printf 'condition\tround\tprogram\tfirst_ms\tcomplete_ms\trss_mb\tcpu\txvfb\tpulse\tother\tpoll_ms\tstate\n' >"$RESULTS"
LOAD_START=$(cut -d' ' -f1-3 /proc/loadavg)
STARTED=$(date +%s)

for cond in $CONDITIONS; do
  echo "$cond" >&2
  sound=${cond#*-}
  [ "$sound" = pulse ] && start_pulse
  if [[ $cond == warm-* ]]; then
    start_xvfb
    for name in "${PROGRAMS[@]}"; do
      new_home "$WORK/home-$name"
      warm_up "$name" "$WORK/home-$name" "$sound"
    done
  fi
  for round in $(seq "$ROUNDS"); do
    for name in "${PROGRAMS[@]}"; do
      if [[ $cond == fresh-* ]]; then
        start_xvfb
        new_home "$WORK/home-$name"
      fi
      measure "$name" "$WORK/home-$name" "$cond" "$round" "$sound"
      [[ $cond == fresh-* ]] && stop_xvfb
    done
  done
  stop_xvfb
  stop_pulse
done
LOAD_MIDDLE=$(cut -d' ' -f1-3 /proc/loadavg)

# Zelvio alone: the cost of a frame and the time from a key press to its sound.
BUILD=$(dirname "$(dirname "$(dirname "$PROGRAM")")")
FRAME_OUT="$WORK/frame.json"
if [ -x "$BUILD/bench/bench_frame" ]; then
  echo "bench_frame" >&2
  "$BUILD/bench/bench_frame" --benchmark_format=json >"$FRAME_OUT" 2>"$WORK/frame.err" || true
fi
echo "key latency" >&2
LATENCY=$("$ROOT/bench/key_latency.sh" "$PROGRAM" "$PRESSES" 2>&1 | grep -E "^(presses|median)" || true)
echo "key latency after ${PAUSE} s of silence" >&2
LATENCY_PAUSED=$("$ROOT/bench/key_latency.sh" "$PROGRAM" "$PAUSE_PRESSES" "$PAUSE" 2>&1 | grep -E "^(presses|median)" || true)
LOAD_END=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "Zelvio side by side: $ROUNDS round(s), programs interleaved, $(($(date +%s) - STARTED)) s"
printf '  %-8s %s\n' "Zelvio:" "$PROGRAM"
for name in "${PROGRAMS[@]:1}"; do
  if installed "$name"; then
    printf '  %-8s %s %s\n' "$(label "$name"):" "$(command -v "$name")" "$(version_of "$name")"
  else
    echo "  $(label "$name"): not installed"
  fi
done
echo "  load average (1, 5, 15 min): $LOAD_START at the start, $LOAD_MIDDLE after the side-by-side runs, $LOAD_END at the end"
if ((${#PROGRAMS[@]} > 1)); then
  echo "  figures: median [min-max] over the rounds; Z/S, Z/M: Zelvio's median over Solfege's, Minuet's"
else
  echo "  figures: median [min-max] over the rounds"
fi
echo
names=$(for name in "${PROGRAMS[@]}"; do label "$name"; done | paste -sd,)
$PY "$PROBE" summary "$RESULTS" "$names"
if grep -q "main window" "$RESULTS"; then
  echo
  echo "In runs without the exercise open, memory and CPU are of the main window after start-up."
fi
echo
echo "Zelvio alone"
if [ -s "$FRAME_OUT" ]; then
  $PY - "$FRAME_OUT" <<'EOF'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    name = (b["run_name"] if b.get("run_type") == "aggregate" else b["name"]).split("/")[0]
    what = "median of %s" % b.get("repetitions") if b.get("run_type") == "aggregate" else "mean of %s" % b["iterations"]
    print(f"  bench_frame {name}: CPU {b['cpu_time']:.3f} {b['time_unit']}, real {b['real_time']:.3f} {b['time_unit']} ({what})")
EOF
else
  echo "  bench_frame: not built ($BUILD/bench/bench_frame)"
fi
echo "  key to sound:                    ${LATENCY//$'\n'/; }"
echo "  key to sound after ${PAUSE} s silence: ${LATENCY_PAUSED//$'\n'/; }"
if [ -n "$TSV" ]; then
  cp "$RESULTS" "$TSV"
  echo
  echo "every run: $TSV"
fi
