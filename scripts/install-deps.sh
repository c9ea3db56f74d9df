#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Morlint need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build g++
  libgtest-dev
  qt6-base-dev qt6-translations-l10n
  ffmpeg
  xvfb xauth
  clang clang-format libclang-rt-14-dev
  file dpkg-dev lintian desktop-file-utils appstream man-db librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
