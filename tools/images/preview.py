# SPDX-License-Identifier: GPL-3.0-or-later
"""Composes the images the way the program draws them, to look at them in
place: python3 preview.py [out.png] (default /tmp/zelvio_preview.png).

Not part of the build; it only helps whoever edits the pictures."""

import os
import sys

import cairo

import geometry as g

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "..", "..", "assets", "images")


def load(name):
    path = os.path.join(IMAGES, name)
    if not os.path.exists(path):
        return cairo.ImageSurface(cairo.FORMAT_ARGB32, 1, 1)   # not drawn yet
    return cairo.ImageSurface.create_from_png(path)


def draw(ctx, name, x, y, tint=None, alpha=1.0):
    img = load(name)
    if tint is None:
        ctx.set_source_surface(img, x, y)
        ctx.paint_with_alpha(alpha)
    else:
        ctx.set_source_rgba(tint[0] / 255, tint[1] / 255, tint[2] / 255, alpha)
        ctx.mask_surface(img, x, y)


def draw_tinted(ctx, name, x, y, grey):
    """Image multiplied by a grey level, as the program's colour tint does."""
    img = load(name)
    w, h = img.get_width(), img.get_height()
    tmp = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    t = cairo.Context(tmp)
    t.set_source_surface(img, 0, 0)
    t.paint()
    t.set_operator(cairo.OPERATOR_MULTIPLY)
    t.set_source_rgb(grey / 255, grey / 255, grey / 255)
    t.paint()
    t.set_operator(cairo.OPERATOR_DEST_IN)
    t.set_source_surface(img, 0, 0)
    t.paint()
    ctx.set_source_surface(tmp, x, y)
    ctx.paint()


def part(ctx, name, sx, sy, sw, sh, dx, dy, dw, dh, tint):
    img = load(name)
    ctx.save()
    ctx.rectangle(dx, dy, dw, dh)
    ctx.clip()
    ctx.translate(dx, dy)
    ctx.scale(dw / sw, dh / sh)
    ctx.set_source_rgb(tint[0] / 255, tint[1] / 255, tint[2] / 255)
    ctx.mask_surface(img, -sx, -sy)
    ctx.restore()


