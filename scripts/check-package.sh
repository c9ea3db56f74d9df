#!/usr/bin/env bash
# Builds the .deb with scripts/package.sh and checks it as Debian would: its
# dependencies, its content list and lintian (no errors; warnings are shown).
# Arguments go to scripts/package.sh (--reuse packages $BUILD_DIR as built).
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(scripts/package.sh "$@" | tail -n 1)
echo "== checking $deb =="
app_id=io.github.morlint.Morlint

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "morlint_${version}_$arch.deb" ] || fail "file name $(basename "$deb") is not the Debian one"
[ "$(dpkg-deb -f "$deb" Package)" = morlint ] || fail "package name"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"

# Depends: what dpkg-shlibdeps found (the Qt 6 widgets library among it) and
# the run-time parts it cannot see.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libc6 qt6-qpa-plugins qt6-translations-l10n; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done

# Content: every file the install test expects, under /usr, and nothing else.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
expected=(./usr/bin/morlint ./usr/bin/morlint-cli
  ./usr/share/man/man1/morlint.1.gz ./usr/share/man/man1/morlint-cli.1.gz
  ./usr/share/doc/morlint/copyright ./usr/share/doc/morlint/changelog.gz
  "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml"
  "./usr/share/icons/hicolor/scalable/apps/$app_id.svg")
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$contents") ||
  fail "package content differs from the expected list (< expected, > in the package)"
dpkg-deb -c "$deb" | awk '$2 != "root/root" {print}' | grep . && fail "files not owned by root"

# The binaries are stripped (lintian checks this too; this says it plainly).
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for program in "$unpacked"/usr/bin/*; do
  file -b "$program" | grep -q ', stripped' || fail "$(basename "$program") is not stripped"
done

echo "== lintian =="
# Warnings and notes are shown; only errors fail.
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" || fail "lintian reports errors"

if [ "$failures" -eq 0 ]; then
  echo "package: 1 passed, 0 failed"
else
  echo "package: 0 passed, 1 failed"
  exit 1
fi
