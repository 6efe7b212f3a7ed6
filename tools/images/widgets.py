# SPDX-License-Identifier: GPL-3.0-or-later
"""Buttons, smileys, the wizard's pictures and the settings window's icons."""

import math

import cairo

import geometry as g
from common import (DEJAVU_BOLD, Font, emmentaler_path, fill_rect,
                    hgradient, rgb, rounded_rect, save, surface,
                    vgradient)


# ---------------------------------------------------------------------------
# Buttons: the program tints them grey (233 normal, 255 pressed, 177 off) and
# writes a white caption over a grey copy one pixel higher.
# ---------------------------------------------------------------------------
def _glossy_button(name, size, radius, top, mid, bottom, rim, out):
    w, h = size
    surf, ctx = surface(w, h)
    body_h = h - 2.5
    # Soft shadow under the body.
    rounded_rect(ctx, 1.5, 2.0, w - 3, body_h, radius)
    ctx.set_source_rgba(0, 0, 0, 0.30)
    ctx.fill()
    rounded_rect(ctx, 0.5, 0.5, w - 1, body_h, radius)
    ctx.set_source(vgradient(0.5, body_h, [(0, top), (0.5, mid), (0.52, bottom), (1, mid)]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rim)
    ctx.set_line_width(1)
    ctx.stroke()
    # Gloss over the upper half.
    rounded_rect(ctx, 2.5, 2, w - 5, body_h * 0.48, radius - 2)
    ctx.set_source(vgradient(2, 2 + body_h * 0.48, [(0, rgb(255, 255, 255, 0.26)),
                                                    (1, rgb(255, 255, 255, 0.04))]))
    ctx.fill()
    # Light rim at the bottom edge, as if lit from below.
    rounded_rect(ctx, 1.5, 1.5, w - 3, body_h - 2, radius - 1)
    ctx.set_source(vgradient(0, body_h, [(0, rgb(255, 255, 255, 0.0)), (0.7, rgb(255, 255, 255, 0.0)),
                                         (1, rgb(255, 255, 255, 0.25))]))
    ctx.set_line_width(1)
    ctx.stroke()
    save(surf, out, name)


def buttons(out):
    _glossy_button("ButtonM.png", g.ANSWER_BUTTON, 10,
                   rgb(62, 116, 204), rgb(40, 92, 182), rgb(26, 70, 156), rgb(150, 190, 250), out)
    _glossy_button("ButtonHoch.png", g.CONTROL_BUTTON, 12,
                   rgb(36, 146, 136), rgb(24, 126, 118), rgb(14, 104, 100), rgb(130, 220, 205), out)


# ---------------------------------------------------------------------------
# Smileys: one face position for all four, so the coloured face fades over
# the neutral one; the halo needs the room above the head.
# ---------------------------------------------------------------------------
FACE_C = (60, 66)
FACE_R = 46


def _face(ctx, hue=(255, 214, 60)):
    cx, cy = FACE_C
    ctx.arc(cx + 1.5, cy + 3, FACE_R, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.25)
    ctx.fill()
    grad = cairo.RadialGradient(cx - 16, cy - 20, 4, cx, cy, FACE_R)
    grad.add_color_stop_rgba(0, *rgb(255, 248, 190))
    grad.add_color_stop_rgba(0.55, *rgb(*hue))
    grad.add_color_stop_rgba(1, *rgb(232, 150, 20))
    ctx.arc(cx, cy, FACE_R, 0, 2 * math.pi)
    ctx.set_source(grad)
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(150, 80, 10))
    ctx.set_line_width(2)
    ctx.stroke()
    # Shine on the forehead.
    ctx.save()
    ctx.translate(cx - 14, cy - 30)
    ctx.scale(18, 9)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(1, 1, 1, 0.45)
    ctx.fill()


