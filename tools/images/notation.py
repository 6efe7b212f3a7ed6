# SPDX-License-Identifier: GPL-3.0-or-later
"""Noten.png: the staff sprites, one 60 x 140 frame each, glyphs taken from
the Emmentaler music font (lilypond-fonts)."""

import geometry as g
from common import Font, emmentaler_path, save, surface

INK = (0.0, 0.0, 0.0, 1.0)
SPACE_UNITS = 250.0                      # Emmentaler-20: a staff space is 250 units
SCALE = g.STAFF_SPACE / SPACE_UNITS      # glyphs at the staff's own size
HEAD_SCALE = 0.0755                      # heads a little smaller, so they stay inside the frame
CLEF_SCALE = 0.0715                      # the G clef reaches from row 2 to row 133
STEM_WIDTH = 2.0
STEM_REACH = 66.0                        # from the head centre to the stem's end


def _glyph(ctx, font, name, x, y, scale):
    ctx.new_path()
    font.glyph_path(ctx, name, x, y, scale)
    ctx.set_source_rgba(*INK)
    ctx.fill()


def _note(ctx, font, fx, head, stem, flag):
    """A note whose head centre lies at (HEAD_X, HEAD_Y) of its frame."""
    cx = g.WHOLE_HEAD_X if head == "noteheads.s0" else g.HEAD_X
    x0, _, x1, _ = font.bounds(head)
    width = (x1 - x0) * HEAD_SCALE
    left = fx + cx - width / 2
    _glyph(ctx, font, head, left - x0 * HEAD_SCALE, g.HEAD_Y, HEAD_SCALE)
    if stem is None:
        return
    if stem == "up":
        sx = left + width - STEM_WIDTH
        y0, y1 = g.HEAD_Y - STEM_REACH, g.HEAD_Y - 1.5
    else:
        sx = left
        y0, y1 = g.HEAD_Y + 1.5, g.HEAD_Y + STEM_REACH
    ctx.rectangle(sx, y0, STEM_WIDTH, y1 - y0)
    ctx.set_source_rgba(*INK)
    ctx.fill()
    if flag:
        name = "flags.u3" if stem == "up" else "flags.d3"
        tip = y0 if stem == "up" else y1
        _glyph(ctx, font, name, sx + STEM_WIDTH, tip, SCALE)


def _accidental(ctx, font, fx, name):
    """Accidental frame: drawn 25 px left of and 1 px above its note's frame,
    so it ends a few pixels before the head."""
    head_left = g.HEAD_X - font.bounds("noteheads.s2")[2] * HEAD_SCALE / 2 - g.ACCIDENTAL_DX
    right = head_left - 3.0
    x0, _, x1, _ = font.bounds(name)
    _glyph(ctx, font, name, fx + right - x1 * SCALE, g.HEAD_Y - g.ACCIDENTAL_DY, SCALE)


def sheet(out):
    font = Font(emmentaler_path())
    surf, ctx = surface(g.FRAME_W * g.FRAMES, g.FRAME_H)
    for i, what in enumerate(g.FRAME_ORDER):
        fx = i * g.FRAME_W
        if what == "treble":
            x0 = font.bounds("clefs.G")[0]
            _glyph(ctx, font, "clefs.G", fx + 7 - x0 * CLEF_SCALE, g.CLEF_G_LINE + 0.5, CLEF_SCALE)
        elif what == "bass":
            x0 = font.bounds("clefs.F")[0]
            _glyph(ctx, font, "clefs.F", fx + 4 - x0 * SCALE, g.CLEF_F_LINE + 0.5, SCALE)
        elif what == "whole":
            _note(ctx, font, fx, "noteheads.s0", None, False)
        elif what == "sharp":
            _accidental(ctx, font, fx, "accidentals.sharp")
        elif what == "flat":
            _accidental(ctx, font, fx, "accidentals.flat")
        else:
            kind, stem = what.split("_")
            head = "noteheads.s1" if kind == "half" else "noteheads.s2"
            _note(ctx, font, fx, head, stem, kind == "eighth")
    save(surf, out, "Noten.png")


def make_all(out):
    sheet(out)
