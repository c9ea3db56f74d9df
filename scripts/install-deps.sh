#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Morlint need,
# and generates the locales the tests of both languages run in.
set -euo pipefail

packages=(
  build-essential cmake ninja-build g++ pkg-config
  libavcodec-dev
  libgtest-dev
  qt6-base-dev qt6-translations-l10n
  ffmpeg
  # the muxers whose recordings the seam table cuts
  mjpegtools mencoder dvdauthor vlc-bin vlc-plugin-base
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
  xvfb xauth
  clang clang-format libclang-rt-14-dev
  file dpkg-dev lintian desktop-file-utils appstream man-db librsvg2-bin
  locales gettext
)
locales=(en_US.UTF-8 de_DE.UTF-8)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Whether dpkg has a package unpacked and configured; one whose triggers have
# not run yet (triggers-pending, triggers-awaited) works already, and dpkg runs
# them on its next call.
installed() { # package
  case $(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) in
    installed | triggers-pending | triggers-awaited) return 0 ;;
  esac
  return 1
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A locale the machine has answers `locale` without a complaint; the others
# are switched on in /etc/locale.gen and generated the Debian way.
absent=()
for l in "${locales[@]}"; do
  [ -z "$(LC_ALL=$l locale 2>&1 >/dev/null)" ] || absent+=("$l")
done
if [ ${#absent[@]} -gt 0 ]; then
  for l in "${absent[@]}"; do
    [ ! -f /etc/locale.gen ] || $sudo sed -i -E "s/^# *($l UTF-8)\$/\\1/" /etc/locale.gen
    grep -qx "$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen
fi