def _eyes(ctx, shape):
    cx, cy = FACE_C
    ink = rgb(70, 40, 10)
    for side in (-1, 1):
        ex, ey = cx + side * 16, cy - 10
        if shape == "happy":          # closed, smiling eyes
            ctx.arc(ex, ey + 3, 7, math.pi * 1.1, math.pi * 1.9)
            ctx.set_source_rgba(*ink)
            ctx.set_line_width(3.5)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.stroke()
        else:
            ctx.save()
            ctx.translate(ex, ey)
            ctx.scale(5, 7.5)
            ctx.arc(0, 0, 1, 0, 2 * math.pi)
            ctx.restore()
            ctx.set_source_rgba(*ink)
            ctx.fill()
            ctx.arc(ex - 1.5, ey - 3, 1.6, 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, 0.9)
            ctx.fill()
        if shape == "sad":            # brows raised towards the middle
            inner_up = (0, -4) if side < 0 else (-4, 0)
            ctx.move_to(ex - 8, ey - 13 + inner_up[0])
            ctx.line_to(ex + 8, ey - 13 + inner_up[1])
            ctx.set_source_rgba(*ink)
            ctx.set_line_width(3)
            ctx.stroke()


def _cheeks(ctx):
    cx, cy = FACE_C
    for side in (-1, 1):
        grad = cairo.RadialGradient(cx + side * 28, cy + 8, 1, cx + side * 28, cy + 8, 10)
        grad.add_color_stop_rgba(0, *rgb(255, 110, 80, 0.55))
        grad.add_color_stop_rgba(1, *rgb(255, 110, 80, 0.0))
        ctx.arc(cx + side * 28, cy + 8, 10, 0, 2 * math.pi)
        ctx.set_source(grad)
        ctx.fill()


def smileys(out):
    ink = rgb(70, 40, 10)
    w, h = g.SMILEY_SIZE
    cx, cy = FACE_C

    # Neutral: calm, a small straight smile.
    surf, ctx = surface(w, h)
    _face(ctx)
    _eyes(ctx, "open")
    ctx.move_to(cx - 15, cy + 20)
    ctx.curve_to(cx - 6, cy + 24, cx + 6, cy + 24, cx + 15, cy + 20)
    ctx.set_source_rgba(*ink)
    ctx.set_line_width(3.5)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    save(surf, out, "SmilyNeutralB.png")

    # Laughing: wide open mouth with tongue.
    surf, ctx = surface(w, h)
    _face(ctx)
    _eyes(ctx, "happy")
    _cheeks(ctx)
    ctx.move_to(cx - 26, cy + 8)
    ctx.curve_to(cx - 20, cy + 40, cx + 20, cy + 40, cx + 26, cy + 8)
    ctx.close_path()
    ctx.set_source_rgba(*rgb(110, 20, 20))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    ctx.arc(cx, cy + 38, 14, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(240, 90, 90))
    ctx.fill()
    ctx.rectangle(cx - 26, cy + 6, 52, 7)
    ctx.set_source_rgba(1, 1, 1)
    ctx.fill()
    ctx.restore()
    ctx.move_to(cx - 26, cy + 8)
    ctx.curve_to(cx - 20, cy + 40, cx + 20, cy + 40, cx + 26, cy + 8)
    ctx.close_path()
    ctx.set_source_rgba(*ink)
    ctx.set_line_width(2.5)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    save(surf, out, "SmilyLacht.png")

    # Sad: frown and a tear, in a paler face.
    surf, ctx = surface(w, h)
    _face(ctx, hue=(240, 210, 110))
    _eyes(ctx, "sad")
    ctx.move_to(cx - 17, cy + 30)
    ctx.curve_to(cx - 8, cy + 18, cx + 8, cy + 18, cx + 17, cy + 30)
    ctx.set_source_rgba(*ink)
    ctx.set_line_width(3.5)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    tx, ty = cx + 20, cy + 2
    ctx.move_to(tx, ty - 6)
    ctx.curve_to(tx + 5, ty + 2, tx + 6, ty + 6, tx, ty + 8)
    ctx.curve_to(tx - 6, ty + 6, tx - 5, ty + 2, tx, ty - 6)
    ctx.set_source_rgba(*rgb(90, 170, 250, 0.9))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(30, 90, 180))
    ctx.set_line_width(1)
    ctx.stroke()
    save(surf, out, "SmilyTraurig.png")

    # Haloed: gentle smile, closed eyes, golden ring above the head.
    surf, ctx = surface(w, h)
    _face(ctx)
    _eyes(ctx, "happy")
    _cheeks(ctx)
    ctx.move_to(cx - 18, cy + 16)
    ctx.curve_to(cx - 8, cy + 30, cx + 8, cy + 30, cx + 18, cy + 16)
    ctx.set_source_rgba(*ink)
    ctx.set_line_width(3.5)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    ctx.save()
    ctx.translate(cx, 12)
    ctx.scale(34, 8)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(*rgb(255, 240, 150, 0.35))
    ctx.set_line_width(9)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*rgb(240, 190, 30))
    ctx.set_line_width(4.5)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*rgb(255, 250, 200))
    ctx.set_line_width(1.5)
    ctx.stroke()
    save(surf, out, "SmilyHeilig.png")


