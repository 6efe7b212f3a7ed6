# SPDX-License-Identifier: GPL-3.0-or-later
"""Pictures of the about page and the lesson page: logo, name, photo."""

import math

import cairo

import geometry as g
from common import (COMFORTAA_BOLD, SANS_BOLD, Font, emmentaler_path, rgb,
                    rounded_rect, save, surface, vgradient)

NAVY = rgb(44, 55, 88)
ACCENT = rgb(232, 128, 32)


def _badge(ctx, x, y, size):
    """The program's mark: an eighth note with sound waves on a blue tile."""
    rounded_rect(ctx, x, y, size, size, size * 0.22)
    ctx.set_source(vgradient(y, y + size, [(0, rgb(80, 130, 220)), (1, rgb(36, 56, 120))]))
    ctx.fill()
    rounded_rect(ctx, x + 2, y + 2, size - 4, size * 0.45, size * 0.2)
    ctx.set_source(vgradient(y, y + size * 0.5, [(0, rgb(255, 255, 255, 0.35)), (1, rgb(255, 255, 255, 0.05))]))
    ctx.fill()
    music = Font(emmentaler_path())
    hs = size * 0.25 / music.bounds("noteheads.s2")[2]
    hx, hy = x + size * 0.20, y + size * 0.72
    head_w = music.bounds("noteheads.s2")[2] * hs
    stem_top = y + size * 0.20
    ctx.new_path()
    music.glyph_path(ctx, "noteheads.s2", hx, hy, hs)
    ctx.rectangle(hx + head_w - size * 0.05, stem_top, size * 0.05, hy - stem_top)
    music.glyph_path(ctx, "flags.u3", hx + head_w, stem_top, hs)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    for k, r in enumerate((0.18, 0.28, 0.38)):
        ctx.arc(x + size * 0.52, y + size * 0.50, size * r, -0.6, 0.6)
        ctx.set_source_rgba(1, 1, 1, 0.9 - 0.22 * k)
        ctx.set_line_width(size * 0.05)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()


def logo(out):
    w, h = g.LOGO_SIZE
    surf, ctx = surface(w, h)
    _badge(ctx, 6, 6, 60)
    name = Font(COMFORTAA_BOLD)
    ctx.new_path()
    name.text_path(ctx, "Zelvio", 80, 44, 44, spacing=1.0)
    ctx.set_source_rgba(*NAVY)
    ctx.fill()
    maker = Font(SANS_BOLD)
    ctx.new_path()
    maker.text_path(ctx, "KARMUND", 83, 66, 12, spacing=3.2)
    ctx.set_source_rgba(*rgb(120, 128, 150))
    ctx.fill()
    ctx.rectangle(80, 50, 218, 2)
    ctx.set_source_rgba(*ACCENT)
    ctx.fill()
    save(surf, out, "logo.png")


def name_title(out):
    w, h = g.NAME_SIZE
    surf, ctx = surface(w, h)
    # A staff running behind the name.
    for i in range(5):
        ctx.rectangle(0, 16 + 10 * i, w, 1.2)
    ctx.set_source(cairo.LinearGradient(0, 0, w, 0))
    grad = cairo.LinearGradient(0, 0, w, 0)
    for pos, a in ((0, 0.0), (0.12, 0.35), (0.88, 0.35), (1, 0.0)):
        grad.add_color_stop_rgba(pos, 44 / 255, 55 / 255, 88 / 255, a)
    ctx.set_source(grad)
    ctx.fill()
    music = Font(emmentaler_path())
    ctx.new_path()
    music.glyph_path(ctx, "clefs.G", 18, 16 + 30, 0.04)
    ctx.set_source_rgba(*rgb(44, 55, 88, 0.75))
    ctx.fill()
    font = Font(COMFORTAA_BOLD)
    size = 58
    text_w = font.text_width("Zelvio", size, 2.0)
    x = (w - text_w) / 2 + 14
    base = 58
    for dx, dy, colour in ((2.5, 2.5, rgb(0, 0, 0, 0.25)),):
        ctx.new_path()
        font.text_path(ctx, "Zelvio", x + dx, base + dy, size, 2.0)
        ctx.set_source_rgba(*colour)
        ctx.fill()
    ctx.new_path()
    font.text_path(ctx, "Zelvio", x, base, size, 2.0)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(5)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke_preserve()
    ctx.set_source(vgradient(base - 44, base, [(0, rgb(250, 160, 50)), (1, rgb(210, 70, 30))]))
    ctx.fill()
    save(surf, out, "InfoName.png")


