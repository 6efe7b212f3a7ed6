# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws every image of the resource archive into assets/images/."""

import os
import sys

import geometry
import instruments
import notation
import widgets
import pages

MODULES = [instruments, notation, widgets, pages]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "images")
    geometry.check_layout()
    os.makedirs(out, exist_ok=True)
    for module in MODULES:
        module.make_all(out)


if __name__ == "__main__":
    main()
