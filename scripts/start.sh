#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds the window alone (no
# tests, no benchmarks, no command-line tool) in build-start/ (or
# $START_BUILD_DIR) and opens it. Arguments go to the window: files to add.
# Without a graphical session it says so in one sentence instead of Qt's own
# words, and points to morlint-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${START_BUILD_DIR:-build-start}

# The language of the sentence, chosen as gettext chooses a catalog: the first
# of LC_ALL, LC_MESSAGES and LANG that is set names the locale; where that is
# C or POSIX, or a locale this machine does not have, LANGUAGE is ignored and
# the text stays German, the program's own language; otherwise the first
# language in LANGUAGE (or the locale's own) that has a text wins.
no_session_sentence() {
  local locale=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}} languages= language
  case $locale in
    "" | C | POSIX) ;;
    *) [ -n "$(LC_ALL=$locale locale 2>&1 >/dev/null)" ] || languages=${LANGUAGE:-$locale} ;;
  esac
  local IFS=:
  for language in $languages; do
    case ${language%%[_.@]*} in
      de) break ;;
      en)
        echo "Morlint's window needs a graphical session (X11 or Wayland); morlint-cli works without one."
        return
        ;;
    esac
  done
  echo "Das Fenster von Morlint braucht eine grafische Sitzung (X11 oder Wayland); morlint-cli arbeitet auch ohne eine."
}

# Qt finds no display to connect to: either none is named (and no platform
# that needs none, such as offscreen, is asked for) ...
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  [[ ${QT_QPA_PLATFORM:-xcb} =~ ^(xcb|wayland) ]]; then
  no_session_sentence >&2
  exit 1
fi

scripts/install-deps.sh
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DMORLINT_BUILD_BENCH=OFF -DMORLINT_BUILD_GUI=ON >/dev/null
cmake --build "$build_dir" --target morlint -j"${JOBS:-$(nproc)}"

# ... or the one named cannot be reached. Then Qt prints its platform plugin's
# complaint and aborts; those lines are replaced by the sentence, anything
# else the window writes passes through as it comes.
only_window_lines() {
  awk -v sentence="$(no_session_sentence)" '
    failed { next }
    /no Qt platform plugin could be initialized/ { failed = 1; held = ""; print sentence; fflush(); next }
    /^qt\.qpa\.|^Failed to create wl_display/ { held = held $0 "\n"; next }
    { printf "%s%s\n", held, $0; held = ""; fflush() }
    END { printf "%s", held; exit failed ? 3 : 0 }'
}
exec 3> >(only_window_lines >&2)
filter=$!
"$build_dir/src/gui/morlint" "$@" 2>&3 3>&- &
window=$!
exec 3>&-
# Stop signals reach the window as if it had been started alone; Ctrl-C
# reaches it from the terminal already.
trap 'kill -TERM "$window" 2>/dev/null' TERM
trap 'kill -HUP "$window" 2>/dev/null' HUP
trap ':' INT
# The window's status is the script's; the shell does not announce how it ended.
status=0
{ wait "$window"; } 2>/dev/null || status=$?
while kill -0 "$window" 2>/dev/null; do
  status=0
  { wait "$window"; } 2>/dev/null || status=$?
done
filtered=0
wait "$filter" || filtered=$?
[ "$filtered" -eq 3 ] && exit 1
exit "$status"
