# SPDX-License-Identifier: GPL-3.0-or-later
"""Where the program draws each image and where it looks for clicks on it.

Every rectangle the picture code draws is derived from these tables, so a
key, fret or cell in a picture sits exactly where the program's hit test and
drawing offsets expect it.  All results are in image pixels (x to the right,
y down, integer pixel indices, ranges inclusive unless named *_end).
"""

# ---------------------------------------------------------------------------
# Piano keyboard: KlavierTyp.Draw / DrawOne / DrawOneMark / Check / CheckOne
# ---------------------------------------------------------------------------
PIANO_X, PIANO_Y = 50, 500              # PianoX, PianoY on the main canvas
KEYBOARD_SIZE = (616, 198)              # Tastatur4.png
SHADOW_SIZE = (700, 250)                # TastaturSchatten.png
KEYBOARD_AT = (PIANO_X + 41, PIANO_Y - 1)  # Draw puts keyboard and shadow here
WHITE_STEP = 21                         # one white key: left = PianoX + 21 X + Xadd
CHECK_DX, CHECK_DY = 3, 66              # PianoRelX = MouseX-PianoX-3, PianoRelY = MouseY-PianoY-66
WHITE_HIT_WIDTH, BLACK_HIT_WIDTH = 21, 14   # CheckOne: left edge < rel < left edge + width
WHITE_HIT_LIMIT, BLACK_HIT_LIMIT = 126, 76  # CheckOne: 0 < PianoRelY < limit

# Rows of the drawn keys: exactly the rows CheckOne accepts (68..192 for
# white keys, 68..142 for black ones).  The felt ends just above them, the
# rail of the cabinet just below.  The pressed pieces start one row lower, at
# PianoY + 68 (image row 69), and reach past the keys' ends: what they would
# paint there is left transparent.
PIECE_TOP = 69
FELT_TOP = 59

# Key table of KlavierTyp.Create: (name, Typ, X, Xadd, note) in list order.
def key_table():
    keys = []
    for o in (1, 2, 3):
        q = o - 1
        keys += [
            ("C#-Db", 2, 7 * o, 13, 12 * q + 1),
            ("D#-Eb", 2, 7 * o + 1, 15, 12 * q + 3),
            ("F#-Gb", 2, 7 * o + 3, 13, 12 * q + 6),
            ("G#-Ab", 2, 7 * o + 4, 14, 12 * q + 8),
            ("A#-Bb", 2, 7 * o + 5, 15, 12 * q + 10),
            ("C-H#", 0, 7 * o, 1, 12 * q),
            ("D-D", 1, 7 * o + 1, -2, 12 * q + 2),
            ("E-Fb", 1, 7 * o + 2, 0, 12 * q + 4),
            ("F-E#", 0, 7 * o + 3, 1, 12 * q + 5),
            ("G-G", 1, 7 * o + 4, -2, 12 * q + 7),
            ("A-A", 1, 7 * o + 5, -1, 12 * q + 9),
            ("H-Cb", 1, 7 * o + 6, 0, 12 * q + 11),
        ]
    keys.append(("C-H#", 0, 28, 1, 36))
    return keys


def canvas_to_keyboard(x, y):
    return x - KEYBOARD_AT[0], y - KEYBOARD_AT[1]


def hit_columns(typ, X, xadd):
    """First and last image column CheckOne attributes to a key."""
    if typ == 2:
        edge, width = WHITE_STEP * X + xadd, BLACK_HIT_WIDTH
    else:
        edge, width = WHITE_STEP * X, WHITE_HIT_WIDTH
    # edge < PianoRelX < edge + width, PianoRelX = MouseX - PianoX - 3
    first = edge + 1 + PIANO_X + CHECK_DX
    last = edge + width - 1 + PIANO_X + CHECK_DX
    return canvas_to_keyboard(first, 0)[0], canvas_to_keyboard(last, 0)[0]


def hit_rows(typ):
    limit = BLACK_HIT_LIMIT if typ == 2 else WHITE_HIT_LIMIT
    first = PIANO_Y + CHECK_DY + 1
    last = PIANO_Y + CHECK_DY + limit - 1
    return canvas_to_keyboard(0, first)[1], canvas_to_keyboard(0, last)[1]


def key_rect(typ, X, xadd):
    """Drawn area of a key (x0, y0, x1, y1): where CheckOne finds it."""
    x0, x1 = hit_columns(typ, X, xadd)
    y0, y1 = hit_rows(typ)
    return x0, y0, x1, y1


KEY_TOP = hit_rows(0)[0]                 # 68
WHITE_END = hit_rows(0)[1]               # 192
BLACK_END = hit_rows(2)[1]               # 142


# Pressed-key pieces: file -> size.
PIECES = {
    "CFdown4.png": (16, 127),
    "Clinksdown.png": (14, 126),
    "CFdown3.png": (4, 50),
    "EHdown4.png": (20, 127),
    "EHdown3.png": (4, 126),
    "SchwarzDown2.png": (22, 76),
}


