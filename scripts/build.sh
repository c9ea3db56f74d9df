#!/usr/bin/env bash
# Configures and builds Morlint into build/ (or the folder given as $BUILD_DIR).
# CMake's own CMAKE_GENERATOR chooses the generator (Ninja or Makefiles);
# JOBS the number of jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
build_type=${BUILD_TYPE:-RelWithDebInfo}
flags=()
# An optimised build gets the flags Debian builds its own packages with, so
# that the package check can take it as it is (scripts/package.sh --reuse).
if [ "$build_type" != Debug ] && command -v dpkg-buildflags >/dev/null; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  flags=(-DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)")
fi
# CI sets MORLINT_WERROR=ON: a warning fails the build. Unset, the folder keeps
# what it was configured with.
[ -z "${MORLINT_WERROR:-}" ] || flags+=(-DMORLINT_WERROR="$MORLINT_WERROR")
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "${flags[@]}" "$@"
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}"
