// Decoding across real cuts of streams that ffmpeg makes in the test run:
// an exact rejoin decodes clean with every frame accounted for; bytes
// missing or doubled at the cut never do; a part damaged in itself is named.

#include "core/decode/DecodeAcross.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/DecodeMedia.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"

namespace morlint {
namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A pack or packet of the video stream, told by its own bytes: the PID
// ffmpeg gives the first stream, or a video PES header near the pack's start.
bool IsVideoUnit(const std::vector<std::uint8_t>& bytes, std::size_t at,
                 const TDecodeMedia& media) {
  const std::size_t unit = media.Unit;
  if (unit != 2048) {
    const std::size_t sync = at + unit - 188;  // after an M2TS packet's prefix
    return bytes[sync] == 0x47 &&
           ((bytes[sync + 1] & 0x1F) << 8 | bytes[sync + 2]) == media.VideoPid;
  }
  for (std::size_t i = at + 12; i < at + 40; ++i)
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) return bytes[i + 3] == 0xE0;
  return false;
}

// The first unit at or after `from` that begins `count` video units in a row.
std::size_t VideoRun(const std::vector<std::uint8_t>& bytes, std::size_t from,
                     const TDecodeMedia& media, int count) {
  const std::size_t unit = media.Unit;
  for (std::size_t at = from / unit * unit; at + unit * count < bytes.size(); at += unit) {
    int run = 0;
    while (run < count && IsVideoUnit(bytes, at + unit * run, media)) ++run;
    if (run == count) return at;
  }
  return bytes.size();
}

enum class TExpect { Clean, NotClean, Broken, EarlierDamaged, LaterDamaged };

struct TCut {
  std::string Name;
  // From the cut `c` (a video unit) and the unit size: the earlier's end and the later's begin.
  std::int64_t EarlierEnd;  // in units from c
  std::int64_t LaterBegin;
  int VideoRunNeeded = 1;
  TExpect Expect = TExpect::Clean;
  // The earlier copy damaged a twentieth of the file (0.3 seconds) before the
  // cut (-1), or the later just after its first random-access point (+1).
  int Damage = 0;
  bool TransportOnly = false;  // a program stream holds no 16 video packs in a row
};

const std::vector<TCut>& CutTable() {
  static const std::vector<TCut> cuts = {
      {"exact", 0, 0},
      {"one unit missing", 0, 1, 1, TExpect::NotClean},
      {"one video unit missing", 0, 1, 1, TExpect::Broken},
      {"16 units missing", 0, 16, 1, TExpect::Broken},
      {"16 video packets missing", 0, 16, 16, TExpect::Broken, 0, true},
      {"one unit doubled", 1, 0, 1, TExpect::NotClean},
      {"earlier damaged", 0, 0, 1, TExpect::EarlierDamaged, -1},
      {"later damaged", 0, 0, 1, TExpect::LaterDamaged, +1},
  };
  return cuts;
}

bool HoldsRandomAccess(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t unit) {
  for (std::size_t i = at; i + 4 < at + unit; ++i)
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 &&
        // a sequence header, x264's SPS, x265's VPS
        (bytes[i + 3] == 0xB3 || bytes[i + 3] == 0x67 || bytes[i + 3] == 0x40))
      return true;
  return false;
}

// Garbles the payload of three video units from the one at or after `at`.
void Damage(std::vector<std::uint8_t>& bytes, std::size_t at, const TDecodeMedia& media) {
  const std::size_t unit = media.Unit;
  for (int garbled = 0; garbled < 3; at += unit) {
    if (!IsVideoUnit(bytes, at, media)) continue;
    for (std::size_t i = at + 64; i < at + unit; ++i) bytes[i] ^= 0x5A;
    ++garbled;
  }
}

std::size_t DamagedUnit(const std::vector<std::uint8_t>& bytes, std::size_t c,
                        const TDecodeMedia& media, int side) {
  const std::size_t unit = media.Unit;
  if (side < 0) return (c - bytes.size() / 20) / unit * unit;
  std::size_t at = c;
  while (!(IsVideoUnit(bytes, at, media) && HoldsRandomAccess(bytes, at, unit))) at += unit;
  return at + unit;
}

