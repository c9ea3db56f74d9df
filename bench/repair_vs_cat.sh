#!/usr/bin/env bash
# `morlint-cli repair` of two damaged copies of one transport stream next to
# `cat` of one copy, on copies of about MEGABYTES read from the page cache:
# the bytes the repair reads (its --json) against the bytes of the copies, and
# the time of each in alternating rounds (median of the ratios, and the ratio
# of the fastest runs).
#
#   bench/repair_vs_cat.sh [BUILD_DIR=build] [MEGABYTES=400] [ROUNDS=5]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
megabytes=${2:-400}
rounds=${3:-5}
cli=$build/src/cli/morlint-cli
[[ -x $cli ]] || { echo "no $cli; build first" >&2; exit 1; }

# KEEP=DIR keeps the copies there for other measures.
if [[ -n ${KEEP:-} ]]; then
  work=$KEEP
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/morlint-repair-vs-cat-XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

# A piece of 20 s, larger than the window in which copies are lined up again,
# repeated: every repetition is a counter jump both copies hold alike.
piece=$work/piece.ts
ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 \
  -f lavfi -i "testsrc2=size=352x288:rate=25:duration=20,noise=alls=30:allf=t" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" \
  -c:v mpeg2video -b:v 8M -c:a mp2 -f mpegts -threads 1 -fflags +bitexact -flags:v +bitexact \
  -flags:a +bitexact "$piece"
original=$work/original.ts
: >"$original"
while (($(stat -c %s "$original") < megabytes * 1000000)); do cat "$piece" >>"$original"; done

# Copy A: two flagged packets with their payload changed every 37 MB; copy B:
# three packets dropped every 41 MB.
python3 - "$original" "$work/a.ts" "$work/b.ts" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
a = bytearray(data)
for at in range(37_000_000 // 188 * 188, len(a) - 376, 37_000_000 // 188 * 188):
    for p in (at, at + 188):
        a[p + 1] |= 0x80
        a[p + 100:p + 160] = bytes(x ^ 0x5A for x in a[p + 100:p + 160])
open(sys.argv[2], 'wb').write(a)
b = bytearray()
step = 41_000_000 // 188 * 188
last = 0
for at in range(step, len(data) - 564, step):
    b += data[last:at]
    last = at + 564
b += data[last:]
open(sys.argv[3], 'wb').write(b)
PY
size=$(stat -c %s "$work/a.ts")

"$cli" repair --json -o "$work/out.ts" "$work/a.ts" "$work/b.ts" >"$work/report.json" || true
read_bytes=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["bytes_read"])' \
  "$work/report.json")
python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print("outcome:", r["outcome"], "places:", len(r["places"]))' \
  "$work/report.json"
echo "copy: $size bytes; repair read $read_bytes bytes = $(python3 -c "print(round($read_bytes / $size, 3))") × one copy (two copies and the copy's ranges: 3 × at best)"

seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  python3 -c "print($end - $start)"
}
cat "$work/a.ts" "$work/b.ts" >/dev/null
ratios=()
for ((round = 0; round < rounds; round++)); do
  r=$(seconds "$cli" repair -q -o "$work/out.ts" "$work/a.ts" "$work/b.ts")
  c=$(seconds cat "$work/a.ts")
  ratios+=("$(python3 -c "print($r / $c)")")
  echo "round $round: repair $r s, cat $c s"
done
python3 - "${ratios[@]}" <<'PY'
import statistics, sys
r = sorted(float(x) for x in sys.argv[1:])
print(f"repair / cat of one copy: median {statistics.median(r):.2f}, min {r[0]:.2f}, max {r[-1]:.2f}, n {len(r)}")
PY
