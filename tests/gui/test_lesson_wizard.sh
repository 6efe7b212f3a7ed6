#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The exercise creation wizard of the real program under Xvfb, used as a
# teacher would: Theme, Intervals, Listening, then File, Create exercise;
# every step answered with clicks on its lines, keys and answer cells, a
# title with brackets and Czech letters and a description of two lines
# typed; from the last step Back and Back, then Continue on to save: the
# lesson keeps every choice as made. The own lessons
# file holds it, and it stays there under its number through a switch to
# German and back and a restart. Then the teacher tries it: File, Open, the
# level filter it was saved under, a click on it in the list (its page shows
# its name and its description's two lines), OK; the interval heard in the recording is one the
# lesson allows: a third upwards, both notes on E major.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/instruments_lib.sh"
source "$(dirname "$0")/exercises_lib.sh"
source "$(dirname "$0")/wizard_lib.sh"
start_xvfb

data="$TMP_ROOT/data"
mkdir -p "$data"
folder="$data/Karmund/Zelvio"
own="$folder/EigeneLektionen.ini"
start_recording_program "$data" "$TMP_ROOT/out.wav"
choose_listening 1
wait_for_trace "^ready: question [0-9]+$"

trace_mark
menu_keys Down Down Return
wait_for_next_trace "^ready: wizard step 0$"
LH=$(sed -n 's/^wizard: line height \([0-9]*\)$/\1/p' "$TMP_ROOT/program.out" | tail -1)
((LH > 10)) || fail "no line height traced"
# wizard_window: the shown wizard's window id, or nothing.
wizard_window() { window_named "Create lesson"; }
id=""
for _ in $(seq 50); do
  id=$(wizard_window | head -1)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || fail "no wizard window appeared"
main=$WINDOW
eval "$(xdotool getwindowgeometry --shell "$id")"
WINDOW=$main
((WIDTH == 640 && HEIGHT == 440)) || fail "the wizard is $WIDTH x $HEIGHT, not 640 x 440"
WX=$X WY=$Y

continue_to 1
click_line 6 # one fixed key note
continue_to 2
click_key E
continue_to 10
click_line 7 # the notes of the major scale
continue_to 20
click_line 6 # a selection of intervals
continue_to 21
click_cell 4 # minor third (button 5)
click_cell 5 # major third (button 6)
continue_to 30
click_line 6 # the scale of step 2
continue_to 40
click_canvas_at 150 210
xdotool type --delay 30 "Terzen [neu] – čeština"
# The field takes 120 characters, what the lesson keeps: of 110 more typed,
# 98 go in.
xdotool type --delay 20 "$(printf 'x%.0s' $(seq 110))"
click_canvas_at 250 290
xdotool type --delay 30 "Dur=und"
xdotool key Return
xdotool type --delay 30 "Moll"
sleep 0.3
continue_to 50
click_line 4 # upwards
continue_to 51
click_line 8 # for average musicians
continue_to 60
# Back to the steps come from, and on again: nothing chosen is lost.
back_to 51
back_to 50
continue_to 51
continue_to 60
continue_to 70
wait_for_trace "^wizard: saved \[Intervall 50\]$"
click_at $((WX + 550)) $((WY + 422))
sleep 0.5
[ -z "$(wizard_window)" ] || fail "the wizard stays open after Ready"

# lesson_value KEY: the value in the own lessons, whatever encoding they were saved in.
lesson_value() {
  $PY - "$own" "$1" <<'PYEOF'
import sys
raw = open(sys.argv[1], "rb").read()
if raw.startswith(b"\xff\xfe"):
    text = raw[2:].decode("utf-16-le")
elif raw.startswith(b"\xef\xbb\xbf"):
    text = raw[3:].decode("utf-8")
else:
    text = raw.decode("latin-1")
section = None
for line in text.replace("\r", "").split("\n"):
    if line.startswith("["):
        section = line.strip()
    elif section == "[Intervall 50]" and line.startswith(sys.argv[2] + "="):
        print(line[len(sys.argv[2]) + 1:])
PYEOF
}
# The title as saved: as typed, up to the field's 120 characters.
title="Terzen [neu] – čeština$(printf 'x%.0s' $(seq 98))"
check_lesson() {
  local key want got
  while read -r key want; do
    [ "$want" = TITLE ] && want=$title
    got=$(lesson_value "$key")
    [ "$got" = "$want" ] || fail "$1: $key of [Intervall 50] is '$got', not '$want'"
  done <<'LIST'
Name TITLE
Beschreibung Dur=und\nMoll
Taster |5|6|
Scala1 4
Scala2 0|2|4|5|7|9|11
Scala3 0|2|4|5|7|9|11
Richtung 0
Level 3
LIST
}
[ -f "$own" ] || fail "no own lessons file was written"
check_lesson "saved"

