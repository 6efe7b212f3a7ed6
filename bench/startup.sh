#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up figures of the real program under Xvfb: time from exec to the
# first painted frame (median of 5 runs, first run on an empty data folder)
# and the resident memory once started (the time is the program's own trace
# line, printed with ZELVIO_TRACE=1). Prints figures; never fails on speed.
# Usage: bench/startup.sh [path/to/zelvio]
set -euo pipefail
PROGRAM="${1:-$(dirname "$0")/../build/src/app/zelvio}"
tmp=$(mktemp -d)
n=$(for i in $(seq 150 199); do [ -e /tmp/.X$i-lock ] || { echo $i; break; }; done)
Xvfb ":$n" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 50); do DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
times=()
for run in 1 2 3 4 5; do
  DISPLAY=":$n" XDG_DATA_HOME="$tmp/data" ALSOFT_DRIVERS=null ZELVIO_TRACE=1 "$PROGRAM" >"$tmp/out" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q "first frame" "$tmp/out" && break; sleep 0.05; done
  sleep 2
  rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
  cpu=$(awk '{print $14 + $15}' /proc/$pid/stat)
  sleep 5
  cpu2=$(awk '{print $14 + $15}' /proc/$pid/stat)
  kill $pid; wait $pid 2>/dev/null || true
  t=$(sed -n 's/.*first frame after \([0-9.]*\) ms.*/\1/p' "$tmp/out")
  times+=("$t")
  echo "run $run: first frame ${t} ms, resident ${rss} kB, idle CPU $(( (cpu2 - cpu) * 100 / ($(getconf CLK_TCK) * 5) ))% of one core"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print "median first frame: " a[int((NR+1)/2)] " ms"}'
