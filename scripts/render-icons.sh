#!/usr/bin/env bash
# Renders data/icons/morlint.svg into the PNG sizes that are committed beside it
# (installed into the hicolor theme and embedded for the window through
# data/morlint.qrc). Run after changing the SVG; needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" morlint.svg --output "morlint-$size.png"
done
ls -l morlint-*.png
