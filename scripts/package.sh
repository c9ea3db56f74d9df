#!/usr/bin/env bash
# Builds the two Debian packages: a Release build for plain x86-64 in
# build-deb/ (or $BUILD_DIR) with Debian's hardening flags, then `cpack -G DEB`,
# which makes morlint-cli_<version>_<arch>.deb (the command-line tool, without
# Qt) and morlint_<version>_<arch>.deb (the window).
# With --reuse, $BUILD_DIR is packaged as scripts/build.sh built it (with the
# same flags), without building again; CI packages its test build so.
# Prints the paths of the two .deb files, the tool's first; install either or
# both with `apt install ./build-deb/morlint-cli_*.deb ./build-deb/morlint_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-deb}

if [ "${1:-}" != --reuse ]; then
  # The flags Debian builds its own packages with; no -march, so the package
  # runs on any x86-64 machine.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  ldflags=$(dpkg-buildflags --get LDFLAGS)
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DMORLINT_BUILD_BENCH=OFF -DMORLINT_BUILD_GUI=ON \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
  cmake --build "$build_dir" -j"${JOBS:-$(nproc)}"
fi
rm -f "$build_dir"/morlint*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$build_dir"/morlint-cli_*.deb "$build_dir"/morlint_*.deb