def photo(out):
    """A guitar leaning in a warm, lit frame."""
    w, h = g.PHOTO_SIZE
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 12)
    grad = cairo.RadialGradient(w * 0.4, h * 0.3, 10, w * 0.5, h * 0.5, h * 0.75)
    grad.add_color_stop_rgba(0, *rgb(255, 244, 222))
    grad.add_color_stop_rgba(1, *rgb(236, 196, 150))
    ctx.set_source(grad)
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(150, 100, 60))
    ctx.set_line_width(1)
    ctx.stroke()

    ctx.save()
    rounded_rect(ctx, 1, 1, w - 2, h - 2, 12)
    ctx.clip()
    # Floor shadow.
    ctx.save()
    ctx.translate(w * 0.5, h - 22)
    ctx.scale(50, 7)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(0, 0, 0, 0.15)
    ctx.fill()

    ctx.translate(w * 0.47, h * 0.60)
    ctx.rotate(-0.26)
    ctx.scale(0.92, 0.92)
    # Neck and head.
    ctx.rectangle(-5, -100, 10, 68)
    ctx.set_source(vgradient(-100, -32, [(0, rgb(90, 50, 25)), (1, rgb(70, 38, 18))]))
    ctx.fill()
    for k in range(1, 8):
        ctx.rectangle(-5, -40 - k * 8.2, 10, 1)
    ctx.set_source_rgba(*rgb(220, 220, 225))
    ctx.fill()
    rounded_rect(ctx, -8, -120, 16, 22, 4)
    ctx.set_source_rgba(*rgb(60, 32, 14))
    ctx.fill()
    for side in (-1, 1):
        for k in range(3):
            ctx.arc(side * 11, -115 + k * 7, 2.2, 0, 2 * math.pi)
            ctx.set_source_rgba(*rgb(230, 220, 190))
            ctx.fill()
    # Body: two lobes and a waist.
    ctx.new_path()
    ctx.move_to(0, -40)
    ctx.curve_to(26, -42, 30, -18, 20, -6)
    ctx.curve_to(40, 6, 42, 52, 0, 54)
    ctx.curve_to(-42, 52, -40, 6, -20, -6)
    ctx.curve_to(-30, -18, -26, -42, 0, -40)
    ctx.close_path()
    body = cairo.RadialGradient(-8, 0, 4, 0, 10, 56)
    body.add_color_stop_rgba(0, *rgb(252, 196, 110))
    body.add_color_stop_rgba(0.7, *rgb(214, 128, 44))
    body.add_color_stop_rgba(1, *rgb(130, 60, 20))
    ctx.set_source(body)
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(70, 30, 10))
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.arc(0, -8, 11, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(40, 20, 8))
    ctx.fill()
    ctx.arc(0, -8, 13.5, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(90, 50, 20))
    ctx.set_line_width(1.5)
    ctx.stroke()
    rounded_rect(ctx, -12, 28, 24, 6, 2)
    ctx.set_source_rgba(*rgb(60, 30, 12))
    ctx.fill()
    # Strings.
    for k in range(6):
        x = -3.75 + k * 1.5
        ctx.move_to(x, -110)
        ctx.line_to(x, 31)
    ctx.set_source_rgba(*rgb(245, 240, 225, 0.9))
    ctx.set_line_width(0.6)
    ctx.stroke()
    ctx.restore()

    # Notes rising from the sound hole.
    music = Font(emmentaler_path())
    for (x, y, sc, a) in ((112, 66, 0.045, 0.85), (94, 38, 0.036, 0.65), (124, 26, 0.03, 0.5)):
        ctx.new_path()
        music.glyph_path(ctx, "noteheads.s2", x, y, sc)
        head_w = music.bounds("noteheads.s2")[2] * sc
        ctx.rectangle(x + head_w - 1.4, y - 30 * sc / 0.045, 1.4, 30 * sc / 0.045)
        music.glyph_path(ctx, "flags.u3", x + head_w, y - 30 * sc / 0.045, sc)
        ctx.set_source_rgba(*rgb(44, 55, 88, a))
        ctx.fill()
    save(surf, out, "InfoFoto.png")


def make_all(out):
    logo(out)
    name_title(out)
    photo(out)
