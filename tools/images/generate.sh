#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Redraws every picture of the resource archive into assets/images/.
# Needs (Debian): python3-cairo python3-fonttools lilypond-fonts
#                 fonts-liberation2 fonts-dejavu-core fonts-comfortaa
# These are tools for drawing, not build dependencies.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/../../assets/images}"

missing=()
for p in python3-cairo python3-fonttools lilypond-fonts fonts-liberation2 fonts-dejavu-core fonts-comfortaa; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "missing packages: ${missing[*]}" >&2
  echo "install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi

# Debian's own python3, where the packages above put their modules.
/usr/bin/python3 "$here/make_images.py" "$out"
echo "images written to $out"