def pressed_pieces(typ, X, xadd):
    """DrawOne: the pieces of a pressed key and their image positions."""
    left = PIANO_X + WHITE_STEP * X + xadd
    col = PIANO_X + WHITE_STEP * X
    y68, y144 = PIANO_Y + 68, PIANO_Y + 144
    if typ == 0:
        first = "Clinksdown.png" if X == 7 else "CFdown4.png"
        out = [(first, left - 1, y68), ("CFdown3.png", left + 20, y144)]
    elif typ == 1:
        out = [("EHdown4.png", left - 1, y68)]
        if X % 7 in (2, 6):
            out.append(("EHdown3.png", col + 21, y68))
        else:
            out.append(("CFdown3.png", col + 21, y144))
    else:
        out = [("SchwarzDown2.png", left + 3, y68)]
    return [(name,) + canvas_to_keyboard(x, y) for name, x, y in out]


# ---------------------------------------------------------------------------
# Shadow image: the source rectangles its users take from it
# ---------------------------------------------------------------------------
# Keyboard: whole image under Tastatur4.png.  Message box, staff window and
# monochord: right strip from (620, 0, 80, h) and bottom strip from
# (0 or 400, 200, w, 50), placed just right of and just below an object whose
# right edge falls on source column ~619 and bottom edge on source row ~198.
SHADOW_OBJECT = (0, 0, 618, 198)        # the object the shadow belongs to
SHADOW_OFFSET = (16, 16)                # light from the upper left
SHADOW_BLUR = 6.0                       # Gaussian sigma in pixels
SHADOW_ALPHA = 0.5

# ---------------------------------------------------------------------------
# Monochord: MonoChord.Draw / DrawOneMark / Check
# ---------------------------------------------------------------------------
MONO_SIZE = (682, 110)                  # MonoChord.png, drawn at (MonoX, MonoY)
STRING_SIZE = (656, 5)                  # MonoSaite.png
STRING_AT = (11, 41)                    # drawn at (MonoX + 11, MonoY + 41)
FRET_OFFSET, FRET_WIDTH = -163, 22      # segment n starts at FretOffset + 22 n
MONO_NOTES = range(8, 37)               # the string covers notes 8 to 36
MARK_WIDTH = FRET_WIDTH - 4             # DrawOneMark: 18 wide ...
MARK_TOP, MARK_HEIGHT = 11, 76          # ... from MonoY + 11, 76 high
BOARD_TOP, BOARD_END = 10, 88           # Check: MonoY + 10 .. MonoY + 88


def segment_start(n):
    return FRET_OFFSET + FRET_WIDTH * n


def fret_columns(n):
    """The fret wire left of segment n: the 4 columns a mark leaves free."""
    return segment_start(n) - 4, segment_start(n) - 1


# ---------------------------------------------------------------------------
# Staff sprites: Noten.Draw / DrawOne (one frame = 60 x 140)
# ---------------------------------------------------------------------------
FRAME_W, FRAME_H, FRAMES = 60, 140, 18
STAFF_SPACE = 20                        # lines 20 px apart, a position is 10 px
HEAD_Y = 69.5                           # head centre: StaffY + 240 - 10 Y, frame at + 171 - 10 Y
# Ledger lines: 40 wide at X - 8 (centre X + 12), whole notes 50 wide at X - 5
# (centre X + 20); the error circle of 46 at X - 10 centres on X + 13.
HEAD_X = 13.0
WHOLE_HEAD_X = 20.0
ACCIDENTAL_DX, ACCIDENTAL_DY = -25, -1  # accidental frame relative to the note frame
CLEF_G_LINE = 130 - 43                  # G line: StaffY + 130; clef frame at StaffY + 43
CLEF_F_LINE = 90 - 43                   # F line (fourth line) in the same frame
FRAME_ORDER = ["treble", "bass", "whole", "half_up", "half_down", "quarter_up",
               "quarter_down", "eighth_up", "eighth_down", "sharp", "flat"]

# ---------------------------------------------------------------------------
# Buttons: ButtonTyp layout and captions
# ---------------------------------------------------------------------------
MIN_WINDOW_HEIGHT = 700
ANSWER_STEP = (MIN_WINDOW_HEIGHT - 40) // 16   # adjust mode: 17 buttons, H / 16 = 41
ANSWER_BUTTON = (180, 40)               # right column is 200 wide (RightColumnX = width - 200)
CONTROL_STEP = 135                      # control buttons at x 40, 175, ..., 580
CONTROL_BUTTON = (130, 56)
BUTTON_FONT_PX = 19

# ---------------------------------------------------------------------------
# Smileys: drawn at (PanelX + 20, 140); the answer column starts 150 px right
# of that, so a face is at most 130 wide.
# ---------------------------------------------------------------------------
SMILEY_SIZE = (120, 120)