# ---------------------------------------------------------------------------
# Wizard: one-octave keyboard (PickKey), the same with scale degrees, and the
# grid of answer cells (PickAnswerCell / DrawWizardOverlay).
# ---------------------------------------------------------------------------
def _choice_keyboard(name, labels, out):
    w, h = g.CHOICE_SIZE
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 0, 0, w, h, 9)
    ctx.set_source(vgradient(0, h, [(0, rgb(74, 80, 98)), (1, rgb(34, 36, 46))]))
    ctx.fill()
    rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 9)
    ctx.set_source_rgba(*rgb(20, 22, 30))
    ctx.set_line_width(1)
    ctx.stroke()
    whites = [k for k in g.PICK_KEYS if k[4] == 56]
    blacks = [k for k in g.PICK_KEYS if k[4] != 56]
    bed_x0 = min(k[1] for k in whites)
    bed_x1 = max(k[1] + k[3] for k in whites) + 1
    top = g.PICK_TOP
    bottom = max(k[2] + k[4] for k in whites)
    fill_rect(ctx, bed_x0, top, bed_x1, bottom, rgb(80, 82, 92))
    fill_rect(ctx, bed_x0, top, bed_x1, top, rgb(120, 16, 26))
    for value, x, y, kw, kh in whites:
        # Hit when x < mx < x + kw: the key surface is x + 1 .. x + kw - 1.
        ctx.rectangle(x + 1, top + 1, kw - 1, bottom - top - 1)
        ctx.set_source(vgradient(top + 1, bottom, [(0, rgb(232, 232, 228)), (0.05, rgb(248, 248, 245)),
                                                   (0.9, rgb(252, 252, 250)), (0.94, rgb(236, 236, 232)),
                                                   (1, rgb(200, 200, 196))]))
        ctx.fill()
    for value, x, y, kw, kh in blacks:
        for d, a in enumerate((0.22, 0.12, 0.05)):
            fill_rect(ctx, x + kw + d, top + 1, x + kw + d, y + kh + d, rgb(30, 32, 50, a))
            fill_rect(ctx, x + 1 + d, y + kh + d, x + kw - 1 + d, y + kh + d, rgb(30, 32, 50, a))
        x0, x1, y1 = x + 1, x + kw - 1, y + kh - 1
        front = y1 - 9
        ctx.rectangle(x0, top + 1, x1 - x0 + 1, front - top)
        ctx.set_source(vgradient(top, front, [(0, rgb(12, 12, 14)), (0.06, rgb(46, 46, 52)),
                                              (1, rgb(20, 20, 24))]))
        ctx.fill()
        ctx.rectangle(x0 + 3, top + 5, 5, 40)
        ctx.set_source_rgba(1, 1, 1, 0.12)
        ctx.fill()
        ctx.rectangle(x0, front, x1 - x0 + 1, y1 - front + 1)
        ctx.set_source(vgradient(front, y1 + 1, [(0, rgb(100, 100, 110)), (0.25, rgb(64, 64, 72)),
                                                 (1, rgb(26, 26, 30))]))
        ctx.fill()
    if labels:
        music = Font(emmentaler_path())
        for value, x, y, kw, kh in g.PICK_KEYS:
            black = kh != 56
            # Below the 30 px marker the wizard centres on the key.
            cy = (y + kh - 19) if black else (y + kh - 9)
            colour = rgb(235, 235, 240) if black else rgb(40, 50, 90)
            _degree_label(ctx, music, labels[value], x + kw / 2 + 0.5, cy, 11 if black else 12, colour)
    save(surf, out, name)


