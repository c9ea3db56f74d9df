// Whether the container runs on across a cut, on real streams cut apart and
// put back together: exactly, with whole sectors or packets missing, with a
// pack or a packet doubled. Where the stream counts its bytes (NAV sectors,
// a constant rate) every missing or doubled byte shows; where it does not,
// the check says only that the packets run on.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/io/FileIO.h"
#include "core/seams/ContainerRun.h"
#include "support/MediaMaker.h"
#include "support/ShellMedia.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

const std::string Video = "testsrc=size=352x288:rate=25:duration=8";
const std::string DvdVideo = "testsrc=size=720x576:rate=25:duration=8";
const std::string Sound = "sine=frequency=440:sample_rate=48000:duration=8";

std::string FfmpegDvd() {
  return MakeStreamWithFfmpeg("run-ffmpeg-dvd",
                              {"-f", "lavfi", "-i", DvdVideo, "-f", "lavfi", "-i", Sound, "-target",
                               "pal-dvd", "-flags:a", "+bitexact", "-t", "8"});
}
std::string FfmpegMpeg() {
  return MakeStreamWithFfmpeg(
      "run-ffmpeg-mpeg",
      {"-f",   "lavfi", "-i",   Video, "-f",       "lavfi",     "-i", Sound,  "-c:v", "mpeg2video",
       "-b:v", "2M",    "-c:a", "mp2", "-flags:a", "+bitexact", "-f", "mpeg", "-t",   "8"});
}
std::string FfmpegTs(bool constantRate) {
  std::vector<std::string> args = {
      "-f",   "lavfi", "-i",   Video, "-f",       "lavfi",     "-i", Sound,    "-c:v", "mpeg2video",
      "-b:v", "2M",    "-c:a", "mp2", "-flags:a", "+bitexact", "-f", "mpegts", "-t",   "8"};
  if (constantRate)
    for (const char* a : {"-maxrate", "2M", "-bufsize", "1M", "-muxrate", "3M"}) args.push_back(a);
  return MakeStreamWithFfmpeg(constantRate ? "run-ffmpeg-cbr-ts" : "run-ffmpeg-vbr-ts", args);
}
// mpeg2enc and mplex: a VCD (2,324-byte sectors, audio padded with zeros) and
// a DVD title file with numbered NAV packs by dvdauthor.
const std::string Raw = "ffmpeg -nostdin -loglevel error -f lavfi -i ";
std::string MplexVcd() {
  return MakeStreamWithScript(
      "run-mplex-vcd.mpg",
      Raw + Video + " -f yuv4mpegpipe -pix_fmt yuv420p - | mpeg2enc -f 1 -o v.m1v; " + Raw +
          "sine=sample_rate=44100:duration=8 -c:a mp2 -b:a 224k -f mp2 a.mp2; " +
          "mplex -f 1 -o \"$OUT\" v.m1v a.mp2");
}
std::string DvdauthorVob() {
  return MakeStreamWithScript(
      "run-dvdauthor.vob",
      Raw + DvdVideo + " -f yuv4mpegpipe -pix_fmt yuv420p - | mpeg2enc -f 8 -o v.m2v; " + Raw +
          Sound + " -c:a mp2 -b:a 224k -f mp2 a.mp2; mplex -f 8 -o m.mpg v.m2v a.mp2; " +
          "VIDEO_FORMAT=PAL dvdauthor -o d -t m.mpg; cp d/VIDEO_TS/VTS_01_1.VOB \"$OUT\"");
}
// The ffmpeg DVD stream with its pack headers taken out but every 400 KB, as
// GStreamer's and VLC's muxers write them.
std::string SparsePacks() {
  TTempDir dir;
  const std::vector<std::uint8_t> in = ReadAll(FfmpegDvd());
  std::vector<std::uint8_t> out;
  std::size_t lastKept = 0;
  for (std::size_t at = 0; at < in.size();) {
    const std::uint8_t code = in[at + 3];
    std::size_t length = 0;
    if (code == 0xBA)
      length = 14 + (in[at + 13] & 7);
    else if (code == 0xB9)
      length = 4;
    else
      length = 6 + (std::size_t{in[at + 4]} << 8 | in[at + 5]);
    const bool dropped = (code == 0xBA || code == 0xBB) && at != 0 && at - lastKept < 400000;
    if (code == 0xBA && !dropped) lastKept = at;
    if (!dropped) out.insert(out.end(), in.begin() + at, in.begin() + at + length);
    at += length;
  }
  // Written and renamed, so that a test process beside this one never reads half of it.
  const std::string path = std::string(MORLINT_TEST_MEDIA_DIR) + "/run-sparse-packs.mpg";
  const std::string temp = dir.Write("sparse.mpg", out);
  std::filesystem::copy_file(temp, path + ".tmp",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::rename(path + ".tmp", path);
  return path;
}

// A way to cut a stream: the earlier part ends at `cut`, the later begins at
// `cut + skip` (negative: before the cut, bytes doubled).
enum class TPlace { PackStart, InsidePacket, VideoPackets, NullPackets };
struct TCut {
  std::string What;
  TPlace Place;
  std::int64_t Units;  // sectors or packets skipped (negative: doubled); bytes for InsidePacket
};

struct TStream {
  std::string Name;
  std::function<std::string()> Make;
  std::size_t Unit;    // a pack or packet
  bool CountsPackets;  // a rule counts whole packs or packets
  std::vector<TCut> Cuts;
};

std::vector<TCut> ProgramCuts() {
  return {{"rejoined", TPlace::PackStart, 0},
          {"1 sector missing", TPlace::PackStart, 1},
          {"2 sectors missing", TPlace::PackStart, 2},
          {"3 sectors missing", TPlace::PackStart, 3},
          {"8 sectors missing", TPlace::PackStart, 8},
          {"a pack doubled", TPlace::PackStart, -1},
          {"100 bytes missing", TPlace::InsidePacket, 100}};
}
std::vector<TCut> TransportCuts(bool constantRate) {
  std::vector<TCut> cuts = {{"rejoined", TPlace::VideoPackets, 0},
                            {"1 video packet missing", TPlace::VideoPackets, 1},
                            {"15 video packets missing", TPlace::VideoPackets, 15},
                            {"16 video packets missing", TPlace::VideoPackets, 16},
                            {"17 video packets missing", TPlace::VideoPackets, 17},
                            {"32 video packets missing", TPlace::VideoPackets, 32},
                            {"a packet doubled", TPlace::VideoPackets, -1},
                            {"100 bytes missing", TPlace::InsidePacket, 100}};
  if (constantRate) {
    cuts.push_back({"10 null packets missing", TPlace::NullPackets, 10});
    cuts.push_back({"12 null packets doubled", TPlace::NullPackets, -12});
  }
  return cuts;
}

std::vector<TStream> Streams() {
  return {
      {"ffmpeg DVD", FfmpegDvd, 2048, false, ProgramCuts()},
      {"ffmpeg MPEG-2 PS", FfmpegMpeg, 2048, false, ProgramCuts()},
      {"mplex VCD", MplexVcd, 2324, true, ProgramCuts()},
      {"dvdauthor VOB", DvdauthorVob, 2048, true, ProgramCuts()},
      {"sparse pack headers",
       SparsePacks,
       0,
       false,
       {{"rejoined", TPlace::InsidePacket, 0}, {"100 bytes missing", TPlace::InsidePacket, 100}}},
      {"ffmpeg TS", [] { return FfmpegTs(false); }, 188, false, TransportCuts(false)},
      {"ffmpeg constant-rate TS", [] { return FfmpegTs(true); }, 188, true, TransportCuts(true)},
  };
}

int PidAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (b[at + 1] & 0x1F) << 8 | b[at + 2];
}

