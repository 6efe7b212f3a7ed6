#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the seven-segment readout font "Zelvio Readout" and writes it to the
file named on the command line.

The build runs it (tools/archive/CMakeLists.txt) and packs the font into the
resource archive; it needs the Debian package python3-fonttools:

    python3 tools/fonts/make_readout_font.py OUTPUT.ttf

The same script and fontTools give the same bytes on every run: the font's
dates are fixed, and nothing of the machine or the time goes in.

The font is Zelvio's own work, drawn here from scratch, and is distributed
under the same licence as the rest of Zelvio.

The canvas loads it at 70 pixels, unsmoothed, and puts one digit every 32
pixels in a box 64 pixels high. So everything is laid out in pixels of that
size and scaled by UNITS_PER_PIXEL: at 70 pixels every edge then falls on a
pixel boundary, or, for the 45-degree bevels, halfway between pixel centres,
so the one-bit rasteriser has no ties to break and the digits come out crisp
and identical to what this table says.
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import ttProgram

PIXEL_SIZE = 70  # the size the canvas loads the font at
UNITS_PER_PIXEL = 16
UNITS_PER_EM = PIXEL_SIZE * UNITS_PER_PIXEL

# Metrics in pixels at PIXEL_SIZE. The readout draws its text one pixel below
# the box's top edge, so with this ascender the baseline is 61 pixels down and
# the 58-pixel digits keep 3 pixels of dark face above and below them; the
# line height (ascender + descender) is the box's 64 pixels.
ASCENDER = 60
DESCENDER = 4
DIGIT_ADVANCE = 32
NARROW_ADVANCE = 10

# 2024-01-01 in the font clock (seconds since 1904).
FIXED_TIMESTAMP = 3786912000

# The skeleton of a digit: centre lines of the segments, in pixels from the pen
# position (x) and the baseline (y, upwards). The ink spans x 4..31 and y 0..58,
# which centres a row of digits in the readout box (14 pixels to either side).
STROKE = 6  # segment thickness
GAP = 1.5  # how far each segment's tip stops short of the skeleton corner
LEFT, RIGHT = 7, 28
BOTTOM, MIDDLE, TOP = 3, 29, 55

# Segment -> centre line (from, to), in the usual a..g naming: a top, b upper
# right, c lower right, d bottom, e lower left, f upper left, g middle.
SEGMENTS = {
    "a": ((LEFT, TOP), (RIGHT, TOP)),
    "b": ((RIGHT, MIDDLE), (RIGHT, TOP)),
    "c": ((RIGHT, BOTTOM), (RIGHT, MIDDLE)),
    "d": ((LEFT, BOTTOM), (RIGHT, BOTTOM)),
    "e": ((LEFT, BOTTOM), (LEFT, MIDDLE)),
    "f": ((LEFT, MIDDLE), (LEFT, TOP)),
    "g": ((LEFT, MIDDLE), (RIGHT, MIDDLE)),
}

# Which segments each character lights. Every digit is a subset of "8", so the
# dark "8" drawn behind a value shows exactly its unlit segments.
DIGITS = {
    "0": "abcdef",
    "1": "bc",
    "2": "abdeg",
    "3": "abcdg",
    "4": "bcfg",
    "5": "acdfg",
    "6": "acdefg",
    "7": "abc",
    "8": "abcdefg",
    "9": "abcdfg",
    "-": "g",
}

# Square dots as wide as a segment, on a narrow advance: the point sits on the
# baseline, the colon's dots at the height of the digits' two holes.
DOT_X = 2
DOTS = {
    "period": [0],
    "colon": [13, 39],
}

# Blank characters as wide as a digit, so right-aligned values line up under
# the dark "888".
BLANKS = {"space": " ", "exclam": "!"}


def segment_polygon(start, end):
    """The hexagon of one segment: a bar of STROKE thickness along the centre
    line whose ends are pointed at 45 degrees, so neighbouring segments meet
    along a diagonal gap."""
    (x0, y0), (x1, y1) = start, end
    h = STROKE / 2
    if y0 == y1:  # horizontal, left to right
        a, b = x0 + GAP, x1 - GAP
        return [(a, y0), (a + h, y0 + h), (b - h, y0 + h), (b, y0), (b - h, y0 - h), (a + h, y0 - h)]
    a, b = y0 + GAP, y1 - GAP  # vertical, bottom to top
    return [(x0, a), (x0 - h, a + h), (x0 - h, b - h), (x0, b), (x0 + h, b - h), (x0 + h, a + h)]


