#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the application icon's PNG sizes from its two SVG drawings: the
# small sizes from the 16-pixel drawing, the rest from the full one. The PNGs
# are committed; run this after changing an SVG (needs rsvg-convert, Debian
# package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../../packaging/icons"
for size in 16 24 32 48 64 128 256 512; do
  source=zelvio.svg
  [ "$size" -le 24 ] && source=zelvio-small.svg
  rsvg-convert --width "$size" --height "$size" "$source" --output "zelvio-$size.png"
done