// Where the stream is cut: from the middle on, the first place that fits.
std::size_t CutPlace(const std::vector<std::uint8_t>& b, const TStream& s, const TCut& c) {
  const std::size_t middle = b.size() / 2;
  if (c.Place == TPlace::PackStart) {
    for (std::size_t at = middle / s.Unit * s.Unit; at + 4 < b.size(); at += s.Unit)
      if (b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 1 && b[at + 3] == 0xBA) return at;
  }
  if (c.Place == TPlace::InsidePacket) return middle + 1000;
  const int wanted = c.Place == TPlace::NullPackets ? 0x1FFF : 0x100;
  const std::size_t run = c.Place == TPlace::NullPackets ? 24 : 34;
  for (std::size_t at = middle / 188 * 188; at + run * 188 < b.size(); at += 188) {
    bool all = true;
    for (std::size_t i = 0; i < run && all; ++i) all = PidAt(b, at + i * 188) == wanted;
    if (all) return at + 188 * (run / 2);
  }
  ADD_FAILURE() << "no place to cut";
  return middle;
}

struct TCount {
  int Seen = 0, Caught = 0;
};

}  // namespace

TEST(ContainerRun, RealStreamsCutApartAndPutBackTogether) {
  std::map<std::string, TCount> byRule;
  std::vector<std::string> unseen;
  for (const TStream& s : Streams()) {
    const std::string path = s.Make();
    const std::vector<std::uint8_t> bytes = ReadAll(path);
    for (const TCut& c : s.Cuts) {
      SCOPED_TRACE(s.Name + ", " + c.What);
      const std::size_t cut = CutPlace(bytes, s, c);
      const std::int64_t skip =
          c.Place == TPlace::InsidePacket ? c.Units : c.Units * static_cast<std::int64_t>(s.Unit);
      TTempDir dir;
      const std::string a = dir.Write("a", {bytes.begin(), bytes.begin() + cut});
      const std::string b =
          dir.Write("b", {bytes.begin() + static_cast<std::ptrdiff_t>(cut) + skip, bytes.end()});
      const TOpenFile earlier(a), later(b);
      const TContainerRun run = CheckContainerRun(earlier, later, {cut, 0});
      const bool packetWhole = c.Place != TPlace::InsidePacket;
      if (skip == 0) {
        EXPECT_EQ(run.Verdict, TRunVerdict::RunsOn);
        EXPECT_EQ(run.BytesCounted, s.CountsPackets);
        continue;
      }
      // Cut inside a packet, or a counter that steps wrong: always seen. Whole
      // packs or 16 packets: only where a rule counts them.
      const bool counterSees =
          s.Unit == 188 && c.Place == TPlace::VideoPackets && c.Units % 16 != 0;
      const bool seen = !packetWhole || s.CountsPackets || counterSees ||
                        (c.Units < 0 && s.Unit != 188 && s.Unit != 0);
      ++byRule[s.Name].Seen;
      if (!seen) {
        EXPECT_EQ(run.Verdict, TRunVerdict::RunsOn);
        EXPECT_FALSE(run.BytesCounted);
        unseen.push_back(s.Name + ": " + c.What);
        continue;
      }
      ++byRule[s.Name].Caught;
      EXPECT_EQ(run.Verdict, skip > 0 ? TRunVerdict::Breaks : TRunVerdict::Doubled);
      if (packetWhole && (s.CountsPackets || c.Units < 0) && c.Units % 16 != 15) {
        EXPECT_EQ(run.MissingBytes, skip) << static_cast<int>(run.Rule);
      }
      std::cout << s.Name << ", " << c.What << ": rule " << static_cast<int>(run.Rule) << "\n";
    }
  }
  for (const auto& [name, count] : byRule)
    std::cout << name << ": " << count.Caught << " of " << count.Seen << " faults seen\n";
  for (const std::string& u : unseen) std::cout << "not seen by the container: " << u << "\n";
}