def rectangle(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def to_units(value):
    units = value * UNITS_PER_PIXEL
    assert units == int(units), f"{value} px is not a whole number of font units"
    return int(units)


def draw_glyph(polygons):
    """A glyf outline from polygons given clockwise in pixels (TrueType fills
    clockwise contours)."""
    pen = TTGlyphPen(None)
    for polygon in polygons:
        pen.moveTo((to_units(polygon[0][0]), to_units(polygon[0][1])))
        for x, y in polygon[1:]:
            pen.lineTo((to_units(x), to_units(y)))
        pen.closePath()
    return pen.glyph()


def is_clockwise(polygon):
    # Shoelace sum; negative means clockwise with y pointing up.
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]))
    return area < 0


def notdef_outline():
    # The usual hollow box, so a character the font lacks is noticed.
    outer = rectangle(4, 0, 31, 58)
    inner = list(reversed(rectangle(4 + 3, 3, 31 - 3, 58 - 3)))
    return [outer, inner]


def build_glyphs():
    """Glyph name -> (polygons, advance in pixels, character or None)."""
    glyphs = {".notdef": (notdef_outline(), DIGIT_ADVANCE, None)}
    names = {"-": "hyphen"}
    for char, lit in DIGITS.items():
        name = names.get(char) or ("zero one two three four five six seven eight nine".split()[int(char)])
        polygons = [segment_polygon(*SEGMENTS[s]) for s in lit]
        glyphs[name] = (polygons, DIGIT_ADVANCE, char)
    for name, rows in DOTS.items():
        polygons = [rectangle(DOT_X, y, DOT_X + STROKE, y + STROKE) for y in rows]
        glyphs[name] = (polygons, NARROW_ADVANCE, "." if name == "period" else ":")
    for name, char in BLANKS.items():
        glyphs[name] = ([], DIGIT_ADVANCE, char)
    for name, (polygons, _, _) in glyphs.items():
        outer = polygons[:1] if name == ".notdef" else polygons
        assert all(is_clockwise(p) for p in outer), f"{name}: contour not clockwise"
    return glyphs


def prep_program():
    # Dropout control below 25 pixels, where the pointed tips and thin gaps
    # would otherwise vanish. Having any hinting program also keeps FreeType
    # from auto-hinting the font, which would move the grid-aligned edges.
    program = ttProgram.Program()
    program.fromAssembly(["PUSHW[ ]", "280", "SCANCTRL[ ]", "PUSHB[ ]", "4", "SCANTYPE[ ]"])
    return program


def build_font():
    glyphs = build_glyphs()
    order = list(glyphs)
    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({ord(char): name for name, (_, _, char) in glyphs.items() if char})
    outlines = {name: draw_glyph(polygons) for name, (polygons, _, _) in glyphs.items()}
    fb.setupGlyf(outlines)
    metrics = {}
    for name, (_, advance, _) in glyphs.items():
        lsb = getattr(outlines[name], "xMin", 0) if outlines[name].numberOfContours else 0
        metrics[name] = (to_units(advance), lsb)
    fb.setupHorizontalMetrics(metrics)
    ascent, descent = to_units(ASCENDER), to_units(DESCENDER)
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    family = "Zelvio Readout"
    fb.setupNameTable(
        {
            "familyName": family,
            "styleName": "Regular",
            "uniqueFontIdentifier": "Zelvio: Zelvio Readout Regular",
            "fullName": "Zelvio Readout Regular",
            "psName": "ZelvioReadout-Regular",
            "version": "Version 1.000",
            "copyright": "Drawn for Zelvio; same licence as Zelvio",
            "description": "Seven-segment readout digits, 32 pixels per digit at 70 pixels",
        }
    )
    fb.setupOS2(
        sTypoAscender=ascent,
        sTypoDescender=-descent,
        sTypoLineGap=0,
        usWinAscent=ascent,
        usWinDescent=descent,
        xAvgCharWidth=to_units(DIGIT_ADVANCE),
        fsType=0,
        achVendID="ZELV",
        fsSelection=0x40,  # regular
    )
    fb.setupPost(isFixedPitch=0)
    # Bit 3: whole-pixel sizes, so metrics scale without fractions. Fixed
    # dates keep the file byte for byte the same on every run.
    fb.updateHead(
        flags=fb.font["head"].flags | 0x08, lowestRecPPEM=16, created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP
    )
    fb.font.recalcTimestamp = False
    prep = fb.font["prep"] = newTable("prep")
    prep.program = prep_program()
    maxp = fb.font["maxp"]
    maxp.maxStackElements = 2
    return fb


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_readout_font.py OUTPUT.ttf")
    output = sys.argv[1]
    fb = build_font()
    # Written beside and renamed, so that an interrupted run leaves no half font.
    partial = output + ".partial"
    fb.save(partial)
    os.replace(partial, output)


if __name__ == "__main__":
    main()
