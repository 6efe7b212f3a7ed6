# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers of the instrument tests of the real program: starting it with its
# sound recorded by OpenAL Soft's wave writer, finding the canvas on the
# screen, showing the exercise screen and pressing keys. Source after lib.sh.

GUI_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PY=/usr/bin/python3

# start_recording_program DATA_HOME WAV [ENV=VALUE ...]: starts the program with
# its audio written to WAV and waits for its main window; sets PROGRAM_PID, WINDOW.
start_recording_program() {
  local data="$1" wav="$2"
  shift 2
  # One mixer period of 256 frames: 5.8 ms resolution in the recording.
  printf '[general]\ndrivers=wave\nsample-type=int16\nfrequency=44100\nperiod_size=256\n[wave]\nfile=%s\n' "$wav" \
    >"$TMP_ROOT/alsoft.conf"
  env "$@" XDG_DATA_HOME="$data" ALSOFT_DRIVERS=wave ALSOFT_CONF="$TMP_ROOT/alsoft.conf" \
    "$PROGRAM" >"$TMP_ROOT/program.out" 2>&1 &
  PROGRAM_PID=$!
  PIDS+=("$PROGRAM_PID")
  wait_for_window
}

# Stops the program and waits until it no longer runs.
stop_recording_program() { stop_pid "$PROGRAM_PID" 50; }

screenshot() { import -window root "$1" 2>/dev/null; }

# canvas_origin [MESSAGE_Y]: sets OX, OY to the screen position of the
# canvas's (0, 0), found from the message box's top-left corner, which the
# canvas draws at (50, MESSAGE_Y): 280 on a window of full height.
canvas_origin() {
  screenshot "$TMP_ROOT/origin.png"
  read -r OX OY < <($PY - "$TMP_ROOT/origin.png" "${1:-280}" <<'EOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
for y in range(h):
    for x in range(w):
        if px[x, y] == (255, 235, 215):
            print(x - 50, y - int(sys.argv[2]))
            sys.exit(0)
sys.exit(1)
EOF
  ) || fail "the message box was not found on the screen"
}

# Opens Theme, Intervals, Dictation with the keyboard: the exercise screen
# shows the instrument and the staff, and the question is only named, not
# played, so the program sounds nothing by itself. Waits until the question
# is drawn.
show_exercise_screen() {
  local asked
  asked=$(trace_count "^ready: question [0-9]+$")
  menu_keys Right Down Right Down Return
  wait_for_trace "^ready: question [0-9]+$" $((asked + 1))
}

# canvas_pixel FILE X Y: "R,G,B" of the canvas pixel in a screenshot.
canvas_pixel() {
  $PY -c "
from PIL import Image
print('%d,%d,%d' % Image.open('$1').convert('RGB').getpixel(($OX + $2, $OY + $3)))"
}

# key_point NOTE: sets KX, KY to a canvas point well inside the key of a note
# (0-36): white keys below the black ones, black keys halfway down.
key_point() {
  local note=$1 octave=$(($1 / 12)) semitone=$(($1 % 12))
  local columns=(0 0 1 1 2 3 3 4 4 5 5 6) xadds=(0 13 0 15 0 0 13 0 14 0 15 0)
  local column=$((7 * (octave + 1) + ${columns[$semitone]}))
  case $semitone in
    1 | 3 | 6 | 8 | 10) KX=$((53 + 21 * column + ${xadds[$semitone]} + 7)) KY=606 ;;
    *) KX=$((53 + 21 * column + 10)) KY=666 ;;
  esac
}