# German at the next start, then English again: the own lesson stays.
settings="$folder/Zelvio.Ini"
# set_language N: the language the program starts in, in the settings file.
set_language() {
  $PY - "$settings" "$1" <<'PYEOF'
import re, sys
path, value = sys.argv[1], sys.argv[2]
raw = open(path, "rb").read()
utf16 = raw.startswith(b"\xff\xfe")
text = raw[2:].decode("utf-16-le") if utf16 else raw.decode("latin-1")
if re.search(r"(?m)^Sprache=", text):
    text = re.sub(r"(?m)^Sprache=[^\r\n]*", "Sprache=" + value, text)
elif "[Allgemein]" in text:
    text = text.replace("[Allgemein]\r\n", "[Allgemein]\r\nSprache=" + value + "\r\n", 1)
else:
    text += "[Allgemein]\r\nSprache=" + value + "\r\n"
open(path, "wb").write(b"\xff\xfe" + text.encode("utf-16-le") if utf16 else text.encode("latin-1"))
PYEOF
}
for language in 1 0; do
  stop_recording_program
  set_language "$language"
  start_recording_program "$data" "$TMP_ROOT/out.wav"
  wait_for_trace "^ready: language $language,"
  check_lesson "after the start in language $language"
done

# The teacher tries the lesson in English: Theme, Intervals, Listening; the
# first lesson's question sounds out before the browser opens.
wav="$TMP_ROOT/out.wav"
canvas_origin
canvas_size
choose_listening 1
question_sounded 1

# browser_window: the shown lesson browser's window id, or nothing.
browser_window() { window_named "Change exercise..."; }
trace_mark
menu_keys Down Return # File, Open
wait_for_next_trace "^ready: page Lektion\.html$" 300
browser=$(browser_window | head -1)
[ -n "$browser" ] || fail "File, Open showed no lesson browser"
main=$WINDOW
eval "$(xdotool getwindowgeometry --shell "$browser")"
WINDOW=$main
BX=$X BY=$Y

# The level the lesson was saved under: Moderates, the radio button at
# 200, 5 of the panel at 5, 5. The list then selects its first lesson, as
# the current one is not listed.
trace_mark
listed_from=$TRACE_AT
click_at $((BX + 5 + 200 + 12)) $((BY + 5 + 5 + 12))
wait_for_next_trace "^ready: page Lektion\.html$" 300

# The lesson is picked by the text its row shows, whatever the font makes
# of the rows' heights: the browser traces the rows as it fills the list
# (after the filter click above) and each row picked.
# trace_after LINE: the program's lines after that line.
trace_after() { tail -n "+$(($1 + 1))" "$TMP_ROOT/program.out"; }
# row_number TEXT: the number of the listed row that shows TEXT, or nothing.
row_number() {
  awk -v want="$1" 'index($0, "browser: row ") == 1 {
      number = substr($0, 14); sub(/:.*/, "", number)
      text = substr($0, 14); sub(/^[0-9]+: /, "", text)
      if (text == want) { print number; exit } }'
}
lesson_row="• $title"
row=$(trace_after "$listed_from" | row_number "$lesson_row")
[ -n "$row" ] || fail "no row of the list shows '$lesson_row': $(trace_after "$listed_from" | grep '^browser: row ' || true)"
((row >= 1)) || fail "lesson 50 is not listed after another lesson under Moderates (row $row)"

# The list at 8, 55 of the panel. The current lesson is not listed under
# Moderates, so nothing is highlighted yet: a click just below the list's
# top edge picks its first row, and the arrow key then walks down to the
# lesson's row, each step a pick.
trace_mark
picked_from=$TRACE_AT
click_at $((BX + 13 + 100)) $((BY + 60 + 5))
wait_for_next_trace "^browser: picked row 0: " 300
for _ in $(seq "$row"); do xdotool key --delay 100 Down; done
wait_for_next_trace "^ready: lesson 50 loaded$" 300
picked=$(trace_after "$picked_from" | sed -n 's/^browser: picked row [0-9]*: //p' | tail -1)
[ "$picked" = "$lesson_row" ] || fail "the row picked last shows '$picked', not '$lesson_row'"
# Its page: the one drawn after the lesson loaded (the wait above left the
# mark there), not a page of the rows passed on the way.
wait_for_next_trace "^ready: page Lektion\.html$" 300
grep -qF "Terzen [neu] – čeština" "$folder/Lektion.html" || fail "the page does not show the lesson's name as typed"
grep -qF "Dur=und<br>Moll" "$folder/Lektion.html" || fail "the page does not show the description's two lines"

# OK closes the browser, and the program asks the new lesson's question.
asked_from=$(recorded_seconds "$wav")
trace_mark
click_at $((BX + 750)) $((BY + 422))
for _ in $(seq 100); do
  [ -z "$(browser_window)" ] && break
  sleep 0.1
done
[ -z "$(browser_window)" ] || fail "OK did not close the lesson browser"

wait_for_next_trace "^ready: question [0-9]+$" 300
wait_for_next_trace "^ready: queue idle$" 300
mapfile -t heard < <(heard_question "$wav" interval "$asked_from")
echo "the lesson's question: ${heard[*]}"
((${#heard[@]} == 2)) || fail "heard ${#heard[@]} notes, not the two of an interval"
# Pitch classes from the key note E (MIDI 4 modulo 12), on the major scale;
# upwards by a minor or major third (answer buttons 5 and 6).
for note in "${heard[@]}"; do
  case $(((note - 4 + 120) % 12)) in
    0 | 2 | 4 | 5 | 7 | 9 | 11) ;;
    *) fail "note $note is not on E major (heard ${heard[*]})" ;;
  esac
done
interval=$((heard[1] - heard[0]))
((interval == 3 || interval == 4)) || fail "heard $interval semitones from ${heard[0]} to ${heard[1]}, not a third upwards"
echo "PASS"
