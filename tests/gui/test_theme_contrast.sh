#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Text the program writes on the toolkit's surfaces stays readable in a light
# and a dark desktop theme: the real program under Xvfb, once with Adwaita
# and once with Adwaita:dark. The settings toolbar's IN and OUT captions and
# a radio button's label on the lesson browser's grey panel each reach a
# contrast of 4.5:1 or more against what they are written on.
set -euo pipefail
PROGRAM="$1"
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
start_xvfb

# text_contrast PNG X Y W H [caption]: "BACKGROUND ROWS RATIO" of the text in
# that screen rectangle: the background is its commonest colour, the ratio
# the highest contrast of any pixel against it. With "caption", only the
# lowest band of five or more rows that differ from the background counts
# (the caption below an icon).
text_contrast() {
  $PY - "$@" <<'PYEOF'
import sys
from collections import Counter
from PIL import Image
path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
caption = len(sys.argv) > 6 and sys.argv[6] == "caption"
im = Image.open(path).convert("RGB").crop((x, y, x + w, y + h))
px = im.load()
def lum(c):
    lin = [(v / 255) / 12.92 if v / 255 <= 0.04045 else ((v / 255 + 0.055) / 1.055) ** 2.4 for v in c]
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
def ratio(a, b):
    la, lb = lum(a), lum(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)
bg = Counter(im.getdata()).most_common(1)[0][0]
rows = list(range(h))
if caption:
    marked = [r for r in range(h) if any(ratio(px[c, r], bg) > 1.2 for c in range(w))]
    bands = []
    for r in marked:
        if bands and r == bands[-1][-1] + 1:
            bands[-1].append(r)
        else:
            bands.append([r])
    bands = [b for b in bands if len(b) >= 5]
    rows = bands[-1] if bands else []
best = max((ratio(px[c, r], bg) for r in rows for c in range(w)), default=1.0)
print("#%02x%02x%02x" % bg, "%d-%d" % (rows[0], rows[-1]) if rows else "none", "%.2f" % best)
PYEOF
}
# readable WHAT BG ROWS RATIO: fails unless the ratio is 4.5 or more.
readable() {
  echo "$THEME, $1: ${4}:1 on $2 (rows $3)"
  [ "$3" != none ] || fail "$THEME: no $1 found"
  $PY -c "import sys; sys.exit(0 if float('$4') >= 4.5 else 1)" || fail "$THEME: $1 has a contrast of only $4:1 on $2"
}

for THEME in Adwaita Adwaita:dark; do
  export GTK_THEME=$THEME
  data="$TMP_ROOT/data-${THEME//:/-}"
  mkdir -p "$data"
  start_program "$data"
  # Theme, Intervals, Listening: the lesson browser needs a theme.
  menu_keys Right Down Right Return
  wait_for_trace "^ready: question 1$"

  # Options, Parameter: the toolbar's captions below the IN and OUT icons.
  trace_mark
  menu_keys Right Right Down Down Return
  wait_for_next_trace "^ready: settings shown$"
  settings=""
  for _ in $(seq 50); do
    settings=$(window_named "Program settings")
    [ -n "$settings" ] && break
    sleep 0.1
  done
  [ -n "$settings" ] || fail "$THEME: no settings window appeared"
  main=$WINDOW
  eval "$(xdotool getwindowgeometry --shell "$settings")"
  WINDOW=$main
  TX=$X TY=$Y TH=$((HEIGHT - 400))
  ((TH >= 40)) || fail "$THEME: the settings window has no room for its toolbar: $WIDTH x $HEIGHT"
  xdotool mousemove 0 0
  sleep 0.5
  screenshot="$TMP_ROOT/settings-${THEME//:/-}.png"
  import -window root "$screenshot"
  for tool in IN:108 OUT:170; do
    read -r bg rows ratio < <(text_contrast "$screenshot" $((TX + ${tool#*:} - 22)) "$TY" 44 "$TH" caption)
    readable "the caption ${tool%%:*}" "$bg" "$rows" "$ratio"
  done
  # OK, at 400, 360 of the client area below the toolbar.
  xdotool mousemove $((TX + 450)) $((TY + TH + 372)) click 1
  for _ in $(seq 50); do [ -z "$(window_named "Program settings")" ] && break; sleep 0.1; done
  [ -z "$(window_named "Program settings")" ] || fail "$THEME: OK left the settings window open"

  # File, Open: the level filter's radio buttons on the browser's grey panel.
  trace_mark
  menu_keys Down Return
  wait_for_next_trace "^ready: page Lektion\.html$"
  browser=$(window_named "Change exercise...")
  [ -n "$browser" ] || fail "$THEME: no lesson browser is shown"
  eval "$(xdotool getwindowgeometry --shell "$browser")"
  WINDOW=$main
  xdotool mousemove 0 0
  sleep 0.5
  screenshot="$TMP_ROOT/browser-${THEME//:/-}.png"
  import -window root "$screenshot"
  # The radio "All" at 5, 5 of the panel at 5, 5: its label right of the button.
  read -r bg rows ratio < <(text_contrast "$screenshot" $((X + 10 + 26)) $((Y + 10 + 2)) 90 20)
  readable "the label of the radio button All" "$bg" "$rows" "$ratio"
  stop_program
done
unset GTK_THEME
echo "PASS"
