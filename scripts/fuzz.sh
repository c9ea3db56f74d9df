#!/usr/bin/env bash
# Fuzzes the GOP scanner against the literal model of the scanning rules for a
# bounded time, then the survey and the container layer on inputs up to 1 MiB:
# builds the libFuzzer targets with clang into build-fuzz/, seeds a corpus
# with small real streams made by ffmpeg and synthetic ones, and runs.
# Usage: scripts/fuzz.sh [SECONDS [SURVEY_SECONDS]]
#   (default 60 for the scanner, 30 for each of the others; FUZZ_BUILD_DIR
#   overrides the folder)
# An input that makes the two differ, crash or hang is written to
# tests/fuzz/regressions/, which the ordinary tests replay; the survey's and
# the container layer's are named after their target there.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
survey_seconds=${2:-30}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}

cmake -S . -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORLINT_FUZZ=ON -DMORLINT_BUILD_GUI=OFF -DMORLINT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target gop_scanner_fuzz survey_fuzz container_fuzz -j"${JOBS:-$(nproc)}"

seeds=$build_dir/fuzz-seeds
corpus=$build_dir/fuzz-corpus
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus"
export LC_ALL=C

# A seed is one control byte (see SourceBytesFor: 00 plain, E0-E3 spread over
# about 400 kB) followed by the bytes of the source.
seed() { # name control-byte-as-\x.. file-or-bytes...
  local name=$1 control=$2
  shift 2
  { printf "$control"; cat "$@"; } >"$seeds/$name"
}
bytes() { printf "$1" >"$seeds/.part"; echo "$seeds/.part"; }