# ---------------------------------------------------------------------------
# Wizard pictures: PickKey, PickAnswerCell, DrawWizardOverlay
# ---------------------------------------------------------------------------
WIZARD_CANVAS = (630, 380)
CHOICE_AT = (50, 200)                   # keyboard and scale pictures
CHOICE_SIZE = (319, 155)
# (value, x, y, width, height): hit when x < mx < x + width, y < my < y + height
PICK_KEYS = [
    (0, 12, 86, 41, 56), (2, 54, 86, 41, 56), (4, 96, 86, 41, 56),
    (5, 138, 86, 41, 56), (7, 180, 86, 41, 56), (9, 222, 86, 41, 56),
    (11, 264, 86, 41, 56),
    (1, 37, 12, 29, 74), (3, 82, 12, 29, 74), (6, 163, 12, 29, 74),
    (8, 208, 12, 29, 74), (10, 253, 12, 29, 74),
]
PICK_TOP = 12                            # white keys reach up to the black keys' top
SCALE_DEGREES = ["I", "\u266dII", "II", "\u266dIII", "III", "IV", "\u266dV", "V",
                 "\u266dVI", "VI", "\u266dVII", "VII"]

GRID_AT = (30, 150)
GRID_CELL = (144, 46)                   # PickAnswerCell: row = dy / 46, column = dx / 144
GRID_COLUMNS, GRID_ROWS, GRID_CELLS = 4, 5, 17
GRID_SIZE = (578, 230)


def grid_fill(i):
    """Selection fill of cell i, in picture coordinates (x, y, w, h)."""
    x = (i // 5) * 144 + 37 - GRID_AT[0]
    y = (i % 5) * 45 + 154 - GRID_AT[1]
    return x, y, 137, 38


def grid_caption(i):
    return (i // 5) * 144 + 40 - GRID_AT[0], (i % 5) * 45 + 170 - GRID_AT[1]


# ---------------------------------------------------------------------------
# Settings window
# ---------------------------------------------------------------------------
LIGHT_SIZE = (40, 100)
# The labels beside the light stand at y 22, 55 and 84 (23 high) of the group
# box, the light at y 10: each lamp centred within a few pixels of its label.
LAMP_CENTRES = (22, 53, 83)
LAMP_RADIUS = 13
TOOLBAR_SIZE = (480, 48)
TOOLBAR_ICON = 48

# ---------------------------------------------------------------------------
# Pages (about page and lesson page)
# ---------------------------------------------------------------------------
LOGO_SIZE = (405, 72)       # top left of both pages, content starts at top 80
PHOTO_SIZE = (150, 190)     # width 150 on the about page, 100 on the lesson page
NAME_SIZE = (400, 72)       # at top 100, width 400, above the title line at top 180


def check_layout():
    """The sizes chosen above must fit the places the program gives them."""
    assert ANSWER_BUTTON[1] <= ANSWER_STEP, "17 answer buttons must stack in adjust mode"
    assert ANSWER_BUTTON[0] <= 200, "answer buttons live in the 200 px right column"
    assert min(ANSWER_BUTTON[1], CONTROL_BUTTON[1]) >= 2 * BUTTON_FONT_PX, "two caption lines"
    assert CONTROL_BUTTON[0] < CONTROL_STEP
    assert SMILEY_SIZE[0] <= 130, "the answer column starts 150 px right of the face"
    assert CHOICE_AT[0] + CHOICE_SIZE[0] <= WIZARD_CANVAS[0]
    assert CHOICE_AT[1] + CHOICE_SIZE[1] <= WIZARD_CANVAS[1]
    for _, x, y, w, h in PICK_KEYS:
        assert x + w < CHOICE_SIZE[0] and y + h < CHOICE_SIZE[1]
    assert GRID_AT[0] + GRID_SIZE[0] <= WIZARD_CANVAS[0]
    assert GRID_AT[1] + GRID_SIZE[1] <= WIZARD_CANVAS[1]
    assert GRID_SIZE[1] >= GRID_ROWS * GRID_CELL[1]
    for i in range(GRID_CELLS):
        fx, fy, fw, fh = grid_fill(i)
        tx, ty = grid_caption(i)
        assert fx + fw + 1 <= GRID_SIZE[0] and fy + fh + 1 <= GRID_SIZE[1]
        assert fx < tx and fy < ty < fy + fh
        column, row = (fx + GRID_AT[0] - 30) // GRID_CELL[0], (fy + GRID_AT[1] - 150) // GRID_CELL[1]
        assert row + 5 * column == i, "fill drawn over the cell PickAnswerCell finds"
    assert STRING_AT[0] <= segment_start(MONO_NOTES[0])
    assert STRING_AT[0] + STRING_SIZE[0] >= segment_start(MONO_NOTES[-1] + 1)
