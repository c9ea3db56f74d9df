#!/usr/bin/env bash
# The search through a whole part, as the tool runs it: `morlint-cli find` of
# a time code that no GOP header holds, so that every byte is searched, next
# to `dd bs=1M of=/dev/null` of the same file. Whole processes, in pairs (find,
# then dd), on real streams made by ffmpeg: an MPEG-2 program stream, a
# DVB-like transport stream of the same video and audio and an M2TS
# (192-byte packets), each read once before the first pair, so both read from
# the page cache. For each stream and each set of processors (one, two, all)
# it prints min, median and max over the pairs of the wall ratio find / dd,
# of each one's wall time and of each one's CPU time (user + system), and what
# a start of the tool alone costs (`morlint-cli --help`).
#
#   bench/search_bench.sh [BUILD_DIR=build] [SECONDS=300] [PAIRS=9] [FOLDER=/tmp]
#
# SECONDS of PAL DVD video at about 8.6 Mbit/s: 300 s make streams of about
# 320 MB each. MORLINT_BENCH_CPUS="0 0,1" chooses the processor sets
# (default: 0, 0,1 and all).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-300}
pairs=${3:-9}
folder=${4:-${TMPDIR:-/tmp}}
cli=$(realpath "$build/src/cli/morlint-cli")
[[ -x $cli ]] || { echo "no $cli; build first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed" >&2; exit 1; }

work=$(mktemp -d "$folder/morlint-search-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# One thread and bit-exact flags: the same streams on every machine.
ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 \
  -f lavfi -i "testsrc2=size=720x576:rate=25,noise=alls=40:allf=t" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000" -t "$seconds" \
  -target pal-dvd -b:v 8000k -maxrate 9000k -threads 1 \
  -fflags +bitexact -flags:v +bitexact -flags:a +bitexact ps.mpg
ffmpeg -nostdin -hide_banner -loglevel error -y -i ps.mpg -map 0:v -map 0:a -c copy \
  -f mpegts -fflags +bitexact ts.ts
ffmpeg -nostdin -hide_banner -loglevel error -y -i ps.mpg -map 0:v -map 0:a -c copy \
  -f mpegts -mpegts_m2ts_mode 1 -fflags +bitexact m2ts.m2ts
for stream in ps.mpg ts.ts m2ts.m2ts; do cat "$stream" >/dev/null; done

missing=23:59:59.24 # no GOP header of these streams holds it
all=0-$(($(nproc --all) - 1))
read -r -a cpu_sets <<<"${MORLINT_BENCH_CPUS:-0 0,1 $all}"

vectors=$(grep -m1 -o -w 'avx512bw\|avx2' /proc/cpuinfo | sort -u | tr '\n' ' ' || true)
echo "machine: $(nproc --all) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
  "vector width: ${vectors:-sse2}"
echo "stream sizes: $(stat -c '%n %s' ps.mpg ts.ts m2ts.m2ts | tr '\n' ' ')"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# "wall cpu" of one whole run of the command, on processors $1: the child's
# own accounting (wait4), in microseconds, with its output thrown away.
timed() {
  python3 - "$@" <<'PY'
import os, sys, time
cpus = {int(c) for part in sys.argv[1].split(",") for c in (
    range(int(part.split("-")[0]), int(part.split("-")[-1]) + 1))}
argv = sys.argv[2:]
null = os.open(os.devnull, os.O_WRONLY)
start = time.perf_counter()
pid = os.fork()
if pid == 0:
    os.sched_setaffinity(0, cpus)
    os.dup2(null, 1)
    os.dup2(null, 2)
    os.execvp(argv[0], argv)
_, status, usage = os.wait4(pid, 0)
wall = time.perf_counter() - start
code = os.waitstatus_to_exitcode(status)
if argv[1:2] == ["find"] and code != 1:
    sys.exit(f"morlint-cli find exited {code}, expected 1 (not found)")
print(f"{wall:.4f} {usage.ru_utime + usage.ru_stime:.4f}")
PY
}

# min median max of the numbers on standard input.
spread() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%7.3f %7.3f %7.3f", v[1], m, v[NR] }'
}

printf '%-10s %-5s | %-23s | %-23s %-23s | %-23s %-23s\n' stream cpus \
  "wall find/dd min med max" "find wall s" "dd wall s" "find cpu s" "dd cpu s"
for cpus in "${cpu_sets[@]}"; do
  # The start of the process alone: loading the decoder's libraries is part
  # of every run.
  : >"$work/start"
  for ((n = 0; n < pairs; ++n)); do timed "$cpus" "$cli" --help >>"$work/start"; done
  printf '%-10s %-5s | start of the tool alone (--help): wall s %s, cpu s %s\n' - "$cpus" \
    "$(awk '{ print $1 }' "$work/start" | spread)" "$(awk '{ print $2 }' "$work/start" | spread)"
  for stream in ps.mpg ts.ts m2ts.m2ts; do
    timed "$cpus" "$cli" find -q "$stream" "$missing" >/dev/null # warm-up, not counted
    timed "$cpus" dd if="$stream" bs=1M of=/dev/null >/dev/null
    : >"$work/pairs"
    for ((n = 0; n < pairs; ++n)); do
      read -r find_wall find_cpu < <(timed "$cpus" "$cli" find -q "$stream" "$missing")
      read -r dd_wall dd_cpu < <(timed "$cpus" dd if="$stream" bs=1M of=/dev/null)
      echo "$find_wall $find_cpu $dd_wall $dd_cpu" >>"$work/pairs"
    done
    column() { awk -v c="$1" '{ print $c }' "$work/pairs" | spread; }
    ratios=$(awk '{ print ($3 > 0 ? $1 / $3 : 0) }' "$work/pairs" | spread)
    printf '%-10s %-5s | %s | %s %s | %s %s\n' "$stream" "$cpus" "$ratios" \
      "$(column 1)" "$(column 3)" "$(column 2)" "$(column 4)"
  done
done
echo "pairs each: $pairs (find, then dd); load after: $(cut -d' ' -f1-3 /proc/loadavg)"
