#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb: first start, language from the settings file,
# damaged settings, and the Exit command.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
start_xvfb

# First start with an empty data folder: English, provisioned, painted.
data="$TMP_ROOT/first"
mkdir -p "$data"
start_program "$data"
title=$(xdotool getwindowname "$WINDOW")
[ "$title" = "ZELVIO Ear training 1.04 " ] || fail "title is '$title'"
folder="$data/Karmund/Zelvio"
for f in Zelvio.Ini Lektionen.ini info.html Anleitung.html; do
  [ -f "$folder/$f" ] || fail "$f was not provisioned"
done
grep -q $'^\[Allgemein\]\r$' "$folder/Zelvio.Ini" || fail "no [Allgemein] section"
grep -Eq $'^LastStart=[0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\r$' "$folder/Zelvio.Ini" ||
  fail "LastStart missing or malformed: $(cat -A "$folder/Zelvio.Ini")"
client_origin
# The window's content: background, right-hand panel, and the message box.
geom=$(xdotool getwindowgeometry "$WINDOW" | awk '/Geometry/ {print $2}')
width=${geom%x*}
bg=$(pixel $((CX + 20)) $((CY + 60)))
[ "$bg" = "44,55,88" ] || fail "background is $bg"
panel=$(pixel $((CX + width - 350 + 100)) $((CY + 600)))
[ "$panel" = "64,75,108" ] || fail "panel is $panel"
box=$(pixel $((CX + 55)) $((CY + 470)))
[ "$box" = "255,235,215" ] || fail "message box is $box"
stop_program

# German from the settings file, from the first paint on.
data="$TMP_ROOT/german"
mkdir -p "$data/Karmund/Zelvio"
printf '[Allgemein]\r\nSprache=1\r\n' >"$data/Karmund/Zelvio/Zelvio.Ini"
start_program "$data"
title=$(xdotool getwindowname "$WINDOW")
[[ "$title" == "ZELVIO "*" 1.04 " && "$title" != "ZELVIO Ear training 1.04 " ]] || fail "German title is '$title'"
stop_program

# A settings file of binary garbage: the program runs and leaves the file alone.
data="$TMP_ROOT/garbage"
mkdir -p "$data/Karmund/Zelvio"
head -c 20000 /dev/urandom >"$data/Karmund/Zelvio/Zelvio.Ini"
printf '\xef\xbb\xbf\xff\xfe' | dd of="$data/Karmund/Zelvio/Zelvio.Ini" conv=notrunc 2>/dev/null
sum_before=$(md5sum <"$data/Karmund/Zelvio/Zelvio.Ini")
start_program "$data"
kill -0 "$PROGRAM_PID" || fail "the program died on a damaged settings file"
[ "$(md5sum <"$data/Karmund/Zelvio/Zelvio.Ini")" = "$sum_before" ] || fail "the damaged settings file was rewritten"

# File, Exit ends the program: F10 opens the File menu, Up wraps to Exit.
menu_keys Up Return
for _ in $(seq 50); do
  kill -0 "$PROGRAM_PID" 2>/dev/null || break
  state=$(ps -o stat= -p "$PROGRAM_PID" 2>/dev/null || true)
  [[ "$state" == Z* ]] && break
  sleep 0.1
done
state=$(ps -o stat= -p "$PROGRAM_PID" 2>/dev/null || true)
[[ -z "$state" || "$state" == Z* ]] || fail "Exit did not end the program"
echo "PASS"
