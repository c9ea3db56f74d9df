#!/usr/bin/env bash
# Builds the two .deb files with scripts/package.sh and checks them as Debian
# would: their fields and dependencies (the tool's without any Qt library),
# their content lists, that each installs alone (apt's simulation), and
# lintian (no errors, no warnings).
# Arguments go to scripts/package.sh (--reuse packages $BUILD_DIR as built).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t debs < <(scripts/package.sh "$@" | tail -n 2)
cli_deb=${debs[0]} window_deb=${debs[1]}
app_id=io.github.morlint.Morlint

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
field() { dpkg-deb -f "$1" "$2"; }
# Whether a dependency field names a package (not merely one that begins so).
names() { grep -Eq "(^|, )${2//+/\\+}( |,|$)" <<<"$1"; }

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT

# Fields, content and stripped programs of one package.
check_package() { # deb package expected-files...
  local deb=$1 package=$2
  shift 2
  echo "== checking $deb =="
  local version arch
  version=$(field "$deb" Version)
  arch=$(field "$deb" Architecture)
  [ "$(basename "$deb")" = "${package}_${version}_$arch.deb" ] || fail "file name $(basename "$deb") is not the Debian one"
  [ "$(field "$deb" Package)" = "$package" ] || fail "$deb: package name is not $package"
  local maintainer homepage
  maintainer=$(field "$deb" Maintainer)
  homepage=$(field "$deb" Homepage)
  echo "Maintainer: $maintainer"
  echo "Homepage: $homepage"
  [[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "$package: Maintainer is no name and address"
  [[ $maintainer == *example.org* ]] && fail "$package: Maintainer is a placeholder"
  [[ $homepage =~ ^https:// ]] || fail "$package: no Homepage"
  echo "Depends: $(field "$deb" Depends)"
  echo "Recommends: $(field "$deb" Recommends)"

  # Every file the install test expects, under /usr, and nothing else.
  local expected=(./usr/share/doc/"$package"/copyright ./usr/share/doc/"$package"/changelog.gz "$@")
  diff <(printf '%s\n' "${expected[@]}" | sort) <(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort) ||
    fail "$package: content differs from the expected list (< expected, > in the package)"
  dpkg-deb -c "$deb" | awk '$2 != "root/root" {print}' | grep . && fail "$package: files not owned by root"

  # The programs are stripped (lintian checks this too; this says it plainly).
  rm -rf "${unpacked:?}"/*
  dpkg-deb -x "$deb" "$unpacked"
  for program in "$unpacked"/usr/bin/*; do
    file -b "$program" | grep -q ', stripped' || fail "$(basename "$program") is not stripped"
  done
  # Nothing outside it is needed: apt could install it alone (a simulation).
  apt-get install --simulate --no-install-recommends "./$deb" >"$unpacked/apt.log" 2>&1 ||
    { cat "$unpacked/apt.log" >&2; fail "$package cannot be installed alone"; }
}

check_package "$cli_deb" morlint-cli \
  ./usr/bin/morlint-cli ./usr/share/man/man1/morlint-cli.1.gz ./usr/share/man/de/man1/morlint-cli.1.gz \
  ./usr/share/locale/en/LC_MESSAGES/morlint-cli.mo
# The tool: what dpkg-shlibdeps found, the C++ run time, and no Qt at all.
depends=$(field "$cli_deb" Depends)
names "$depends" libc6 || fail "morlint-cli: Depends lacks libc6"
names "$depends" libstdc++6 || fail "morlint-cli: Depends lacks libstdc++6"
grep -Eiq 'qt' <<<"$depends, $(field "$cli_deb" Recommends)" && fail "morlint-cli depends on Qt"
dpkg-deb -x "$cli_deb" "$unpacked"
objdump -p "$unpacked/usr/bin/morlint-cli" | awk '$1 == "NEEDED" {print $2}' | grep -i qt &&
  fail "morlint-cli is linked with Qt"
# The decoder that proves the seams: the tool needs it, and its package says so;
# libavformat never.
needed=$(objdump -p "$unpacked/usr/bin/morlint-cli" | awk '$1 == "NEEDED" {print $2}')
grep -q '^libavcodec' <<<"$needed" || fail "morlint-cli is not linked with libavcodec"
grep -Eq '(^|, )libavcodec[0-9]+( |,|$)' <<<"$depends" || fail "morlint-cli: Depends lacks libavcodec"
grep -q '^libavformat' <<<"$needed" && fail "morlint-cli is linked with libavformat"
grep -Eq '(^|, )libavformat' <<<"$depends" && fail "morlint-cli depends on libavformat"

window=(./usr/bin/morlint ./usr/share/man/man1/morlint.1.gz ./usr/share/man/de/man1/morlint.1.gz
  "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml"
  "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" ./usr/share/locale/en/LC_MESSAGES/morlint.mo)
for size in 16 22 24 32 48 64 128 256; do
  window+=("./usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
check_package "$window_deb" morlint "${window[@]}"
# The window: the Qt 6 widgets library found by dpkg-shlibdeps and the
# platform plugins it cannot see; Qt's translations only recommended; the
# tool not needed.
depends=$(field "$window_deb" Depends)
for package in libqt6widgets6 libc6 qt6-qpa-plugins; do
  names "$depends" $package || fail "morlint: Depends lacks $package"
done
names "$depends" qt6-translations-l10n && fail "morlint: qt6-translations-l10n is a Depends"
names "$(field "$window_deb" Recommends)" qt6-translations-l10n || fail "morlint: Recommends lacks qt6-translations-l10n"
names "$depends" morlint-cli && fail "morlint depends on morlint-cli"
# The AppStream file as the package has it: valid, with the project's address.
dpkg-deb -x "$window_deb" "$unpacked"
metainfo=$unpacked/usr/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -qF "<url type=\"homepage\">$(field "$window_deb" Homepage)</url>" "$metainfo" ||
  fail "the AppStream file names another homepage than the package"

echo "== lintian =="
# Both packages together, so that what lintian compares across them is checked too.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$cli_deb" "$window_deb" ||
  fail "lintian reports errors or warnings"

if [ "$failures" -eq 0 ]; then
  echo "package: 2 passed, 0 failed"
else
  echo "package: failures: $failures"
  exit 1
fi
