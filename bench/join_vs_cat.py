#!/usr/bin/env python3
"""Whole runs of `morlint-cli join` next to `cat PARTS > TARGET` and a plain
read of the same bytes (`dd bs=1M of=/dev/null`), on a real stream made by
ffmpeg and cut into 2, 50 and 200 parts that overlap or follow on.

Every part is read once before the rounds, so each run reads from the page
cache, not from bytes just written. The three commands run in turn (join,
cat, dd; join, cat, dd; ...) and each ratio is taken within its round, so a
machine that speeds up or slows down moves both sides. Prints, per case, the
median, min and max of the ratios join / cat and join / dd, the wall and CPU
seconds (user + system) of each command, the core count, the vector width and
the load.

  bench/join_vs_cat.py [--build build] [--rounds 7] [--megabytes 230]
                       [--parts 2,50,200] [--kinds overlap,follow] [--streams dvd,h264]
                       [--media FOLDER]

It also prints what a seam costs beyond cat in CPU time (its search, its
proof and the decode across it), from the join's CPU over cat's between the
fewest and the most parts.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

OVERLAP = 2 << 20  # bytes each overlapping part shares with the next
FFMPEG = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-threads", "1"]
EXACT = ["-threads", "1", "-fflags", "+bitexact", "-flags:v", "+bitexact"]


def make_dvd(path, megabytes):
    """A DVD-rate MPEG-2 program stream, one ffmpeg run, so every GOP has a
    time code of its own (a stream repeated by cat would repeat them)."""
    frames = megabytes * 7500 // 230  # about 30 KB a frame at this rate and noise
    subprocess.run(
        FFMPEG + ["-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25,noise=alls=20:allf=t",
                  "-frames:v", str(frames), "-target", "pal-dvd", "-sc_threshold", "1000000000",
                  "-an"] + EXACT + [path], check=True)


def make_h264(path, megabytes):
    """An H.264 transport stream at 8 Mbit/s, 720p: 20 s encoded once, then
    repeated by ffmpeg with its clock running on (parts are ordered by it)."""
    piece = path + ".piece.ts"
    subprocess.run(
        FFMPEG + ["-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25,noise=alls=12:allf=t",
                  "-frames:v", "500", "-c:v", "libx264", "-preset", "veryfast",
                  "-x264-params", "threads=1", "-b:v", "8M", "-maxrate", "8M", "-bufsize", "8M",
                  "-g", "50", "-an"] + EXACT + ["-f", "mpegts", piece], check=True)
    loops = max(1, megabytes * 1000000 // os.path.getsize(piece))
    subprocess.run(
        FFMPEG + ["-stream_loop", str(loops - 1), "-i", piece, "-c", "copy",
                  "-fflags", "+bitexact", "-f", "mpegts", path], check=True)
    os.remove(piece)


# name: (how it is made, the unit parts are cut at, the file name's ending)
STREAMS = {"dvd": (make_dvd, 2048, "mpg"), "h264": (make_h264, 188, "ts")}


def cut_parts(stream, folder, count, kind, unit, ending):
    """`count` parts of `stream`, cut at multiples of `unit`; each
    overlapping part repeats the first OVERLAP bytes of the next one's
    beginning at its end."""
    size = os.path.getsize(stream)
    step = size // count // unit * unit
    names = []
    with open(stream, "rb") as source:
        for k in range(count):
            begin = k * step
            end = size if k == count - 1 else (k + 1) * step
            if kind == "overlap" and k < count - 1:
                end = min(size, end + OVERLAP // unit * unit)
            source.seek(begin)
            name = os.path.join(folder, "part%03d.%s" % (k, ending))
            with open(name, "wb") as part:
                part.write(source.read(end - begin))
            names.append(name)
    return names


def read_once(names):
    for name in names:
        with open(name, "rb") as f:
            while f.read(1 << 20):
                pass


def run(command):
    """Wall and CPU seconds of one whole process (its children included)."""
    start = time.monotonic()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, code


def spread(values):
    return "median %.3f  min %.3f  max %.3f  n %d" % (
        statistics.median(values), min(values), max(values), len(values))


def machine():
    flags = open("/proc/cpuinfo").read()
    width = "AVX-512BW" if "avx512bw" in flags else "AVX2" if "avx2" in flags else "SSE2"
    load = os.getloadavg()
    return "%d cores, %s, load %.2f %.2f %.2f" % (os.cpu_count(), width, *load)


def bench_case(cli, stream, unit, ending, work, count, kind, rounds):
    """Prints the figures of one case; returns the medians of the CPU seconds
    of the join and of cat."""
    folder = os.path.join(work, "%s-%d" % (kind, count))
    os.makedirs(folder)
    parts = cut_parts(stream, folder, count, kind, unit, ending)
    target = os.path.join(folder, "joined." + ending)
    catted = os.path.join(folder, "cat." + ending)
    # A target of a new name each run: no flush, as for cat's.
    join = ["sh", "-c", 'rm -f "$0"; t=$0; c=$1; shift; exec "$c" join -q -o "$t" "$@"',
            target, cli] + parts
    cat = ["sh", "-c", 'rm -f "$0"; t=$0; shift; exec cat "$@" > "$t"', catted] + parts
    plain = ["dd", "if=" + stream, "bs=1M", "of=/dev/null"]
    read_once(parts)
    for command in (join, cat, plain):  # a warm-up of each
        run(command)
    if run(join)[2] != 0:
        sys.exit("morlint-cli join of %d %s parts failed" % (count, kind))
    if os.path.getsize(target) != os.path.getsize(stream):
        sys.exit("the join of %d %s parts is not the stream's size" % (count, kind))
    walls = {"join": [], "cat": [], "dd": []}
    cpus = {"join": [], "cat": [], "dd": []}
    for _ in range(rounds):
        for name, command in (("join", join), ("cat", cat), ("dd", plain)):
            wall, cpu, _ = run(command)
            walls[name].append(wall)
            cpus[name].append(cpu)
    by_cat = [j / c for j, c in zip(walls["join"], walls["cat"])]
    by_dd = [j / d for j, d in zip(walls["join"], walls["dd"])]
    print("%d parts, %s (%s)" % (count, kind, machine()))
    print("  join / cat   %s" % spread(by_cat))
    print("  join / dd    %s" % spread(by_dd))
    for name in ("join", "cat", "dd"):
        print("  %-4s wall s %s | cpu s %s" % (name, spread(walls[name]), spread(cpus[name])))
    sys.stdout.flush()
    shutil.rmtree(folder)
    return statistics.median(cpus["join"]), statistics.median(cpus["cat"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--megabytes", type=int, default=230)
    parser.add_argument("--parts", default="2,50,200")
    parser.add_argument("--kinds", default="overlap,follow")
    parser.add_argument("--streams", default="dvd,h264")
    parser.add_argument("--media", help="a folder that keeps the streams made, for the next call")
    args = parser.parse_args()
    cli = os.path.abspath(os.path.join(args.build, "src/cli/morlint-cli"))
    if not os.access(cli, os.X_OK):
        sys.exit("no %s; build first" % cli)
    counts = [int(c) for c in args.parts.split(",")]
    work = tempfile.mkdtemp(prefix="morlint-join-vs-cat-")
    try:
        for name in args.streams.split(","):
            make, unit, ending = STREAMS[name]
            stream = os.path.join(args.media or work, "%s-%d.%s" % (name, args.megabytes, ending))
            if not os.path.exists(stream):
                make(stream, args.megabytes)
            print("%s stream: %d bytes" % (name, os.path.getsize(stream)))
            for kind in args.kinds.split(","):
                cpu = {n: bench_case(cli, stream, unit, ending, work, n, kind, args.rounds)
                       for n in counts}
                # What each seam costs beyond cat, the decode across it included:
                # the join's CPU over cat's, from the fewest parts to the most.
                few, most = min(counts), max(counts)
                if most > few:
                    extra = (cpu[most][0] - cpu[most][1]) - (cpu[few][0] - cpu[few][1])
                    print("%s, %s: CPU per seam beyond cat %.1f ms (%d to %d parts, medians)" % (
                        name, kind, 1000 * extra / (most - few), few, most))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
