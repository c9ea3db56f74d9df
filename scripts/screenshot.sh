#!/usr/bin/env bash
# Joins three real parts in the enlarged window under Xvfb and saves
# docs/screenshot.png. The parts lie in a folder with a user's names for the
# time of the picture ($SCREENSHOT_BASE, default /tmp/Videos, made and removed).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
base=${SCREENSHOT_BASE:-/tmp/Videos}
if [ -e "$base" ]; then
  echo "$base exists; set SCREENSHOT_BASE to a folder that does not" >&2
  exit 1
fi
cmake -S . -B "$build_dir" -DMORLINT_BUILD_GUI=ON >/dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}" --target morlint_screenshot
mkdir -p docs
trap 'rm -rf "$base"' EXIT
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build_dir/tests/gui/morlint_screenshot" docs/screenshot.png "$base/Toskana 2023"
echo "docs/screenshot.png"
