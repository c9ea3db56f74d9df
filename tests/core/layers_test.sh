#!/usr/bin/env bash
# Usage: layers_test.sh SOURCE_DIR
# The core's folders are layers: a file includes only its own folder and the
# folders below it, and the layers that find and decide never make words.
set -euo pipefail
cd "$1/src/core"

# Lowest first. The target may lean on the files and the model alone.
layers=(io mpeg decode model host scan seams target text commands)
declare -A rank allowed
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
allowed[target]="io model target"

failed=0
for file in $(find . -name '*.cpp' -o -name '*.h' | sort); do
  layer=${file#./}
  layer=${layer%%/*}
  if [ -z "${rank[$layer]+set}" ]; then
    echo "src/core/${file#./} lies in no layer" >&2
    failed=1
    continue
  fi
  while IFS= read -r included; do
    [ -n "$included" ] || continue
    ok=0
    if [ -n "${allowed[$layer]+set}" ]; then
      [[ " ${allowed[$layer]} " == *" $included "* ]] && ok=1
    elif [ "$layer" = "$included" ]; then
      ok=1
    elif [ -n "${rank[$included]+set}" ] && [ "${rank[$included]}" -lt "${rank[$layer]}" ]; then
      ok=1
    fi
    if [ "$ok" -eq 0 ]; then
      echo "src/core/${file#./} ($layer) includes core/$included/" >&2
      failed=1
    fi
  done < <(sed -n 's|^#include "core/\([a-z]*\)/.*|\1|p' "$file" | sort -u)
  case $layer in
    model | scan | seams | target)
      if grep -nE '\b(Tr|TrNoop|TrPlural|Sentence)\(' "$file" >&2; then
        echo "src/core/${file#./} ($layer) makes words: that is the text layer's work" >&2
        failed=1
      fi
      ;;
  esac
done
[ "$failed" -eq 0 ] && echo "every include of the core points to its own layer or one below"
exit "$failed"
