#!/usr/bin/env python3
"""Whole runs of `morlint-cli join` next to `cat PARTS > TARGET` and a plain
read of the same bytes (`dd bs=1M of=/dev/null`), on a real stream made by
ffmpeg and cut into 2, 50 and 200 parts that overlap or follow on.

Every part is read once before the rounds, so each run reads from the page
cache, not from bytes just written. The commands run in turn (join, cat,
dd; join, cat, dd; ...) and each ratio is taken within its round, so a
machine that speeds up or slows down moves both sides. Prints, per case, the
median, min and max of the ratios of each round, the wall and CPU seconds
(user + system) of each command, the core count, the vector width and the
load.

  bench/join_vs_cat.py [--build build] [--rounds 7] [--megabytes 230]
                       [--parts 2,50,200] [--kinds overlap,follow] [--streams dvd,h264]
                       [--media FOLDER]

The join also runs without its decode proofs (libavcodec made to find no
decoder by a preloaded library, so every seam is left unproven after the
same search): that run is the reading, searching and copying alone, and the
difference in CPU time is the decode proofs', printed per seam.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

OVERLAP = 2 << 20  # bytes each overlapping part shares with the next, a third of it at most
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
                end = min(size, end + min(OVERLAP, step // 3) // unit * unit)
            source.seek(begin)
            name = os.path.join(folder, "part%03d.%s" % (k, ending))
            with open(name, "wb") as part:
                part.write(source.read(end - begin))
            names.append(name)
    return names


# For the join without its decode proofs: libavcodec finds no decoder, so each
# seam is left unproven (exit status 4) after the same search and reads.
NO_DECODER = "const void *avcodec_find_decoder(int id) { (void)id; return 0; }\n"


def build_no_decoder(work):
    source = os.path.join(work, "no_decoder.c")
    library = os.path.join(work, "no_decoder.so")
    with open(source, "w") as f:
        f.write(NO_DECODER)
    subprocess.run(["cc", "-shared", "-fPIC", "-o", library, source], check=True)
    return library


def read_once(names):
    for name in names:
        with open(name, "rb") as f:
            while f.read(1 << 20):
                pass


def run(command, env=None):
    """Wall and CPU seconds of one whole process (its children included)."""
    start = time.monotonic()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, env=env,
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


def bench_case(cli, no_decoder, stream, unit, ending, work, count, kind, rounds):
    """Prints the figures of one case."""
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
    undecoded = dict(os.environ, LD_PRELOAD=no_decoder)
    commands = (("join", join, None), ("join, no decode", join, undecoded), ("cat", cat, None),
                ("dd", plain, None))
    read_once(parts)
    for _, command, env in commands:  # a warm-up of each
        run(command, env)
    # 4: joined, with a seam the decode could not prove (a cut inside a picture).
    code = run(join)[2]
    whole = os.path.exists(target) and os.path.getsize(target) == os.path.getsize(stream)
    if code not in (0, 4) or not whole:
        print("%d parts, %s: not joined whole (exit status %d), not measured" % (count, kind, code))
        shutil.rmtree(folder)
        return
    walls = {name: [] for name, _, _ in commands}
    cpus = {name: [] for name, _, _ in commands}
    for _ in range(rounds):
        for name, command, env in commands:
            wall, cpu, _ = run(command, env)
            walls[name].append(wall)
            cpus[name].append(cpu)

    def ratios(a, b):
        return [x / y for x, y in zip(walls[a], walls[b])]

    print("%d parts, %s (%s)" % (count, kind, machine()))
    print("  join / cat              %s" % spread(ratios("join", "cat")))
    print("  join, no decode / cat   %s" % spread(ratios("join, no decode", "cat")))
    print("  join / dd               %s" % spread(ratios("join", "dd")))
    for name, _, _ in commands:
        print("  %-15s wall s %s | cpu s %s" % (name, spread(walls[name]), spread(cpus[name])))
    if count > 1:
        # The decode proofs' CPU: the join's less the join's without them.
        per_seam = [(j - n) / (count - 1) for j, n in zip(cpus["join"], cpus["join, no decode"])]
        print("  decode proof, CPU ms per seam  %s" % spread([1000 * x for x in per_seam]))
    sys.stdout.flush()
    shutil.rmtree(folder)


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
        no_decoder = build_no_decoder(work)
        for name in args.streams.split(","):
            make, unit, ending = STREAMS[name]
            stream = os.path.join(args.media or work, "%s-%d.%s" % (name, args.megabytes, ending))
            if not os.path.exists(stream):
                make(stream, args.megabytes)
            print("%s stream: %d bytes" % (name, os.path.getsize(stream)))
            for kind in args.kinds.split(","):
                for count in counts:
                    bench_case(cli, no_decoder, stream, unit, ending, work, count, kind,
                               args.rounds)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