def caption(ctx, text, x, y, w, h, active):
    """Button caption as ButtonTyp.Draw lays it out."""
    ctx.select_font_face("Liberation Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(g.BUTTON_FONT_PX)
    th = int(ctx.font_extents()[2])
    lines = [text]
    ty = y + h // 2
    if ctx.text_extents(text).x_advance > w:
        ty = y + h // 2 - th // 2 - 1
        if " " in text:
            lines = text.split(" ", 1)
    cx = x + w // 2 - 1
    for colour, dy in ((177, -1), (255 if active else 177, 0)):
        ctx.set_source_rgb(colour / 255, colour / 255, colour / 255)
        for k, line in enumerate(lines):
            tw = ctx.text_extents(line).x_advance
            asc = ctx.font_extents()[0]
            ctx.move_to(int(cx - tw // 2), int(ty + dy + k * th - th // 2) + asc)
            ctx.show_text(line)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/zelvio_preview.png"
    W, H = 990, 900
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(44 / 255, 55 / 255, 88 / 255)
    ctx.paint()
    panel_x, right_x = W - 350, W - 200
    ctx.set_source_rgb(64 / 255, 75 / 255, 108 / 255)
    ctx.rectangle(panel_x, 0, 300, 1200)
    ctx.fill()

    # Control buttons and a column of answer buttons (one inactive, one lit).
    controls = ["Practice/ Adjust", "Simultan- iously", "Next", "Help", "Repeat"]
    for i, x in enumerate(range(40, 581, 135)):
        grey = 177 if i == 4 else 233
        draw_tinted(ctx, "ButtonHoch.png", x, 20, grey)
        caption(ctx, controls[i], x, 20, *g.CONTROL_BUTTON, grey == 233)
    step = g.ANSWER_STEP
    answers = ["Unison", "Minor second", "Major second", "Second", "Minor third", "Major third", "Third",
               "Fourth", "Tritone", "Fifth", "Minor sixth", "Major sixth", "Sixth", "Minor seventh",
               "Major seventh", "Seventh", "Octave"]
    for i in range(17):
        grey = 177 if i == 3 else (255 if i == 5 else 233)
        draw_tinted(ctx, "ButtonM.png", right_x, 650 - i * step, grey)
        caption(ctx, answers[i], right_x, 650 - i * step, *g.ANSWER_BUTTON, grey != 177)

    draw(ctx, "SmilyNeutralB.png", panel_x + 20, 140)
    draw(ctx, "SmilyLacht.png", panel_x + 20, 140, alpha=0.6)

    # Message box with its shadow.
    mx, my = 50, 280
    part(ctx, "TastaturSchatten.png", 620, 0, 80, 250, mx + 367, my + 1, 100, 250, (1, 1, 1))
    part(ctx, "TastaturSchatten.png", 0, 200, 300, 50, mx + 1, my + 201, 366, 50, (1, 1, 1))
    ctx.set_source_rgb(1, 235 / 255, 215 / 255)
    ctx.rectangle(mx, my, 366, 198)
    ctx.fill()

    # Staff window: shadow, background, clef, lines, a few notes.
    sx, sy, sw, sh = 450, 280, 330, 200
    part(ctx, "TastaturSchatten.png", 620, 0, 80, 250, sx + sw + 1, sy + 1, 100, 250, (1, 1, 1))
    part(ctx, "TastaturSchatten.png", 0, 200, sw, 50, sx + 1, sy + 201, sw, 50, (1, 1, 1))
    ctx.set_source_rgb(1, 245 / 255, 235 / 255)
    ctx.rectangle(sx, sy, sw, sh)
    ctx.fill()
    staff_x, staff_y = sx + 20, sy - 10
    ctx.save()
    ctx.rectangle(sx + 2, sy + 2, sw - 4, sh - 4)
    ctx.clip()
    ctx.set_source_rgb(200 / 255, 240 / 255, 200 / 255)
    ctx.rectangle(staff_x + 60, staff_y + 10, 68, sh)
    ctx.fill()
    sheet = load("Noten.png")
    for X, Y, frame, acc, err in [(77, 9, 3, 0, 0), (145, 13, 6, 1, 1), (200, 5, 5, 2, 0),
                                  (250, 20, 8, 0, 0), (290, 16, 2, 0, 0)]:
        if err:
            ctx.set_source_rgb(250 / 255, 160 / 255, 160 / 255)
            ctx.arc(staff_x + X - 10 + 23, staff_y + 219 - 10 * Y + 23, 23, 0, 6.2832)
            ctx.fill()
        if acc:
            f = acc + 8
            ctx.save()
            ctx.rectangle(staff_x + X - 25, staff_y + 170 - 10 * Y, 60, 140)
            ctx.clip()
            ctx.set_source_surface(sheet, staff_x + X - 25 - 60 * f, staff_y + 170 - 10 * Y)
            ctx.paint()
            ctx.restore()
        ctx.save()
        ctx.rectangle(staff_x + X, staff_y + 171 - 10 * Y, 60, 140)
        ctx.clip()
        ctx.set_source_surface(sheet, staff_x + X - 60 * frame, staff_y + 171 - 10 * Y)
        ctx.paint()
        ctx.restore()
        ctx.set_source_rgb(0, 0, 0)
        wide, off = (50, -5) if frame == 2 else (40, -8)
        ps = list(range(7, Y - 1, -2)) if Y < 8 else (list(range(19, Y + 1, 2)) if Y > 18 else [])
        for p in ps:
            ctx.rectangle(staff_x + X + off, staff_y + 240 - 10 * p, wide, 1)
            ctx.fill()
    ctx.save()
    ctx.rectangle(staff_x, staff_y + 43, 60, 140)
    ctx.clip()
    ctx.set_source_surface(sheet, staff_x, staff_y + 43)
    ctx.paint()
    ctx.restore()
    ctx.set_source_rgb(0, 0, 0)
    for i in range(5):
        ctx.rectangle(staff_x, staff_y + 150 - 20 * i, sw - 30, 1)
        ctx.fill()
    ctx.restore()

    # Keyboard with shadow, two keys pressed and some marks.
    kx, ky = g.KEYBOARD_AT
    draw(ctx, "TastaturSchatten.png", kx, ky, tint=(1, 1, 1))
    draw(ctx, "Tastatur4.png", kx, ky)
    pressed = {4, 6, 12, 19, 25, 36, 0}
    marked = {7: 0.4, 11: 0.2, 13: 0.3, 16: 0.2}
    for name, typ, X, xadd, note in g.key_table():
        if note in pressed:
            for piece, px, py in g.pressed_pieces(typ, X, xadd):
                draw(ctx, piece, px + kx, py + ky)
        if note in marked:
            a = marked[note] * (1.5 if typ == 2 else 1)
            left, col = g.PIANO_X + 21 * X + xadd, g.PIANO_X + 21 * X
            ctx.set_source_rgba(222 / 255, 55 / 255, 0, a)
            y68, y144 = g.PIANO_Y + 68, g.PIANO_Y + 144
            if typ == 0:
                ctx.rectangle(left + 3, y68, 19 if note == 36 else 12, 76)
                ctx.rectangle(col + 4, y144, 19, 50)
            elif typ == 1:
                ctx.rectangle(left + 12, y68, 9 + (2 if note % 12 in (4, 11) else 0), 76)
                ctx.rectangle(col + 4, y144, 19, 50)
            else:
                ctx.rectangle(left + 3, y68, 12, 76)
            ctx.fill()

    # Monochord below it (the program shows one or the other).
    mono_x, mono_y = 50, 720
    part(ctx, "TastaturSchatten.png", 620, 0, 80, 110, mono_x + 683, mono_y + 1, 80, 110, (1, 1, 1))
    part(ctx, "TastaturSchatten.png", 0, 200, 467, 50, mono_x + 1, mono_y + 111, 467, 50, (1, 1, 1))
    part(ctx, "TastaturSchatten.png", 400, 200, 300, 50, mono_x + 467, mono_y + 111, 300, 50, (1, 1, 1))
    draw(ctx, "MonoChord.png", mono_x, mono_y)
    for note, a in [(12, 0.5), (16, 0.33), (19, 0.33)]:
        ctx.set_source_rgba(122 / 255, 55 / 255, 0, a)
        ctx.rectangle(mono_x + g.FRET_OFFSET + g.FRET_WIDTH * note, mono_y + 11, 18, 76)
        ctx.fill()
    draw(ctx, "MonoSaite.png", mono_x + 11, mono_y + 41)
    surf.write_to_png(out)
    print(out)


if __name__ == "__main__":
    main()
