#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the pictures of the user manuals (assets/text/Manual.html in English,
# assets/text/Anleitung.html in German, assets/text/Navod.html in Czech) of
# the real program under Xvfb, into assets/images/Manual<Screen>_<en|de|cs>.png.
# The PNGs are committed with this script; after a change to a screen, build
# the program and run again, for every language or for those named:
#
#   tools/screenshots/take_manual_screenshots.sh [path/to/zelvio [en] [de] [cs]]
#
# Needs Xvfb, xdotool, ImageMagick and python3-pil (scripts/setup installs
# them). Each language gets a fresh data folder; the language and the input
# instrument are chosen by writing the settings file before a start, as the
# settings window would. The questions are random: every run gives other
# pictures of the same screens.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
PROGRAM="${1:-$ROOT/build/src/app/zelvio}"
shift $(($# > 0 ? 1 : 0))
LANGUAGES=("$@")
((${#LANGUAGES[@]})) || LANGUAGES=(en de cs)
OUT="$ROOT/assets/images"
source "$ROOT/tests/gui/lib.sh"
source "$ROOT/tests/gui/instruments_lib.sh"
source "$ROOT/tests/gui/exercises_lib.sh"
source "$ROOT/tests/gui/wizard_lib.sh"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM: build it first"
# The readiness lines tell when a screen is worth a picture.
export ZELVIO_TRACE=1
start_xvfb

# The width of the pictures in the manual: the help window shows 630 pixels.
SHOT_WIDTH=600

# save SHOT NAME: writes the picture SHOT (a PNG) scaled to the manual's width,
# as a palette image, to assets/images/NAME.png.
save() {
  convert "$1" -resize "${SHOT_WIDTH}x>" -strip -dither None -colors 256 \
    -define png:compression-level=9 -define png:exclude-chunks=date,time "PNG8:$OUT/$2.png"
  echo "$2.png: $(identify -format '%wx%h' "$OUT/$2.png"), $(stat -c %s "$OUT/$2.png") bytes"
}

# window_shot NAME: the main window, menu bar included.
window_shot() {
  xdotool mousemove 5 5  # no hover light on a button
  sleep 0.3
  import -window "$WINDOW" "$TMP_ROOT/shot.png"
  save "$TMP_ROOT/shot.png" "$1"
}

# set_setting FILE SECTION KEY VALUE: writes a key of the settings file, which
# is 8-bit text with CR LF line ends.
set_setting() {
  $PY - "$@" <<'EOF'
import sys
path, section, key, value = sys.argv[1:]
text = open(path, "rb").read().decode("latin-1")
lines = text.split("\r\n")[:-1]
head = "[" + section + "]"
if head not in lines:
    lines.append(head)
start = lines.index(head) + 1
end = start
while end < len(lines) and not lines[end].startswith("["):
    end += 1
for i in range(start, end):
    if lines[i].startswith(key + "="):
        lines[i] = key + "=" + value
        break
else:
    lines.insert(start, key + "=" + value)
open(path, "wb").write(("\r\n".join(lines) + "\r\n").encode("latin-1"))
EOF
}

# prepare LANG: a fresh data folder provisioned by a first start, set to the
# language (0 English, 1 German, 2 Czech); sets DATA and SETTINGS.
prepare() {
  DATA="$TMP_ROOT/data-$1-$RANDOM"
  mkdir -p "$DATA"
  start_program "$DATA"
  stop_program
  SETTINGS="$DATA/Karmund/Zelvio/Zelvio.Ini"
  [ -f "$SETTINGS" ] || fail "the first start wrote no settings file"
  set_setting "$SETTINGS" Allgemein Sprache "$1"
  set_setting "$SETTINGS" Allgemein Instrument "${2:-0}"
}

# forget_place: drops the settings' section Resume, so that a start waits
# at the theme prompt as a first start does, whatever the last run practised.
forget_place() {
  $PY - "$SETTINGS" <<'EOF'
import sys
path = sys.argv[1]
lines = open(path, "rb").read().decode("latin-1").split("\r\n")
out, skip = [], False
for line in lines:
    if line.startswith("["):
        skip = line == "[Resume]"
    if not skip:
        out.append(line)
open(path, "wb").write("\r\n".join(out).encode("latin-1"))
EOF
}

# start: the program on DATA, its canvas found; sets OX, OY, CW, CH.
start() {
  forget_place
  start_program "$DATA"
  # The message box is drawn from the first frame: it finds the canvas.
  canvas_origin
  canvas_size
}

# The theme menu's entries, walked from the menu bar.
INTERVAL_LISTENING=(Right Down Right Return)
INTERVAL_DICTATION=(Right Down Right Down Return)
CHORD_DICTATION=(Right Down Down Right Down Return)
MELODY=(Right Down Down Down Return)

# choose HEARD KEYS...: a theme from the menu; waits until its first question
# is asked and, with HEARD 1 (a question that is played, not only named), has
# sounded.
choose() {
  local heard=$1 asked
  shift
  asked=$(trace_count "^ready: question [0-9]+$")
  menu_keys "$@"
  wait_for_trace "^ready: question [0-9]+$" $((asked + 1))
  ((heard)) && wait_for_next_trace "^ready: queue idle$" 200
  sleep 0.5
}

# marked_notes: the notes (0-36) whose keys the on-screen keyboard shows
# marked, lowest first; the question's first note is among them.
marked_notes() {
  screenshot "$TMP_ROOT/keys.png"
  local n
  for n in $(seq 9 36); do
    key_point "$n"
    IFS=, read -r r g b <<<"$(canvas_pixel "$TMP_ROOT/keys.png" "$KX" "$KY")"
    case $((n % 12)) in
      1 | 3 | 6 | 8 | 10) ((r > 90 && r - g > 50)) && echo "$n" ;;
      *) ((r > 200 && r - b > 50)) && echo "$n" ;;
    esac
  done
  return 0
}

# press_key NOTE: a click on the on-screen key of a note.
press_key() {
  key_point "$1"
  click_canvas "$KX" "$KY"
  sleep 0.4
}

# The smiley, which checks a played or written answer.
click_smiley() { click_canvas $((CW - 350 + 20 + 60)) $((140 + 60)); }

# Answer button Id (1 unison ... 17 octave) in adjust mode, where all 17 are
# stacked from the bottom of the 700-pixel canvas, 41 pixels apart.
adjust_button_y() { echo $((660 - 10 - ($1 - 1) * 41 + 20)); }

# The staff of the melody exercise: window at x 450, y 280, 530 wide; its
# notes start 20 pixels right and 10 above. (x, y) of a note column's click
# point and the height that writes a natural note on staff step STEP (C4 = 7).
MELODY_STAFF_X=470
MELODY_STAFF_Y=270
melody_column_x() {  # NOTE_INDEX LENGTH
  local spacing=$(((530 - 60) * 2 / (2 * $2 + 1)))
  echo $((MELODY_STAFF_X + 60 + spacing / 4 + $1 * spacing + 10))
}
natural_y() {  # STEP: a click inside the natural note's band of 4 pixels
  local rows=(0 3 6 7 10 13 16) step=$1
  local chroma=$((17 * (step / 7) + ${rows[$((step % 7))]}))
  echo $((MELODY_STAFF_Y + 170 - 4 * (chroma - 17) - 1))
}
# staff_step NOTE: the staff step of a note written without an accidental
# (a black key counts as the white key below it).
staff_step() {
  local steps=(0 0 1 1 2 3 3 4 4 5 5 6)
  echo $((7 * ($1 / 12) + ${steps[$(($1 % 12))]}))
}

# other_window [ANY]: the shown window of the program other than the main
# window (a dialog), waited for unless ANY is given; nothing when there is none.
other_window() {
  local found=""
  for _ in $(seq 50); do
    found=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | grep -vx "$WINDOW" | head -1 || true)
    [ -n "$found" ] || [ -n "${1:-}" ] && break
    sleep 0.1
  done
  [ -n "$found" ] || [ -n "${1:-}" ] || fail "no window besides the main window is shown"
  echo "$found"
}

# geometry_of WINDOW: sets X and Y of a window, keeping WINDOW the main window.
geometry_of() {
  local main=$WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  WINDOW=$main
}

# dialog_shot WINDOW NAME: a picture of a dialog, no hover light on its buttons.
dialog_shot() {
  xdotool mousemove 5 5
  sleep 0.5
  import -window "$1" "$TMP_ROOT/dialog.png"
  save "$TMP_ROOT/dialog.png" "$2"
}


# example_text LANG title|description: what the teacher types in step 5.
example_text() {
  case "$1-$2" in
    en-title) echo "Thirds in E major" ;;
    en-description) echo "Minor or major third? Both notes belong to the E major scale." ;;
    de-title) echo "Terzen in E-Dur" ;;
    de-description) echo "Kleine oder große Terz? Beide Töne gehören zur E-Dur-Tonleiter." ;;
    cs-title) echo "Tercie v E dur" ;;
    cs-description) echo "Malá, nebo velká tercie? Oba tóny patří do stupnice E dur." ;;
  esac
}

