#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds Morlint and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/src/gui/morlint "$@"
