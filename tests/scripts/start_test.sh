#!/usr/bin/env bash
# Usage: start_test.sh START_SH
# Without a graphical session, scripts/start.sh answers in one sentence, in
# the language gettext would choose, before it installs or builds anything.
set -euo pipefail
start=$1
german="Das Fenster von Morlint braucht eine grafische Sitzung (X11 oder Wayland); morlint-cli arbeitet auch ohne eine."
english="Morlint's window needs a graphical session (X11 or Wayland); morlint-cli works without one."
have() { [ -z "$(LC_ALL=$1 locale 2>&1 >/dev/null)" ]; }

failures=0 passed=0
# environment (words) | the sentence expected
cases=(
  "|$german"
  "LANG=C|$german"
  "LANG=POSIX LANGUAGE=en|$german"
  "LC_ALL=C LANG=en_US.UTF-8 LANGUAGE=en|$german"
  "LANG=C.UTF-8|$german"
  "LANG=C.UTF-8 LANGUAGE=en|$english"
  "LANG=C.UTF-8 LANGUAGE=fr:en_GB:de|$english"
  "LANG=C.UTF-8 LANGUAGE=de:en|$german"
  "LANG=C.UTF-8 LANGUAGE=fr|$german"
  "LANG=xx_YY.UTF-8|$german"
  "LANG=en_US.UTF-8|$english"
  "LANG=de_DE.UTF-8|$german"
  "LANG=de_DE.UTF-8 LANGUAGE=en_US|$english"
  "LC_MESSAGES=en_US.UTF-8 LANG=de_DE.UTF-8|$english"
  "LC_ALL=de_DE.UTF-8 LC_MESSAGES=en_US.UTF-8|$german"
  "LANG=en_US.UTF-8 QT_QPA_PLATFORM=xcb|$english"
)
for case in "${cases[@]}"; do
  environment=${case%%|*} expected=${case#*|}
  missing=
  for locale in en_US.UTF-8 de_DE.UTF-8; do
    [[ $environment == *$locale* ]] && ! have "$locale" && missing=$locale
  done
  if [ -n "$missing" ]; then
    echo "FAIL: [$environment] needs $missing (scripts/install-deps.sh generates it)" >&2
    failures=$((failures + 1))
    continue
  fi
  status=0
  # shellcheck disable=SC2086
  said=$(env -i PATH="$PATH" $environment bash "$start" 2>&1 </dev/null) || status=$?
  if [ "$status" -ne 1 ] || [ "$said" != "$expected" ]; then
    echo "FAIL: [$environment] exit $status, said: $said" >&2
    failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "start without a session: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