for lang in "${LANGUAGES[@]}"; do
  case $lang in
    en) code=0 ;;
    de) code=1 ;;
    cs) code=2 ;;
    *) fail "no manual in language '$lang' (en, de or cs)" ;;
  esac

  # The theme menu, opened on Intervals.
  prepare "$code"
  start
  menu_keys Right Down Right
  sleep 1
  import -window root "$TMP_ROOT/root.png"
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  convert "$TMP_ROOT/root.png" -crop "340x110+$X+$Y" +repage "$TMP_ROOT/menu.png"
  save "$TMP_ROOT/menu.png" "ManualMenu_$lang"
  xdotool key Escape Escape Escape
  sleep 0.5

  # An interval listening question, just played.
  choose 1 "${INTERVAL_LISTENING[@]}"
  window_shot "ManualIntervals_$lang"

  # Adjust mode: every answer button shown, the fourth switched on.
  click_canvas 105 45
  sleep 1
  click_canvas $((CW - 200 + 90)) "$(adjust_button_y 8)"
  sleep 1.5
  window_shot "ManualAdjust_$lang"
  stop_program

  # Chord dictation answered on the keyboard and checked with the smiley:
  # lesson 1 asks the major or minor triad of the C major scale on its root.
  done_chord=0
  for _ in $(seq 6); do
    start
    choose 0 "${CHORD_DICTATION[@]}"
    mapfile -t marked < <(marked_notes)
    ((${#marked[@]} == 1)) || fail "chord dictation: marked keys ${marked[*]:-none}, expected the root alone"
    root=${marked[0]}
    case $((root % 12)) in
      0 | 5 | 7) third=4 ;;
      *) third=3 ;;
    esac
    if ((root + 7 <= 36)); then
      press_key $((root + third))
      press_key $((root + 7))
      trace_mark
      click_smiley
      wait_for_face
      if [ "$(sed -n "${TRACE_AT}p" "$TMP_ROOT/program.out")" = "ready: smiley 1" ]; then
        wait_for_next_trace "^ready: credits 10$"
        window_shot "ManualChordDictation_$lang"
        done_chord=1
      fi
    fi
    stop_program
    ((done_chord)) && break
  done
  ((done_chord)) || fail "no chord dictation could be answered"

  # Melody dictation: the melody written on the staff with the mouse; the
  # second note a fourth above the first, which a lesson 1 melody never
  # has, so that Help circles at least that one.
  start
  choose 1 "${MELODY[@]}"
  mapfile -t marked < <(marked_notes)
  ((${#marked[@]} == 1)) || fail "melody: marked keys ${marked[*]:-none}, expected the first note alone"
  first=$(staff_step "${marked[0]}")
  click_canvas "$(melody_column_x 1 3)" "$(natural_y $((first + 3)))"
  sleep 0.8
  click_canvas "$(melody_column_x 2 3)" "$(natural_y $((first + 1)))"
  sleep 0.8
  click_canvas $((445 + 65)) 45  # Help
  sleep 1
  window_shot "ManualMelody_$lang"
  stop_program

  # The monochord in interval dictation, a note played on its string.
  set_setting "$SETTINGS" Allgemein Instrument 1
  start
  choose 0 "${INTERVAL_DICTATION[@]}"
  # Note n's segment begins at x 59 + 22 (n - 8).
  click_canvas $((59 + 22 * (19 - 8) + 11)) 600
  sleep 1.5
  window_shot "ManualMonochord_$lang"
  stop_program

  # The settings window (Options, Parameter), its three pages.
  set_setting "$SETTINGS" Allgemein Instrument 0
  start
  menu_keys Right Right Down Down Return
  settings_window=""
  for _ in $(seq 50); do
    settings_window=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | grep -vx "$WINDOW" | head -1 || true)
    [ -n "$settings_window" ] && break
    sleep 0.1
  done
  [ -n "$settings_window" ] || fail "Options, Parameter opened no window"
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$settings_window")"
  # The page toolbar's icons: the gear, IN and OUT.
  for page in "General 33" "Input 109" "Output 170"; do
    set -- $page
    xdotool mousemove $((X + $2)) $((Y + 33))
    sleep 0.2
    xdotool click 1
    xdotool mousemove $((X + 590)) $((Y + 300))  # no hover light on the icons
    sleep 1
    import -window "$settings_window" "$TMP_ROOT/settings.png"
    save "$TMP_ROOT/settings.png" "ManualSettings$1_$lang"
  done
  stop_program

  # The lesson wizard, used as a teacher would: an interval lesson of minor
  # and major thirds in E major, for average musicians. Pictures of step 1
  # (a line chosen), 1b (the key note marked), 3b (two answers chosen) and
  # 5 (title and description typed); then it is saved.
  start
  choose 1 "${INTERVAL_LISTENING[@]}"
  trace_mark
  menu_keys Down Down Return
  wait_for_next_trace "^ready: wizard step 0$"
  LH=$(sed -n 's/^wizard: line height \([0-9]*\)$/\1/p' "$TMP_ROOT/program.out" | tail -1)
  ((LH > 10)) || fail "the wizard traced no line height"
  wizard=$(other_window)
  geometry_of "$wizard"
  WX=$X WY=$Y
  continue_to 1
  click_line 6 # one fixed key note
  dialog_shot "$wizard" "ManualWizardKeyNote_$lang"
  continue_to 2
  click_key E
  dialog_shot "$wizard" "ManualWizardKeyboard_$lang"
  continue_to 10
  click_line 7 # the notes of the major scale
  continue_to 20
  click_line 6 # a selection of intervals
  continue_to 21
  click_cell 4 # minor third
  click_cell 5 # major third
  dialog_shot "$wizard" "ManualWizardAnswers_$lang"
  continue_to 30
  click_line 6 # the scale of step 2
  continue_to 40
  click_canvas_at 150 210
  xdotool type --delay 30 "$(example_text "$lang" title)"
  click_canvas_at 250 290
  xdotool type --delay 30 "$(example_text "$lang" description)"
  dialog_shot "$wizard" "ManualWizardTitle_$lang"
  continue_to 50
  click_line 4 # upwards
  continue_to 51
  click_line 8 # for average musicians
  continue_to 60
  continue_to 70
  wait_for_trace "^wizard: saved \[Intervall [0-9]+\]$"
  own=$(sed -n "${TRACE_AT}s/^wizard: saved \[Intervall \([0-9]*\)\]$/\1/p" "$TMP_ROOT/program.out")
  click_at $((WX + 550)) $((WY + 422)) # Ready: the wizard closes
  for _ in $(seq 50); do
    [ -z "$(other_window any)" ] && break
    sleep 0.1
  done

  # The lesson browser under the filter Moderates, the teacher's lesson
  # just picked and its page shown.
  trace_mark
  menu_keys Down Return
  wait_for_next_trace "^ready: page Lektion\.html$"
  browser=$(other_window)
  geometry_of "$browser"
  BX=$X BY=$Y
  # The radio button Moderates: panel at 5, 5, the button at 200, 5 in it.
  trace_mark
  click_at $((BX + 5 + 200 + 12)) $((BY + 5 + 5 + 12))
  wait_for_next_trace "^ready: page Lektion\.html$"
  sleep 0.5
  # A click on the first item (the list lies at 8, 55 in the panel; its
  # borders move it a little) loads it and gives the list the keys; End
  # then picks the last item, the teacher's lesson, which follows the
  # shipped ones (unless the click picked it already).
  trace_mark
  click_at $((BX + 13 + 100)) $((BY + 60 + 14))
  wait_for_next_trace "^ready: lesson [0-9]+ loaded$"
  if [ "$(sed -n "${TRACE_AT}p" "$TMP_ROOT/program.out")" != "ready: lesson $own loaded" ]; then
    trace_mark
    xdotool key End
    wait_for_next_trace "^ready: lesson $own loaded$"
  fi
  wait_for_next_trace "^ready: page Lektion\.html$"
  sleep 1
  dialog_shot "$browser" "ManualBrowser_$lang"
  click_at $((BX + 750)) $((BY + 422)) # OK
  stop_program
done
du -cb "$OUT"/Manual*.png | tail -1