# Real streams: two small ones, cut into pieces around their GOP headers.
for recipe in "plain:" "late:-timecode 00:59:58:20"; do
  name=${recipe%%:*}
  extra=${recipe#*:}
  stream=$seeds/.stream-$name.mpg
  # shellcheck disable=SC2086
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi \
    -i testsrc=size=176x144:rate=25:duration=2 -c:v mpeg2video -g 6 -b:v 150k \
    $extra -f vob "$stream"
  size=$(stat -c %s "$stream")
  head -c 3000 "$stream" >"$seeds/.cut"
  seed "$name-begin" '\x00' "$seeds/.cut"
  tail -c 3000 "$stream" >"$seeds/.cut"
  seed "$name-end" '\x00' "$seeds/.cut"
  seed "$name-spread" '\xE2\x01\x80' "$seeds/.cut"
  n=0
  offsets=$(grep -obUaP '\x00\x00\x01\xb8' "$stream" | cut -d: -f1 || true)
  for offset in $(echo "$offsets" | sed -n 1,4p); do
    from=$((offset > 200 ? offset - 200 : 0))
    dd if="$stream" of="$seeds/.cut" bs=4096 skip="$from" count=2500 \
      iflag=skip_bytes,count_bytes status=none
    seed "$name-gop$n" '\x00' "$seeds/.cut"
    n=$((n + 1))
  done
  echo "seeded from a real stream of $size bytes with $n GOP pieces"
done

# Containers: the start of an MPEG-1 program stream and of transport streams
# (188 and 192 bytes), so that packs, packets, PAT and PMT are taken apart.
for recipe in "mpeg1:-c:v mpeg1video -f mpeg" "ts:-c:v mpeg2video -f mpegts"; do
  name=${recipe%%:*}
  # shellcheck disable=SC2086
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi \
    -i testsrc=size=176x144:rate=25:duration=1 -g 6 -b:v 150k ${recipe#*:} "$seeds/.stream-$name"
  head -c 3000 "$seeds/.stream-$name" >"$seeds/.cut"
  seed "$name-begin" '\x00' "$seeds/.cut"
done
# 192-byte packets: each 188-byte one behind a 4-byte prefix.
head -c 2820 "$seeds/.stream-ts" | perl -e 'local $/ = \188; print "\0\0\0\0$_" while <STDIN>' >"$seeds/.cut"
seed m2ts-begin '\x00' "$seeds/.cut"
# H.264 in a transport stream, tables before every picture: parts that the
# clock orders. Control byte 80 cuts the input in the middle for the seams; a
# last byte F0 starts the later part of the clock's seam well inside the earlier.
ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -f lavfi \
  -i testsrc=size=64x36:rate=25:duration=1 -c:v libx264 -preset ultrafast -bf 2 -g 5 -b:v 30k \
  -pat_period 0.04 -threads 1 -fflags +bitexact -flags:v +bitexact -f mpegts "$seeds/.stream-h264"
head -c 7896 "$seeds/.stream-h264" >"$seeds/.cut"
seed h264-ts-begin '\x80' "$seeds/.cut" "$(bytes '\xf0')"
perl -e 'local $/ = \188; print "\0\0\0\0$_" while <STDIN>' <"$seeds/.cut" | head -c 8000 >"$seeds/.cut192"
seed h264-m2ts-begin '\x80' "$seeds/.cut192" "$(bytes '\xf0')"
dd if="$seeds/.stream-h264" of="$seeds/.cut" bs=188 skip=40 count=42 status=none
seed h264-ts-middle '\x80' "$seeds/.cut" "$(bytes '\xf0')"
rm -f "$seeds/.cut192"
seed ps-split '\x00' "$(bytes '\x00\x00\x01\xba\x44\x00\x04\x00\x04\x01\x01\x89\xc3\xf8\x00\x00\x01\xe0\x00\x07\x81\x00\x02\x00\x00\x00\x00\x00\x00\x01\xba\x44\x00\x04\x00\x04\x01\x01\x89\xc3\xf8\x00\x00\x01\xe0\x00\x0b\x81\x00\x00\x01\xb8\x04\x28\x20\x80\x11\x22\x00\x00\x01\xb9')"

# Synthetic: the corner cases of the reading rules.
seed empty '\x00'
seed gop-at-0 '\x00' "$(bytes '\x00\x00\x01\xb8\x04\x28\x20\x80')"
seed gop-at-3 '\x00' "$(bytes '\x11\x22\x33\x00\x00\x01\xb8\x04\x28\x20\x80')"
seed overlap '\x00' "$(bytes '\x00\x00\x01\x00\x00\x01\xb8\x04\x28\x20\x80\x00\x00\x01\xb8\x04\x28\x40\x80')"
seed other-then-gop '\x00' "$(bytes '\x00\x00\x01\xba\x44\x00\x00\x01\xe0\x00\x00\x01\xb8\xff\xff\xff\xff')"
seed ends-in-header '\x00' "$(bytes '\x00\x00\x01\xb8\x04\x28')"
seed ends-in-prefix '\x00' "$(bytes '\x00\x00\x01\xb8\x04\x28\x20\x80\x00\x00\x01')"
seed end-code '\x00' "$(bytes '\x00\x00\x01\xb9')"
seed last-b8 '\x00' "$(bytes '\x00\x00\x01\xb8\x04\x28\x20\x80\x12\xb8')"
seed zeros-spread '\xE0\x00\x00' "$(bytes '\x00\x00\x00\x00\x01\xb8\x04\x28\x20\x80\x00\x00')"
seed ff-spread '\xE1\x0b\xff' "$(bytes '\x00\x00\x01\xb8\x04\x28\x20\x80\x00\x00\x01\xb8\x08\x28\x20\x80')"
seed codes-spread '\xE3\x06\x00' "$(bytes '\x00\x00\x01\xb8\x04\x28\x20\x80')"
rm -f "$seeds"/.part "$seeds"/.cut "$seeds"/.stream-*

mkdir -p tests/fuzz/regressions
log=$build_dir/fuzz.log
rc=0
"$build_dir/tests/fuzz/gop_scanner_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=30 \
  -rss_limit_mb=4096 -print_final_stats=1 -dict=tests/fuzz/StartCodes.dict \
  -artifact_prefix=tests/fuzz/regressions/ \
  "$corpus" "$seeds" tests/fuzz/regressions 2>&1 | tee "$log" || rc=$?
# Every input run is one comparison of the scanner with the literal model.
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
failed=$((rc != 0))

# The survey and the container layer take the seeds' bytes as the file, without
# the control byte; a second on one input counts as a hang.
plain=$build_dir/fuzz-seeds-plain
rm -rf "$plain"
mkdir -p "$plain"
for file in "$seeds"/*; do tail -c +2 "$file" >"$plain/$(basename "$file")"; done
for target in survey_fuzz container_fuzz; do
  mkdir -p "$build_dir/fuzz-corpus-$target"
  target_rc=0
  "$build_dir/tests/fuzz/$target" -max_total_time="$survey_seconds" -max_len=1048576 -timeout=1 \
    -rss_limit_mb=4096 -print_final_stats=1 -dict=tests/fuzz/StartCodes.dict \
    -artifact_prefix="tests/fuzz/regressions/$target-" \
    "$build_dir/fuzz-corpus-$target" "$plain" 2>&1 | tee "$log" || target_rc=$?
  runs=$((${runs:-0} + $(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)))
  if [ "$target_rc" -ne 0 ]; then
    rc=$target_rc
    failed=$((failed + 1))
  fi
done
if [ "$rc" -eq 0 ]; then
  echo "fuzz: ${runs:-0} passed, 0 failed"
else
  echo "fuzz: ${runs:-0} passed, $failed failed (the inputs are in tests/fuzz/regressions/)"
fi
exit "$rc"
