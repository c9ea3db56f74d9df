#!/usr/bin/env bash
# `morlint-cli find FILE 99:99:99.99` (a time code that is never met, so the
# whole file is searched) next to `cat FILE > /dev/null`, on a real DVD-rate
# stream of about 400 MB read from the page cache: a stream made by ffmpeg,
# concatenated with itself. One warm-up of each, then alternating rounds;
# prints each round, the median of the ratios find / cat and the ratio of the
# fastest runs (the least disturbed on a shared machine).
#
#   bench/find_vs_cat.sh [BUILD_DIR=build] [MEGABYTES=400] [ROUNDS=11]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
megabytes=${2:-400}
rounds=${3:-11}
cli=$build/src/cli/morlint-cli
[[ -x $cli ]] || { echo "no $cli; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/morlint-find-vs-cat-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The DVD-rate recipe of the tests (tests/support/RateStreams.cpp); taken from
# their media folder when a test run made it already.
piece=$build/test-media/rate-dvd.mpg
if [[ ! -s $piece ]]; then
  piece=$work/piece.mpg
  ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -f lavfi \
    -i "testsrc2=size=720x576:rate=25,noise=alls=40:allf=t" -frames:v 301 -target pal-dvd \
    -sc_threshold 1000000000 -an -threads 1 -fflags +bitexact -flags:v +bitexact "$piece"
fi
stream=$work/stream.mpg
: >"$stream"
while (($(stat -c %s "$stream") < megabytes * 1000000)); do cat "$piece" >>"$stream"; done
size=$(stat -c %s "$stream")

# Seconds one command takes; find exits 1 (not found), which is expected.
seconds() {
  local start=$EPOCHREALTIME status=0
  "$@" >/dev/null 2>&1 || status=$?
  local end=$EPOCHREALTIME
  if [[ $1 == "$cli" && $status -ne 1 ]]; then
    echo "morlint-cli find exited $status, expected 1" >&2
    exit 1
  fi
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}
find_once() { seconds "$cli" find "$stream" 99:99:99.99; }
cat_once() { seconds cat "$stream"; }

echo "stream: $size bytes ($(basename "$piece") repeated)"
find_once >/dev/null # warm-up: the file into the page cache, the tool into memory
cat_once >/dev/null
ratios=() finds=() cats=()
for ((round = 1; round <= rounds; round++)); do
  f=$(find_once)
  c=$(cat_once)
  r=$(awk -v f="$f" -v c="$c" 'BEGIN { printf "%.3f", f / c }')
  ratios+=("$r") finds+=("$f") cats+=("$c")
  echo "round $round: find $f s, cat $c s, ratio $r"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")
fastest_find=$(printf '%s\n' "${finds[@]}" | sort -n | head -1)
fastest_cat=$(printf '%s\n' "${cats[@]}" | sort -n | head -1)
echo "median ratio find / cat: $median (target <= 1.30)"
awk -v f="$fastest_find" -v c="$fastest_cat" \
  'BEGIN { printf "fastest find / fastest cat: %.3f (%.4f s / %.4f s)\n", f / c, f, c }'
