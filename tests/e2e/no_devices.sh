#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on a machine with no sound device and no MIDI system: it
# starts (loading the piano samples on the silent audio backend), runs its
# timers and keeps running until it is closed.
# Usage: no_devices.sh path/to/zelvio
set -u
exe=${1:?path to the zelvio executable}

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v Xvfb > /dev/null || fail "Xvfb is not installed (Debian package xvfb)"
[ -x "$exe" ] || fail "no executable at $exe"

tmp=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  for pid in $app_pid $xvfb_pid; do
    kill "$pid" 2> /dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

# A display of our own.
display=""
for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -noreset -screen 0 1280x1024x24 -nolisten tcp > "$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2> /dev/null; then display=":$n"; break; fi
  wait "$xvfb_pid" 2> /dev/null
  xvfb_pid=""
done
[ -n "$display" ] || fail "could not start Xvfb"

: > "$tmp/asound.conf"
mkdir -p "$tmp/data" "$tmp/home"
DISPLAY=$display HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" \
  ALSOFT_DRIVERS=zelvio-no-such-driver ALSA_CONFIG_PATH="$tmp/asound.conf" \
  JACK_DEFAULT_SERVER="zelvio-none-$$" \
  ZELVIO_TRACE=1 \
  "$exe" > "$tmp/out.log" 2> "$tmp/err.log" &
app_pid=$!

# Give it time to start up and run many ticks and fine-timer polls.
sleep 5
if ! kill -0 "$app_pid" 2> /dev/null || grep -q "^Z" <(ps -o stat= -p "$app_pid"); then
  wait "$app_pid"
  code=$?
  app_pid=""
  cat "$tmp/err.log" >&2
  fail "zelvio ended by itself (exit code $code) on a machine without sound and MIDI"
fi
[ -f "$tmp/data/Karmund/Zelvio/Zelvio.Ini" ] || fail "start-up did not get as far as the settings file"
if grep -qiE "terminate called|segmentation|abort" "$tmp/err.log"; then
  cat "$tmp/err.log" >&2
  fail "zelvio reported a crash"
fi

kill "$app_pid"
for _ in $(seq 50); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
wait "$app_pid" 2> /dev/null
kill -0 "$app_pid" 2> /dev/null && fail "zelvio did not end when asked"
app_pid=""
echo "ok: zelvio ran 5 s without sound device or MIDI system"
