#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The information window of the real program: Options, Info about draws the
# about page with its images, OK closes it, Options, Help draws the manual
# (in Czech the Czech one); in a data folder set up before the pages and
# images were part of it.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
ASSETS="$(cd "$(dirname "$0")/../../assets" && pwd)"
start_xvfb

# info_window: the shown information window, or nothing.
info_window() { window_named "Information" "Informace"; }

# wait_closed HOW: the information window goes away.
wait_closed() {
  for _ in $(seq 50); do
    [ -z "$(info_window)" ] && return
    sleep 0.1
  done
  fail "$1 did not close the window"
}

# colour_count IMAGE R,G,B: how many pixels of the image have that colour.
colour_count() {
  convert "$1" -alpha off -format %c histogram:info:- | awk -v c="($2)" '$2 == c { n += $1 } END { print n + 0 }'
}

# The logo as it looks on the page's white: its orange underline is in no
# other part of the pages.
convert "$ASSETS/images/logo.png" -background white -flatten "$TMP_ROOT/logo.png"
LOGO_ORANGE=$(colour_count "$TMP_ROOT/logo.png" 232,128,32)
((LOGO_ORANGE > 100)) || fail "the logo has only $LOGO_ORANGE orange pixels"

# check_page WHAT: the window is shown over the main window and its view
# holds a drawn page with the whole logo; sets INFO, IX, IY.
check_page() {
  INFO=$(info_window)
  [ -n "$INFO" ] || fail "$1: no information window is shown"
  # Not eval'd: its WINDOW line would replace the main window's.
  read -r IX IY < <(xdotool getwindowgeometry --shell "$INFO" | awk -F= '$1 == "X" { x = $2 } $1 == "Y" { y = $2 } END { print x, y }')
  import -window root "$TMP_ROOT/screen.png"
  convert "$TMP_ROOT/screen.png" -crop "630x390+$((IX + 5))+$((IY + 5))" +repage "$TMP_ROOT/view.png"
  local colours orange
  colours=$(convert "$TMP_ROOT/view.png" -format %k info:)
  ((colours >= 300)) || fail "$1: the view shows only $colours colours"
  orange=$(colour_count "$TMP_ROOT/view.png" 232,128,32)
  ((orange >= LOGO_ORANGE)) || fail "$1: $orange of the logo's $LOGO_ORANGE orange pixels are drawn"
  # The window's own grey around the view.
  local grey
  grey=$(convert "$TMP_ROOT/screen.png" -format "%[fx:int(255*p{$((IX + 20)),$((IY + 420))}.r)],%[fx:int(255*p{$((IX + 20)),$((IY + 420))}.g)],%[fx:int(255*p{$((IX + 20)),$((IY + 420))}.b)]" info:)
  [ "$grey" = "155,155,155" ] || fail "$1: the window's background is $grey"
}

# The desktop's browser: a stand-in that notes the address it is given.
mkdir -p "$TMP_ROOT/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/browser.out"\n' "$TMP_ROOT" >"$TMP_ROOT/bin/xdg-open"
chmod +x "$TMP_ROOT/bin/xdg-open"
export PATH="$TMP_ROOT/bin:$PATH"

# A data folder from before the pages and images were provisioned: the
# settings exist, so nothing is copied at start-up.
data="$TMP_ROOT/old"
folder="$data/Karmund/Zelvio"
mkdir -p "$folder"
printf '[Allgemein]\r\nSprache=0\r\n' >"$folder/Zelvio.Ini"
start_program "$data"

# Options is the third menu; Info about its first entry.
menu_keys Right Right Down Return
wait_for_trace "^ready: page info\.html$"
check_page "Info about"
for f in info.html logo.png InfoFoto.png InfoName.png; do
  [ -f "$folder/$f" ] || fail "$f is not in the data folder"
done
grep -q "Zelvio trains your ear" "$folder/info.html" || fail "the about page is not in English"

# The maker's web address, the page's one link (drawn in the link colour),
# opens in the browser; the view keeps the page.
read -r lx ly < <(convert "$TMP_ROOT/view.png" txt:- |
  awk -F'[,: ]+' '/#1F4E8C/ { x += $1; y += $2; n++ } END { if (n) printf "%d %d\n", x / n, y / n }')
[ -n "${ly:-}" ] || fail "the about page shows no link"
trace_mark
xdotool mousemove $((IX + 5 + lx)) $((IY + 5 + ly)) click 1
for _ in $(seq 50); do
  [ -s "$TMP_ROOT/browser.out" ] && break
  sleep 0.1
done
[ "$(cat "$TMP_ROOT/browser.out" 2>/dev/null)" = "https://www.karmund.de/" ] ||
  fail "the link opened '$(cat "$TMP_ROOT/browser.out" 2>/dev/null)' in the browser"
[ "$(trace_count "^ready: page ")" = 1 ] || fail "the link was followed in the view"

# OK closes the window, and the main window takes the menu keys again.
xdotool mousemove $((IX + 550)) $((IY + 422)) click 1
wait_closed "OK"

# Opened again, the about page is loaded again (it is written anew at every
# opening); Return presses OK.
trace_mark
menu_keys Right Right Down Return
wait_for_next_trace "^ready: page info\.html$"
check_page "Info about, again"
xdotool key --window "$INFO" Return
wait_closed "Return"

# Options, Help (its last entry): the English manual, or the German one
# where the program has no English one.
trace_mark
menu_keys Right Right Up Return
wait_for_next_trace "^ready: page ([Mm]anual|[Aa]nleitung)\.html$"
check_page "Help"
page=$(sed -n "${TRACE_AT}p" "$TMP_ROOT/program.out")
page=${page#ready: page }
[ -f "$folder/$page" ] || fail "the manual $page is not in the data folder"
xdotool mousemove $((IX + 550)) $((IY + 422)) click 1
wait_closed "OK"
stop_program

# In Czech, F1 draws the Czech manual, and brings it and its own pictures
# (not the other languages') into a data folder from before.
data="$TMP_ROOT/old-czech"
folder="$data/Karmund/Zelvio"
mkdir -p "$folder"
printf '[Allgemein]\r\nSprache=2\r\n' >"$folder/Zelvio.Ini"
start_program "$data"
trace_mark
xdotool key --window "$WINDOW" F1
wait_for_next_trace "^ready: page [Nn]avod\.html$"
check_page "Help in Czech"
[ -f "$folder/Navod.html" ] || fail "the Czech manual is not in the data folder"
grep -q "Návod k použití" "$folder/Navod.html" || fail "the manual in the data folder is not the Czech one"
for shot in $(grep -o 'src="Manual[A-Za-z]*_cs\.png"' "$folder/Navod.html" | sed 's/^src="//; s/"$//'); do
  [ -f "$folder/$shot" ] || fail "the Czech manual's picture $shot is not in the data folder"
done
[ -f "$folder/ManualIntervals_cs.png" ] || fail "the Czech manual shows no picture of the exercise screen"
[ ! -e "$folder/ManualIntervals_en.png" ] || fail "the Czech manual brought the English pictures"
xdotool key --window "$INFO" Escape
wait_closed "Escape"
echo "PASS"
