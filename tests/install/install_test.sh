#!/usr/bin/env bash
# Usage: install_test.sh CMAKE BUILD_DIR VERSION GUI(ON/OFF)
# Installs BUILD_DIR into a staging prefix, whole and each package's component
# alone, and checks the layout, the desktop files with their validators, the
# man pages and the installed morlint-cli.
set -euo pipefail
cmake=$1 build=$2 version=$3 gui=$4
app_id=io.github.morlint.Morlint
export LC_ALL=C.UTF-8
unset LANGUAGE

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "missing tool $1 (scripts/install-deps.sh)" >&2; exit 1; }; }
need file
need man
need lexgrog
need objdump
if [ "$gui" = ON ]; then need desktop-file-validate; need appstreamcli; fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# What each package gets: the tool's (cli) and the window's (window).
cli_files=(bin/morlint-cli
  share/man/man1/morlint-cli.1.gz share/man/de/man1/morlint-cli.1.gz
  share/doc/morlint-cli/copyright share/doc/morlint-cli/changelog.gz
  share/locale/en/LC_MESSAGES/morlint-cli.mo)
window_files=(bin/morlint
  share/man/man1/morlint.1.gz share/man/de/man1/morlint.1.gz
  share/doc/morlint/copyright share/doc/morlint/changelog.gz
  share/locale/en/LC_MESSAGES/morlint.mo
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg")
for size in 16 22 24 32 48 64 128 256; do
  window_files+=("share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
listed() { find "$1" -type f -printf '%P\n' -o -type l -printf '%P\n' | sort; }

# Each component alone holds exactly its files, and the tool's needs no Qt.
components=(cli)
[ "$gui" = ON ] && components+=(window)
for component in "${components[@]}"; do
  "$cmake" --install "$build" --prefix "$stage/$component/usr" --component "$component" >"$stage/install.log"
  files="${component}_files[@]"
  diff <(printf '%s\n' "${!files}" | sort) <(listed "$stage/$component/usr") ||
    fail "component $component differs from its list (< expected, > installed)"
done
needed=$(objdump -p "$stage/cli/usr/bin/morlint-cli" | awk '$1 == "NEEDED" {print $2}')
grep -q Qt <<<"$needed" && fail "morlint-cli needs Qt: $(echo $needed)"

"$cmake" --install "$build" --prefix "$stage/usr" >"$stage/install.log"
cd "$stage/usr"

# Everything: the components together, and no test, benchmark or library sneaks in.
expected=("${cli_files[@]}")
[ "$gui" = ON ] && expected+=("${window_files[@]}")
diff <(printf '%s\n' "${expected[@]}" | sort) <(listed .) ||
  fail "installed files differ from the expected list (< expected, > installed)"

for program in bin/*; do
  file -b "$program" | grep -q '^ELF 64-bit .* executable' || fail "$program is not an executable: $(file -b "$program")"
done

# Man pages, English and German: gzip-compressed, formatted without a warning,
# with the project's version and a name line that whatis can read.
for page in share/man/man1/*.gz share/man/de/man1/*.gz; do
  gzip -t "$page" || fail "$page is not gzip"
  warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
  zcat "$page" | grep -q "^\.TH .* \"Morlint $version\"" || fail "$page does not name version $version"
  lexgrog "$page" | grep -q ': "morlint[-a-z]* - ' || fail "$page has no name line: $(lexgrog "$page")"
done

for doc in share/doc/*/; do
  head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$doc/copyright is not in the machine-readable format"
  zcat "$doc/changelog.gz" | head -n 1 | grep -q "^morlint ($version) " ||
    fail "$doc/changelog.gz does not start with version $version"
done

if [ "$gui" = ON ]; then
  desktop-file-validate "share/applications/$app_id.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
  grep -qx "Icon=$app_id" "share/applications/$app_id.desktop" || fail "desktop entry names another icon"
  grep -qx 'Exec=morlint -- %F' "share/applications/$app_id.desktop" || fail "desktop entry runs something else"
  # Every container the open dialog offers: program and transport streams.
  grep -qx 'MimeType=video/mpeg;video/mp2t;' "share/applications/$app_id.desktop" ||
    fail "desktop entry claims other types: $(grep MimeType "share/applications/$app_id.desktop")"
  for type in video/mpeg video/mp2t; do
    grep -q "<mediatype>$type</mediatype>" "share/metainfo/$app_id.metainfo.xml" || fail "metainfo names no $type"
  done
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "share/metainfo/$app_id.metainfo.xml" ||
    fail "metainfo launches another desktop entry"
  grep -q "<release version=\"$version\"" "share/metainfo/$app_id.metainfo.xml" ||
    fail "metainfo lists no release $version"
  grep -q '<image>https://.*/docs/screenshot.png</image>' "share/metainfo/$app_id.metainfo.xml" ||
    fail "metainfo shows no screenshot"
  grep -q '<url type="homepage">https://' "share/metainfo/$app_id.metainfo.xml" || fail "metainfo has no homepage"
  for png in share/icons/hicolor/*x*/apps/*.png; do
    size=${png#share/icons/hicolor/}
    size=${size%%x*}
    file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png: $(file -b "$png")"
  done
fi

# The installed tool runs on its own.
help=$(bin/morlint-cli --help) || fail "installed morlint-cli --help exits non-zero"
{ grep -q Aufruf <<<"$help" && grep -q join <<<"$help"; } || fail "installed morlint-cli --help prints no usage"
# It finds its English catalog where it is installed, beside its own folder,
# wherever the build was configured to install: in an English locale where
# the machine has one, otherwise in C.UTF-8 with LANGUAGE.
if locale -a 2>/dev/null | grep -qix 'en_US.utf-\?8'; then
  english_locale=(LC_ALL=en_US.UTF-8)
else
  english_locale=(LC_ALL=C.UTF-8 LANGUAGE=en)
fi
for tool in bin/morlint-cli "$stage/cli/usr/bin/morlint-cli"; do
  english=$(env -u MORLINT_LOCALEDIR "${english_locale[@]}" "$tool" --help | head -n 1)
  [ "$english" = "Usage:" ] || fail "installed $tool speaks no English in ${english_locale[*]}: '$english'"
done
# Checked once the tool has the option; until then it is a usage error.
if shown=$(bin/morlint-cli --version 2>/dev/null); then
  grep -qF "$version" <<<"$shown" || fail "morlint-cli --version prints '$shown', not $version"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed layout, desktop files, man pages and morlint-cli are as expected"