def _degree_label(ctx, music, label, cx, cy, px, colour):
    """Roman numeral, with a flat from the music font where the degree has one."""
    flat = label.startswith("\u266d")
    numeral = label[1:] if flat else label
    text = Font(DEJAVU_BOLD)
    fx0, fy0, fx1, fy1 = music.bounds("accidentals.flat")
    scale = 1.45 * text.cap_height(px) / (fy1 - fy0)
    flat_w = (fx1 - fx0) * scale + 1 if flat else 0
    total = flat_w + text.text_width(numeral, px)
    x = cx - total / 2
    baseline = cy + text.cap_height(px) / 2
    ctx.new_path()
    if flat:
        music.glyph_path(ctx, "accidentals.flat", x - fx0 * scale, baseline + fy0 * scale, scale)
    text.text_path(ctx, numeral, x + flat_w, baseline, px)
    ctx.set_source_rgba(*colour)
    ctx.fill()


def _grid(out):
    w, h = g.GRID_SIZE
    surf, ctx = surface(w, h)
    for i in range(g.GRID_CELLS):
        fx, fy, fw, fh = g.grid_fill(i)
        # Face one pixel larger than the selection fill, so a chosen cell is
        # filled edge to edge inside its frame.
        x, y, bw, bh = fx - 1, fy - 1, fw + 2, fh + 2
        rounded_rect(ctx, x + 1, y + 2, bw, bh, 2)
        ctx.set_source_rgba(0, 0, 0, 0.18)
        ctx.fill()
        rounded_rect(ctx, x + 0.5, y + 0.5, bw - 1, bh - 1, 2)
        ctx.set_source(vgradient(y, y + bh, [(0, rgb(255, 255, 255)), (0.45, rgb(244, 246, 250)),
                                             (1, rgb(222, 228, 238))]))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb(120, 134, 168))
        ctx.set_line_width(1)
        ctx.stroke()
        # Gloss on the upper half, above where the caption is written.
        rounded_rect(ctx, x + 2, y + 2, bw - 4, bh * 0.42, 2)
        ctx.set_source(vgradient(y + 2, y + 2 + bh * 0.42, [(0, rgb(255, 255, 255, 0.9)),
                                                            (1, rgb(255, 255, 255, 0.0))]))
        ctx.fill()
    save(surf, out, "20Button.png")


def wizard(out):
    _choice_keyboard("WahlKlavier.png", None, out)
    _choice_keyboard("WahlScala.png", g.SCALE_DEGREES, out)
    _grid(out)


# ---------------------------------------------------------------------------
# Settings window: traffic lights and the page toolbar
# ---------------------------------------------------------------------------
LAMPS = [((235, 40, 30), (90, 20, 20)), ((250, 200, 30), (95, 80, 20)), ((60, 210, 80), (20, 80, 30))]


