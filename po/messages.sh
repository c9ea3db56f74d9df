#!/usr/bin/env bash
# Usage: messages.sh update|check SOURCE_DIR
# The texts of the sources are the German message ids of the catalogs in po/.
#   update  extracts them into po/morlint.pot and merges that into each po/LANG.po
#           (new texts come untranslated, changed ones fuzzy: translate them and
#           remove the fuzzy mark);
#   check   fails when a catalog lacks a finished translation of a text of the
#           sources, or keeps one the sources no longer have.
set -euo pipefail
mode=$1
cd "$2"

extract() { # OUT.pot
  # The core and the tool mark their texts with Tr; the window with Qt's tr().
  local core=() gui=() f
  # Every folder of the core: a file moved into a new one must not drop its texts.
  while IFS= read -r f; do
    case $f in src/core/text/Translate.*) ;; *) core+=("$f") ;; esac
  done < <(find src/core src/cli -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
  gui=(src/gui/*.cpp src/gui/*.h)
  local common=(--from-code=UTF-8 --language=C++ --add-comments=TRANSLATORS: --package-name=Morlint
    --msgid-bugs-address=https://github.com/morlint/morlint/issues --sort-by-file)
  xgettext "${common[@]}" --keyword=Tr --keyword=TrNoop --keyword=TrPlural:1,2 -o "$1" "${core[@]}"
  xgettext "${common[@]}" --qt --keyword=tr --keyword=translate:2 --keyword=Tr --join-existing \
    -o "$1" "${gui[@]}"
}

languages=$(grep -v '^#' po/LINGUAS)
case $mode in
  update)
    extract po/morlint.pot
    for language in $languages; do
      msgmerge --quiet --update --backup=none --lang="$language" "po/$language.po" po/morlint.pot
    done
    ;;
  check)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    extract "$work/morlint.pot"
    failed=0
    for language in $languages; do
      # Every text of the sources has a translation that is neither missing nor fuzzy ...
      if ! msgcmp "po/$language.po" "$work/morlint.pot"; then
        echo "po/$language.po lacks the translations above (run: cmake --build BUILD --target update-translations)" >&2
        failed=1
      fi
      # ... and the catalog holds no text that the sources dropped.
      msgmerge --quiet --lang="$language" -o "$work/$language.po" "po/$language.po" "$work/morlint.pot"
      if [ -n "$(msgattrib --only-obsolete "$work/$language.po")" ]; then
        echo "po/$language.po keeps texts the sources no longer have:" >&2
        msgattrib --only-obsolete "$work/$language.po" >&2
        failed=1
      fi
    done
    [ "$failed" -eq 0 ] && echo "the catalogs translate every text of the sources: $languages"
    exit "$failed"
    ;;
  *)
    echo "usage: $0 update|check SOURCE_DIR" >&2
    exit 2
    ;;
esac
