# SPDX-License-Identifier: GPL-3.0-or-later
"""Piano keyboard, its pressed-key pieces and shadow, and the monochord."""

import math
import random

import cairo

import geometry as g
from common import (COMFORTAA_BOLD, fill_rect, gauss_edge,
                    hgradient, put_pixels, rgb, rounded_rect, save, surface,
                    text_centred, vgradient)

WHITE_TOP = rgb(214, 214, 210)     # first row: the felt's shadow
WHITE_MID = rgb(253, 253, 251)
WHITE_LOW = rgb(246, 246, 242)
GAP = rgb(92, 94, 104)
PRESS_SHADE = (22 / 255, 26 / 255, 44 / 255)


def key_owner_map():
    """owner[y][x] = index in the key table of the key drawn at that pixel."""
    w, h = g.KEYBOARD_SIZE
    keys = g.key_table()
    owner = [[None] * w for _ in range(h)]
    for typ_wanted in (0, 2):  # white keys first, black keys lie on top
        for i, (_, typ, X, xadd, _) in enumerate(keys):
            if (typ == 2) != (typ_wanted == 2):
                continue
            x0, y0, x1, y1 = g.key_rect(typ, X, xadd)
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    owner[y][x] = i
    return owner


def _grille(ctx, x0, y0, x1, y1):
    rounded_rect(ctx, x0, y0, x1 - x0, y1 - y0, 6)
    ctx.set_source(vgradient(y0, y1, [(0, rgb(22, 24, 30)), (1, rgb(14, 15, 20))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(80, 86, 100, 0.9))
    ctx.set_line_width(1)
    ctx.stroke()
    step = 6
    row = 0
    y = y0 + 6
    while y <= y1 - 5:
        x = x0 + 6 + (3 if row % 2 else 0)
        while x <= x1 - 5:
            ctx.arc(x, y, 1.6, 0, 2 * math.pi)
            ctx.set_source_rgba(*rgb(52, 56, 68))
            ctx.fill()
            ctx.arc(x - 0.4, y - 0.4, 0.7, 0, 2 * math.pi)
            ctx.set_source_rgba(*rgb(90, 96, 112, 0.8))
            ctx.fill()
            x += step
        y += step - 1
        row += 1


def keyboard(out):
    w, h = g.KEYBOARD_SIZE
    surf, ctx = surface(w, h)
    keys = g.key_table()
    whites = [k for k in keys if k[1] != 2]
    blacks = [k for k in keys if k[1] == 2]
    bed_x0 = min(g.hit_columns(t, X, a)[0] for _, t, X, a, _ in whites) - 1
    bed_x1 = max(g.hit_columns(t, X, a)[1] for _, t, X, a, _ in whites) + 1

    # Cabinet.
    rounded_rect(ctx, 0, 0, w, h, 7)
    ctx.set_source(vgradient(0, h, [(0, rgb(70, 76, 92)), (0.3, rgb(48, 52, 64)),
                                    (1, rgb(28, 30, 38))]))
    ctx.fill()
    rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 7)
    ctx.set_source_rgba(*rgb(120, 128, 150, 0.6))
    ctx.set_line_width(1)
    ctx.stroke()

    # Name board above the keys.
    rounded_rect(ctx, 8, 8, w - 16, 44, 6)
    ctx.set_source(vgradient(8, 52, [(0, rgb(34, 36, 44)), (0.5, rgb(16, 17, 22)),
                                     (1, rgb(8, 8, 11))]))
    ctx.fill()
    rounded_rect(ctx, 9, 9, w - 18, 20, 5)
    ctx.set_source(vgradient(9, 29, [(0, rgb(255, 255, 255, 0.10)), (1, rgb(255, 255, 255, 0.0))]))
    ctx.fill()
    text_centred(ctx, COMFORTAA_BOLD, "Zelvio", 58, 30, 20, rgb(214, 220, 236), spacing=0.8)
    fill_rect(ctx, 104, 29, w - 24, 30, rgb(232, 140, 40, 0.85))
    for i, colour in enumerate([rgb(90, 220, 120), rgb(232, 140, 40), rgb(90, 150, 255)]):
        ctx.arc(w - 60 + 16 * i, 42, 2.6, 0, 2 * math.pi)
        ctx.set_source_rgba(*colour)
        ctx.fill()

    # Side panels with speaker grilles.
    _grille(ctx, 12, 70, bed_x0 - 12, 186)
    _grille(ctx, bed_x1 + 9, 70, w - 10, 186)

    # Key bed, felt and keys.
    fill_rect(ctx, bed_x0, g.FELT_TOP, bed_x1, g.WHITE_END, GAP)
    # Rail in front of the keys.
    fill_rect(ctx, bed_x0, g.WHITE_END + 1, bed_x1, h - 1, rgb(24, 26, 32))
    fill_rect(ctx, bed_x0, g.WHITE_END + 1, bed_x1, g.WHITE_END + 1, rgb(10, 10, 14))
    ctx.rectangle(bed_x0, g.FELT_TOP, bed_x1 - bed_x0 + 1, g.KEY_TOP - g.FELT_TOP)
    ctx.set_source(vgradient(g.FELT_TOP, g.KEY_TOP, [(0, rgb(150, 28, 38)), (0.75, rgb(104, 14, 24)),
                                                     (1, rgb(48, 6, 12))]))
    ctx.fill()
    for _, typ, X, xadd, _ in whites:
        x0, y0, x1, y1 = g.key_rect(typ, X, xadd)
        ctx.rectangle(x0, y0, x1 - x0 + 1, y1 - y0 + 1)
        ctx.set_source(vgradient(y0, y1 + 1,
                                 [(0, WHITE_TOP), (0.06, rgb(246, 246, 243)), (0.5, WHITE_MID),
                                  (0.97, WHITE_LOW), (1, rgb(212, 212, 208))]))
        ctx.fill()
    # Black keys cast a short shadow to the right and towards the player.
    for _, typ, X, xadd, _ in blacks:
        x0, y0, x1, y1 = g.key_rect(typ, X, xadd)
        for d, a in enumerate((0.22, 0.13, 0.06)):
            fill_rect(ctx, x1 + 1 + d, y0 + 1 + d, x1 + 1 + d, y1 + 1 + d, rgb(30, 32, 50, a))
            fill_rect(ctx, x0 + 1 + d, y1 + 1 + d, x1 + d, y1 + 1 + d, rgb(30, 32, 50, a))
    for _, typ, X, xadd, _ in blacks:
        _black_key(ctx, *g.key_rect(typ, X, xadd), pressed=False)
    save(surf, out, "Tastatur4.png")


def _black_key(ctx, x0, y0, x1, y1, pressed):
    """Black key body; pressed keys show less of their front face."""
    front = y1 - (3 if pressed else 9)
    ctx.rectangle(x0, y0, x1 - x0 + 1, front - y0)
    top = rgb(58, 58, 66) if pressed else rgb(42, 42, 48)
    ctx.set_source(vgradient(y0, front, [(0, rgb(10, 10, 12)), (0.08, top),
                                         (1, rgb(22, 22, 26) if not pressed else rgb(34, 34, 40))]))
    ctx.fill()
    # Gloss along the left of the top surface.
    ctx.rectangle(x0 + 2, y0 + 4, 3, front - y0 - 8)
    ctx.set_source(vgradient(y0, front, [(0, rgb(255, 255, 255, 0.04)), (0.4, rgb(255, 255, 255, 0.16)),
                                         (1, rgb(255, 255, 255, 0.03))]))
    ctx.fill()
    fill_rect(ctx, x0, y0, x0, front - 1, rgb(0, 0, 0, 0.5))
    fill_rect(ctx, x1, y0, x1, front - 1, rgb(0, 0, 0, 0.6))
    ctx.rectangle(x0, front, x1 - x0 + 1, y1 - front + 1)
    ctx.set_source(vgradient(front, y1 + 1, [(0, rgb(104, 104, 114)), (0.2, rgb(66, 66, 74)),
                                             (1, rgb(28, 28, 32))]))
    ctx.fill()


def _piece_safe_masks(owner):
    """For each piece, the pixels that lie on the pressed key wherever DrawOne
    puts that piece: only those may be painted."""
    keys = g.key_table()
    safe = {name: [[True] * w for _ in range(h)] for name, (w, h) in g.PIECES.items()}
    for i, (_, typ, X, xadd, _) in enumerate(keys):
        for name, px, py in g.pressed_pieces(typ, X, xadd):
            pw, ph = g.PIECES[name]
            for y in range(ph):
                for x in range(pw):
                    if owner[py + y][px + x] != i:
                        safe[name][y][x] = False
    return safe


def _safe_run(mask_row):
    cols = [x for x, ok in enumerate(mask_row) if ok]
    return (cols[0], cols[-1]) if cols else None


def pressed_pieces(out):
    """A pressed white key sinks below its neighbours: their walls shade its
    left side, the felt shades its far end, and its right edge shows the gap
    to the next key.  A pressed black key shows less of its front face."""
    owner = key_owner_map()
    safe = _piece_safe_masks(owner)
    for name, (pw, ph) in g.PIECES.items():
        surf, ctx = surface(pw, ph)
        if name == "SchwarzDown2.png":
            mask = safe[name]
            run = _safe_run(mask[0])
            _black_key(ctx, run[0], 0, run[1], g.BLACK_END - g.PIECE_TOP, pressed=True)
            rows = g.BLACK_END - g.PIECE_TOP + 1
            ctx.rectangle(run[0], 0, run[1] - run[0] + 1, 5)
            ctx.set_source(vgradient(0, 5, [(0, rgb(0, 0, 0, 0.7)), (1, rgb(0, 0, 0, 0))]))
            ctx.fill()
            # Below the key's end the piece would lie on the white keys.
            ctx.set_operator(cairo.OPERATOR_CLEAR)
            ctx.rectangle(0, rows, pw, ph - rows)
            ctx.fill()
            ctx.set_operator(cairo.OPERATOR_OVER)
        else:
            mask = safe[name]
            wall = name in ("CFdown3.png", "EHdown3.png")

            def shade(x, y, mask=mask, wall=wall):
                if not mask[y][x]:
                    return (0, 0, 0, 0)
                if wall:
                    a = (0.16, 0.30, 0.50, 0.0)[x]
                    return PRESS_SHADE + (a,)
                first, last = _safe_run(mask[y])
                span = max(1, last - first + 1)
                t = (x - first) / span          # 0 at the key's left, 1 where the piece ends
                side = 0.60 * (1 - t) ** 1.5
                top = 0.42 * max(0.0, 1 - y / 22.0) * (1 - t)
                a = 1 - (1 - side) * (1 - top)
                return PRESS_SHADE + (a,)

            put_pixels(surf, shade)
        save(surf, out, name)


def shadow(out):
    """Soft drop shadow of a box lit from the upper left (alpha only)."""
    w, h = g.SHADOW_SIZE
    ox0, oy0, ox1, oy1 = g.SHADOW_OBJECT
    dx, dy = g.SHADOW_OFFSET
    s = g.SHADOW_BLUR
    surf, _ = surface(w, h)
    fx = [gauss_edge(x + 0.5 - (ox0 + dx), s) - gauss_edge(x + 0.5 - (ox1 + dx), s) for x in range(w)]
    fy = [gauss_edge(y + 0.5 - (oy0 + dy), s) - gauss_edge(y + 0.5 - (oy1 + dy), s) for y in range(h)]
    put_pixels(surf, lambda x, y: (0, 0, 0, g.SHADOW_ALPHA * fx[x] * fy[y]))
    save(surf, out, "TastaturSchatten.png")


# ---------------------------------------------------------------------------
# Monochord
# ---------------------------------------------------------------------------
def _wood_grain(ctx, x0, y0, w, h, seed, colour, count):
    rnd = random.Random(seed)
    for _ in range(count):
        y = y0 + rnd.uniform(0, h)
        amp = rnd.uniform(0.3, 1.6)
        phase = rnd.uniform(0, 6.3)
        period = rnd.uniform(60, 220)
        ctx.move_to(x0, y)
        for x in range(int(x0), int(x0 + w) + 1, 6):
            ctx.line_to(x, y + amp * math.sin(phase + x / period * 6.28))
        ctx.set_source_rgba(*colour[:3], rnd.uniform(0.04, 0.12))
        ctx.set_line_width(rnd.uniform(0.6, 1.4))
        ctx.stroke()


def monochord(out):
    w, h = g.MONO_SIZE
    surf, ctx = surface(w, h)
    # Resonance box.
    rounded_rect(ctx, 0, 0, w, h, 10)
    ctx.set_source(vgradient(0, h, [(0, rgb(170, 104, 58)), (0.5, rgb(140, 82, 42)),
                                    (1, rgb(102, 56, 28))]))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    _wood_grain(ctx, 0, 0, w, h, 7, rgb(60, 30, 10), 40)
    ctx.restore()
    rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 10)
    ctx.set_source_rgba(*rgb(70, 36, 14, 0.9))
    ctx.set_line_width(1)
    ctx.stroke()

    # Fingerboard from the nut (fret of note 8) to the last fret (note 37).
    nut0, _ = g.fret_columns(g.MONO_NOTES[0])
    _, last1 = g.fret_columns(g.MONO_NOTES[-1] + 1)
    top, bottom = g.BOARD_TOP, g.BOARD_END
    fill_rect(ctx, nut0 - 1, top - 2, last1 + 1, bottom + 2, rgb(244, 232, 206))   # binding
    fill_rect(ctx, nut0 - 1, top - 1, last1 + 1, top - 1, rgb(120, 80, 40))
    fill_rect(ctx, nut0 - 1, bottom + 1, last1 + 1, bottom + 1, rgb(120, 80, 40))
    ctx.rectangle(nut0, top, last1 - nut0 + 1, bottom - top + 1)
    ctx.set_source(vgradient(top, bottom + 1, [(0, rgb(236, 216, 174)), (0.5, rgb(242, 224, 186)),
                                               (1, rgb(222, 198, 152))]))
    ctx.fill()
    ctx.save()
    ctx.rectangle(nut0, top, last1 - nut0 + 1, bottom - top + 1)
    ctx.clip()
    _wood_grain(ctx, nut0, top, last1 - nut0, bottom - top, 11, rgb(150, 100, 50), 26)
    ctx.restore()

    # Inlays: two dots on every C, one on E and G, to find one's way.
    for n in g.MONO_NOTES:
        cx = g.segment_start(n) + g.MARK_WIDTH / 2
        pc = n % 12
        dots = [24, 70] if pc == 0 else ([70] if pc in (4, 7) else [])
        for cy in dots:
            ctx.arc(cx, cy, 3.6, 0, 2 * math.pi)
            grad = cairo.RadialGradient(cx - 1, cy - 1, 0.5, cx, cy, 3.6)
            grad.add_color_stop_rgba(0, *rgb(255, 255, 255))
            grad.add_color_stop_rgba(1, *rgb(200, 200, 215))
            ctx.set_source(grad)
            ctx.fill()
            ctx.arc(cx, cy, 3.6, 0, 2 * math.pi)
            ctx.set_source_rgba(*rgb(140, 110, 70, 0.6))
            ctx.set_line_width(0.6)
            ctx.stroke()

    # Frets: a nickel wire left of every segment; the first one is the nut.
    for n in list(g.MONO_NOTES) + [g.MONO_NOTES[-1] + 1]:
        f0, f1 = g.fret_columns(n)
        if n == g.MONO_NOTES[0]:
            colours = [rgb(214, 208, 192), rgb(252, 250, 242), rgb(238, 234, 222), rgb(180, 172, 156)]
        else:
            colours = [rgb(120, 122, 128), rgb(236, 238, 242), rgb(196, 198, 204), rgb(104, 106, 112)]
        for i, c in enumerate(colours):
            fill_rect(ctx, f0 + i, top, f0 + i, bottom, c)
        # The wire casts a faint shadow on the board to its right.
        fill_rect(ctx, f1 + 1, top, f1 + 1, bottom, rgb(90, 60, 30, 0.18))

    # Bridge and hitch pin on the right, where the string ends.
    sx1 = g.STRING_AT[0] + g.STRING_SIZE[0] - 1
    sy = g.STRING_AT[1] + 2
    rounded_rect(ctx, last1 + 5, sy - 17, 6, 34, 2)
    ctx.set_source(hgradient(last1 + 5, last1 + 11, [(0, rgb(250, 244, 228)), (1, rgb(200, 188, 160))]))
    ctx.fill()
    fill_rect(ctx, last1 + 11, sy - 16, last1 + 12, sy + 17, rgb(50, 25, 10, 0.35))
    pin_x = sx1 - 2
    ctx.arc(pin_x + 1, sy + 1.5, 4.2, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(40, 20, 5, 0.45))
    ctx.fill()
    ctx.arc(pin_x, sy + 0.5, 4.0, 0, 2 * math.pi)
    grad = cairo.RadialGradient(pin_x - 1.5, sy - 1, 0.5, pin_x, sy + 0.5, 4.0)
    grad.add_color_stop_rgba(0, *rgb(255, 250, 230))
    grad.add_color_stop_rgba(1, *rgb(150, 130, 80))
    ctx.set_source(grad)
    ctx.fill()
    # Peg hole on the left end.
    ctx.arc(4.5, sy + 0.5, 2.5, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(60, 30, 10))
    ctx.fill()
    save(surf, out, "MonoChord.png")


def string(out):
    w, h = g.STRING_SIZE
    surf, _ = surface(w, h)
    rows = [rgb(120, 110, 90, 0.85), rgb(250, 248, 236), rgb(214, 206, 184),
            rgb(132, 122, 100), rgb(0, 0, 0, 0.30)]

    def px(x, y):
        r, gg, b, a = rows[y]
        if y < 4 and (x + y) % 3 == 0:   # winding of the string
            r, gg, b = r * 0.86, gg * 0.86, b * 0.86
        if x < 2:                        # comes out of the nut
            a *= (x + 1) / 3
        return (r, gg, b, a)

    put_pixels(surf, px)
    save(surf, out, "MonoSaite.png")


def make_all(out):
    keyboard(out)
    pressed_pieces(out)
    shadow(out)
    monochord(out)
    string(out)