def traffic_lights(out):
    w, h = g.LIGHT_SIZE
    for lit, name in enumerate(["AmpelRot.png", "AmpelGelb.png", "AmpelGrun.png"]):
        surf, ctx = surface(w, h)
        rounded_rect(ctx, 2, 1, w - 4, h - 2, 9)
        ctx.set_source(hgradient(2, w - 2, [(0, rgb(70, 74, 84)), (0.35, rgb(44, 46, 54)),
                                            (1, rgb(22, 24, 28))]))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb(12, 12, 16))
        ctx.set_line_width(1)
        ctx.stroke()
        for i, cy in enumerate(g.LAMP_CENTRES):
            on, off = LAMPS[i]
            cx = w / 2
            r = g.LAMP_RADIUS
            ctx.arc(cx, cy, r + 1.5, 0, 2 * math.pi)
            ctx.set_source_rgba(*rgb(10, 10, 12))
            ctx.fill()
            grad = cairo.RadialGradient(cx - 3, cy - 4, 1, cx, cy, r)
            if i == lit:
                grad.add_color_stop_rgba(0, *rgb(255, 255, 230))
                grad.add_color_stop_rgba(0.35, *rgb(*on))
                grad.add_color_stop_rgba(1, *rgb(*[int(c * 0.6) for c in on]))
            else:
                grad.add_color_stop_rgba(0, *rgb(*[min(255, c + 25) for c in off]))
                grad.add_color_stop_rgba(1, *rgb(*[int(c * 0.5) for c in off]))
            ctx.arc(cx, cy, r, 0, 2 * math.pi)
            ctx.set_source(grad)
            ctx.fill()
            # Visor above each lamp.
            ctx.arc(cx, cy, r + 1, math.pi * 1.08, math.pi * 1.92)
            ctx.set_source_rgba(*rgb(110, 116, 130, 0.9))
            ctx.set_line_width(1.5)
            ctx.stroke()
        save(surf, out, name)


def _gear(ctx, cx, cy):
    teeth, r_out, r_in = 8, 19, 15
    ctx.new_path()
    for i in range(teeth * 2):
        a0 = i * math.pi / teeth
        a1 = (i + 1) * math.pi / teeth
        r = r_out if i % 2 == 0 else r_in
        ctx.arc(cx, cy, r, a0 + 0.08, a1 - 0.08)
    ctx.close_path()
    ctx.new_sub_path()
    ctx.arc_negative(cx, cy, 6, 2 * math.pi, 0)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.set_source(vgradient(cy - r_out, cy + r_out, [(0, rgb(150, 160, 180)), (1, rgb(70, 78, 98))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(40, 44, 58))
    ctx.set_line_width(1.2)
    ctx.stroke()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)


def _arrow_icon(ctx, x0, inward, colour):
    """A tray with a thick arrow going down into it (IN) or up out of it (OUT).
    The caption below it is the program's to write, in the desktop's colours."""
    cx = x0 + 24
    # Tray.
    ctx.move_to(x0 + 9, 16)
    ctx.line_to(x0 + 9, 30)
    ctx.line_to(x0 + 39, 30)
    ctx.line_to(x0 + 39, 16)
    ctx.set_source_rgba(*rgb(70, 78, 98))
    ctx.set_line_width(3)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    # Arrow: shaft 6 wide, head 16 wide.
    tip, tail = (26, 2) if inward else (2, 24)
    d = 1 if tip > tail else -1
    head = tip - d * 9
    ctx.move_to(cx - 3, tail)
    ctx.line_to(cx - 3, head)
    ctx.line_to(cx - 8, head)
    ctx.line_to(cx, tip)
    ctx.line_to(cx + 8, head)
    ctx.line_to(cx + 3, head)
    ctx.line_to(cx + 3, tail)
    ctx.close_path()
    ctx.set_source_rgba(*colour)
    ctx.fill_preserve()
    ctx.set_source_rgba(*[c * 0.6 for c in colour[:3]], 1)
    ctx.set_line_width(1)
    ctx.stroke()


def toolbar(out):
    w, h = g.TOOLBAR_SIZE
    surf, ctx = surface(w, h)
    _gear(ctx, 0 * g.TOOLBAR_ICON + 24, 24)
    _arrow_icon(ctx, 2 * g.TOOLBAR_ICON, True, rgb(30, 150, 60))
    _arrow_icon(ctx, 3 * g.TOOLBAR_ICON, False, rgb(220, 110, 20))
    save(surf, out, "Toolbar2.png")


def make_all(out):
    buttons(out)
    smileys(out)
    wizard(out)
    traffic_lights(out)
    toolbar(out)
