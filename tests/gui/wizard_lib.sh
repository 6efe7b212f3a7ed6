# SPDX-License-Identifier: GPL-3.0-or-later
# Clicks on the lesson wizard of the real program: its lines, keys, answer
# cells and Continue. Source after lib.sh; WX, WY are the screen position of
# the wizard's client area and LH the height of a line of its step text.

click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.3
}
# The canvas lies at 3, 3 of the wizard's client area.
click_canvas_at() { click_at $((WX + 3 + $1)) $((WY + 3 + $2)); }
# The middle of line N of the step text (at 20, 20 on the canvas).
click_line() { click_canvas_at 200 $((20 + $1 * LH + LH / 2)); }
# The middle of a white key of the keyboard picture at 50, 200.
click_key() {
  local x
  case "$1" in C) x=12 ;; D) x=54 ;; E) x=96 ;; F) x=138 ;; G) x=180 ;; A) x=222 ;; B) x=264 ;; esac
  click_canvas_at $((50 + x + 20)) $((200 + 86 + 28))
}
# Answer cell N of the grid at 30, 150: five rows of 45, columns of 144.
click_cell() { click_canvas_at $((30 + ($1 / 5) * 144 + 70)) $((150 + ($1 % 5) * 45 + 20)); }
# continue_to N: Continue, then wait until the wizard shows step N.
continue_to() {
  trace_mark
  click_at $((WX + 550)) $((WY + 422))
  wait_for_next_trace "^ready: wizard step $1$"
}
# back_to N: Back, then wait until the wizard shows step N.
back_to() {
  trace_mark
  click_at $((WX + 400)) $((WY + 422))
  wait_for_next_trace "^ready: wizard step $1$"
}
