#!/usr/bin/env bash
# Joins three real parts in the window under Xvfb and saves docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DMORLINT_BUILD_GUI=ON >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target morlint_screenshot
mkdir -p docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build_dir/tests/gui/morlint_screenshot" docs/screenshot.png
echo "docs/screenshot.png"
