#!/usr/bin/env bash
# Usage: build_tree_language.sh PROGRAM
# A program run from the build tree finds the catalogs built beside it, with
# no help from the environment.
set -euo pipefail
unset MORLINT_LOCALEDIR LANGUAGE LC_MESSAGES
# An English locale where the machine has one; otherwise C.UTF-8 with LANGUAGE.
if locale -a 2>/dev/null | grep -qix 'en_US.utf-\?8'; then
  export LC_ALL=en_US.UTF-8
else
  export LC_ALL=C.UTF-8 LANGUAGE=en
fi
first=$("$1" --help | head -n 1)
[ "$first" = "Usage:" ] || { echo "FAIL: $1 --help in $LC_ALL begins '$first', not 'Usage:'" >&2; exit 1; }
