# SPDX-License-Identifier: GPL-3.0-or-later
"""Drawing helpers shared by the image scripts: cairo surfaces, colours,
rounded shapes, text and music glyphs drawn as outlines from font files."""

import glob
import math
import os

import cairo
from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

LIBERATION = "/usr/share/fonts/truetype/liberation2/"
SANS = LIBERATION + "LiberationSans-Regular.ttf"
SANS_BOLD = LIBERATION + "LiberationSans-Bold.ttf"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
COMFORTAA_BOLD = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"


def emmentaler_path():
    found = sorted(glob.glob("/usr/share/lilypond/*/fonts/otf/emmentaler-20.otf"))
    if not found:
        raise SystemExit("emmentaler-20.otf not found: apt-get install lilypond-fonts")
    return found[-1]


def rgb(r, g, b, a=1.0):
    return (r / 255.0, g / 255.0, b / 255.0, a)


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def save(surf, out_dir, name):
    surf.flush()
    surf.write_to_png(os.path.join(out_dir, name))


def fill_rect(ctx, x0, y0, x1, y1, colour):
    """Fills whole pixels x0..x1, y0..y1 (inclusive)."""
    ctx.set_source_rgba(*colour)
    ctx.rectangle(x0, y0, x1 - x0 + 1, y1 - y0 + 1)
    ctx.fill()


def vgradient(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for pos, colour in stops:
        g.add_color_stop_rgba(pos, *colour)
    return g


def hgradient(x0, x1, stops):
    g = cairo.LinearGradient(x0, 0, x1, 0)
    for pos, colour in stops:
        g.add_color_stop_rgba(pos, *colour)
    return g


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def put_pixels(surf, fn):
    """Sets every pixel from fn(x, y) -> (r, g, b, a) in 0..1 (straight alpha)."""
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    data = surf.get_data()
    for y in range(h):
        row = y * stride
        for x in range(w):
            r, g, b, a = fn(x, y)
            a = max(0.0, min(1.0, a))
            i = row + 4 * x
            data[i + 0] = int(round(b * a * 255))
            data[i + 1] = int(round(g * a * 255))
            data[i + 2] = int(round(r * a * 255))
            data[i + 3] = int(round(a * 255))
    surf.mark_dirty()


class _CairoPen(BasePen):
    def __init__(self, glyph_set, ctx):
        super().__init__(glyph_set)
        self.ctx = ctx

    def _moveTo(self, p):
        self.ctx.move_to(*p)

    def _lineTo(self, p):
        self.ctx.line_to(*p)

    def _curveToOne(self, p1, p2, p3):
        self.ctx.curve_to(*p1, *p2, *p3)

    def _closePath(self):
        self.ctx.close_path()


class Font:
    """A font file whose glyphs are appended to a cairo path as outlines, so
    the pictures do not depend on the machine's font configuration."""

    _cache = {}

    def __new__(cls, path):
        if path not in cls._cache:
            obj = super().__new__(cls)
            obj.font = TTFont(path)
            obj.glyphs = obj.font.getGlyphSet()
            obj.cmap = obj.font.getBestCmap()
            obj.upm = obj.font["head"].unitsPerEm
            obj.hmtx = obj.font["hmtx"]
            cls._cache[path] = obj
        return cls._cache[path]

    def glyph_name(self, ch):
        return self.cmap[ord(ch)]

    def advance(self, name):
        return self.hmtx[name][0]

    def bounds(self, name):
        pen = BoundsPen(self.glyphs)
        self.glyphs[name].draw(pen)
        return pen.bounds

    def glyph_path(self, ctx, name, x, y, scale):
        """Appends glyph `name` with its origin at (x, y); scale = px per unit."""
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(scale, -scale)
        self.glyphs[name].draw(_CairoPen(self.glyphs, ctx))
        ctx.restore()

    def text_width(self, text, px, spacing=0.0):
        s = px / self.upm
        return sum(self.advance(self.glyph_name(c)) * s for c in text) + spacing * max(0, len(text) - 1)

    def text_path(self, ctx, text, x, baseline, px, spacing=0.0):
        s = px / self.upm
        for c in text:
            name = self.glyph_name(c)
            self.glyph_path(ctx, name, x, baseline, s)
            x += self.advance(name) * s + spacing
        return x

    def cap_height(self, px):
        units = getattr(self.font["OS/2"], "sCapHeight", 0) or self.bounds(self.glyph_name("H"))[3]
        return units * px / self.upm


def text_centred(ctx, font_path, text, cx, cy, px, colour, spacing=0.0):
    """Draws text whose capital letters are centred on (cx, cy)."""
    f = Font(font_path)
    w = f.text_width(text, px, spacing)
    ctx.new_path()
    f.text_path(ctx, text, cx - w / 2, cy + f.cap_height(px) / 2, px, spacing)
    ctx.set_source_rgba(*colour)
    ctx.fill()


def gauss_edge(t, sigma):
    """Share of a unit step at 0 seen through a Gaussian blur, at offset t."""
    return 0.5 * (1.0 + math.erf(t / (sigma * math.sqrt(2.0))))