TEST(DecodeAcross, EveryCutOfEveryStreamIsJudgedByItsFrames) {
  TTempDir dir;
  for (const TDecodeMedia& media : DecodeMediaTable()) {
    if (!media.Cuts) continue;
    const std::string path = MakeDecodeMedia(media);
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    for (const TCut& cut : CutTable()) {
      if (cut.TransportOnly && media.Unit == 2048) continue;
      SCOPED_TRACE(media.Name + ", " + cut.Name);
      const std::size_t c = VideoRun(bytes, bytes.size() * 11 / 20, media, cut.VideoRunNeeded);
      if (c >= bytes.size()) {
        ADD_FAILURE() << "no cut found";
        continue;
      }
      std::string earlierPath = path, laterPath = path;
      if (cut.Damage != 0) {
        std::vector<std::uint8_t> damaged = bytes;
        Damage(damaged, DamagedUnit(bytes, c, media, cut.Damage), media);
        const std::string copy = dir.File("damaged-" + media.Name);
        WriteBytes(copy, damaged);
        (cut.Damage < 0 ? earlierPath : laterPath) = copy;
      }
      TReadFile earlier(earlierPath), later(laterPath);
      const TSeamDecode decode = DecodeAcross(earlier, c + cut.EarlierEnd * media.Unit, later,
                                              c + cut.LaterBegin * media.Unit);
      std::string streams;
      for (const TStreamDecode& s : decode.Streams)
        streams += " [id " + std::to_string(s.Id) + ": " + std::to_string(s.Frames) + " frames, " +
                   std::to_string(s.Errors) + " errors, " + std::to_string(s.MissingFrames) +
                   " missing, " + std::to_string(s.DoubledFrames) + " doubled]";
      SCOPED_TRACE("verdict " + std::to_string(static_cast<int>(decode.Verdict)) + streams);
      switch (cut.Expect) {
        case TExpect::Clean:
          EXPECT_EQ(decode.Verdict, TDecodeVerdict::Clean);
          EXPECT_GT(decode.Pictures(), 10u);
          ASSERT_EQ(decode.AudioFrames().size(), 1u);
          EXPECT_GT(decode.AudioFrames()[0], 10u);
          for (const TStreamDecode& s : decode.Streams) EXPECT_TRUE(s.Countable);
          break;
        case TExpect::NotClean:
          EXPECT_NE(decode.Verdict, TDecodeVerdict::Clean);
          break;
        case TExpect::Broken:
          EXPECT_EQ(decode.Verdict, TDecodeVerdict::Broken);
          break;
        case TExpect::EarlierDamaged:
          EXPECT_EQ(decode.Verdict, TDecodeVerdict::EarlierDamaged);
          break;
        case TExpect::LaterDamaged:
          EXPECT_EQ(decode.Verdict, TDecodeVerdict::LaterDamaged);
          break;
      }
      EXPECT_LT(decode.BytesRead, 16u << 20);
    }
  }
}

// Where the audio packet (a PES packet) that holds the frame of `seconds`
// begins, and the time of its first frame, as ffprobe reads the stream.
struct TAudioPacket {
  std::uint64_t Offset = 0;
  double Seconds = 0;
};
TAudioPacket AudioPacketAt(const std::string& path, double seconds) {
  const std::string command =
      "ffprobe -v error -select_streams a -show_entries packet=pts_time,pos "
      "-of csv=p=0 '" +
      path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char line[128];
  std::vector<TAudioPacket> frames;  // each frame at the offset of its packet
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    double time = 0;
    unsigned long long pos = 0;
    if (std::sscanf(line, "%lf,%llu", &time, &pos) == 2) frames.push_back({pos, time});
  }
  ::pclose(pipe);
  for (const TAudioPacket& frame : frames) {
    if (frame.Seconds < seconds) continue;
    for (const TAudioPacket& first : frames)
      if (first.Offset == frame.Offset) return first;
  }
  return {};
}

// The packs or packets from the audio of 3.0 seconds to that of 3.2 seconds
// cut out: the audio misses the time between them, and in a program stream
// up to the two frames that the cut leaves without their ends or beginnings
// (at most 64 ms), as its packets need not begin with a frame.
TEST(DecodeAcross, TellsTheTimeThatIsMissing) {
  for (const TDecodeMedia& media : DecodeMediaTable()) {
    if (!media.Cuts) continue;
    SCOPED_TRACE(media.Name);
    const std::string path = MakeDecodeMedia(media);
    const TAudioPacket cut = AudioPacketAt(path, 3.0), resume = AudioPacketAt(path, 3.2);
    ASSERT_GT(resume.Offset, cut.Offset);
    TReadFile earlier(path), later(path);
    const TSeamDecode decode = DecodeAcross(earlier, cut.Offset / media.Unit * media.Unit, later,
                                            resume.Offset / media.Unit * media.Unit);
    EXPECT_EQ(decode.Verdict, TDecodeVerdict::Broken);
    for (const TStreamDecode& stream : decode.Streams)
      if (stream.Kind == TStreamKind::Audio) {
        EXPECT_GT(stream.MissingSeconds, resume.Seconds - cut.Seconds - 0.01);
        EXPECT_LT(stream.MissingSeconds, resume.Seconds - cut.Seconds + 0.07);
      }
    EXPECT_GT(decode.MissingSeconds(), 0.1);
  }
}

// A bare elementary stream: MPEG-2 counted by its GOP time codes and
// temporal_reference, H.264 without times to count by.
TEST(DecodeAcross, BareStreamsAreDecodedAndCountedWhereTheyCanBe) {
  struct TBare {
    std::string Name, Codec, Format;
    bool Countable;
  };
  const std::vector<TBare> bare = {{"decode-es-mpeg2", "mpeg2video", "mpeg2video", true},
                                   {"decode-es-h264", "libx264", "h264", false}};
  for (const TBare& b : bare) {
    SCOPED_TRACE(b.Name);
    const std::string path = MakeStreamWithFfmpeg(
        b.Name, {"-f", "lavfi", "-i", "testsrc=size=352x288:rate=25:duration=6", "-c:v", b.Codec,
                 "-g", "12", "-b:v", "2M", "-f", b.Format});
    const std::uint64_t size = ReadBytes(path).size();
    const std::uint64_t c = size / 2 + 1001;  // any byte: the bytes are the same
    TReadFile earlier(path), later(path);
    const TSeamDecode exact = DecodeAcross(earlier, c, later, c);
    EXPECT_EQ(exact.Verdict, TDecodeVerdict::Clean);
    EXPECT_GT(exact.Pictures(), 10u);
    ASSERT_EQ(exact.Streams.size(), 1u);
    EXPECT_EQ(exact.Streams[0].Countable, b.Countable);
    const TSeamDecode gap = DecodeAcross(earlier, c, later, c + size / 12);
    EXPECT_EQ(gap.Verdict, TDecodeVerdict::Broken);
    if (b.Countable) {
      EXPECT_GT(gap.MissingSeconds(), 0.2);
    }
  }
}

}  // namespace
}  // namespace morlint
