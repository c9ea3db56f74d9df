// GOP headers read from the video stream of program and transport streams:
// bytes that only look like one (a PES header's last zeros before a payload
// that begins 01 B8, or audio) are passed over, and one split by a packet
// header is found at its file offset.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/FileIO.h"
#include "core/mpeg/ProgramMap.h"
#include "core/scan/ClockSurvey.h"
#include "core/scan/GopScanner.h"
#include "core/text/TimecodeText.h"
#include "support/ContainerStreams.h"
#include "support/MediaMaker.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"
#include "support/TimecodeText.h"

using namespace morlint;

namespace {

using TBytes = std::vector<std::uint8_t>;

const std::string First = "00:00:01.00", Last = "00:00:03.00", False = "16:03:04.41";

void Put(TBytes& bytes, std::size_t at, const TBytes& what) {
  std::copy(what.begin(), what.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

TBytes Header(const std::string& timecode) {
  const auto h = GopHeaderBytes(timecode);
  return {h.begin(), h.end()};
}

// 01 B8 and the four bytes of a time code: a GOP header without its zeros.
TBytes WithoutZeros(const std::string& timecode) {
  const TBytes h = Header(timecode);
  return {h.begin() + 2, h.end()};
}

// The first index k where the elementary stream's bytes k and k + 1 lie apart
// in the file (a packet header between them), at or after `from`.
std::size_t SplitAfter(const TWrapped& w, std::size_t from) {
  for (std::size_t k = from; k + 1 < w.EsOffsets.size(); ++k)
    if (w.EsOffsets[k + 1] != w.EsOffsets[k] + 1) return k;
  return w.EsOffsets.size();
}

struct TFound {
  TSourceEntry Entry;
  std::uint64_t FalseFound = 0;
};

TFound Survey(const TTempDir& dir, const std::string& name, const TBytes& bytes) {
  const std::string path = dir.Write(name, bytes);
  TRecordingHost host;
  TFound found{SurveySource(path, host), 0};
  found.FalseFound = FindTimecode(path, False, host);
  return found;
}

}  // namespace

// The header data of mplex's packets without a time stamp ends in 00 00; a
// payload that begins 01 B8 then reads as a GOP header to a raw scan.
TEST(ContainerScan, FalseHeadersInPacketHeadersAndAudioArePassedOver) {
  TTempDir dir;
  TBytes es = MakeGopStream(20000, {{0, First}, {15000, Last}});
  Put(es, 6000, WithoutZeros(False));  // a packet will begin here
  TProgramStreamLayout video;
  video.Payloads = {6000, 2000};
  video.HeaderData = {0x00, 0x00};
  const TWrapped inVideo = WrapProgramStream(es, video);

  TProgramStreamLayout audio;
  audio.Audio = Header(False);
  TBytes plain = MakeGopStream(20000, {{0, First}, {15000, Last}});
  const TWrapped inAudio = WrapProgramStream(plain, audio);

  for (const TWrapped* w : {&inVideo, &inAudio}) {
    const std::string path = dir.Write("false.mpg", w->Bytes);
    // A raw look at the bytes does see the false header.
    const auto raw = ReadGopHeadersIndependently(path);
    ASSERT_TRUE(std::any_of(raw.begin(), raw.end(),
                            [](const TGopHeader& h) { return h.Timecode == False; }));
    const TFound found = Survey(dir, "false.mpg", w->Bytes);
    EXPECT_EQ(FirstTimecodeText(found.Entry), First);
    EXPECT_EQ(found.Entry.FirstPos, w->EsOffsets[7] + 1);
    EXPECT_EQ(LastTimecodeText(found.Entry), Last);
    EXPECT_EQ(found.Entry.LastPos, w->EsOffsets[15007] + 1);
    EXPECT_EQ(found.FalseFound, 0u);
  }
}

TEST(ContainerScan, AHeaderSplitByAPacketHeaderIsFoundAtItsOffset) {
  TTempDir dir;
  struct TCase {
    std::string What;
    std::function<TWrapped(const TBytes&)> Wrap;
  };
  const TCase cases[] = {
      {"MPEG-2 pack and PES",
       [](const TBytes& es) {
         return WrapProgramStream(es, {false, {2000}, {}, {}});
       }},
      {"MPEG-1 pack and PES",
       [](const TBytes& es) {
         return WrapProgramStream(es, {true, {2000}, {}, {}});
       }},
      {"188-byte packets", [](const TBytes& es) { return WrapTransportStream(es, {}); }},
      {"188-byte packets with adaptation fields",
       [](const TBytes& es) {
         return WrapTransportStream(es, {188, 0x100, 0x02, 1, 8});
       }},
      {"192-byte packets", [](const TBytes& es) { return WrapTransportStream(es, {192}); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Where the packets split the stream, from a first wrapping of it.
    const TBytes probe = MakeGopStream(20000, {{0, First}});
    const std::size_t split = SplitAfter(c.Wrap(probe), 9000);
    for (const std::size_t before : {1, 2, 3, 5, 7}) {  // bytes of the header before the split
      const std::size_t at = split + 1 - before;
      const TBytes es = MakeGopStream(20000, {{0, First}, {at, Last}});
      const TWrapped w = c.Wrap(es);
      ASSERT_EQ(SplitAfter(w, 9000), split);
      const TFound found = Survey(dir, "split.mpg", w.Bytes);
      EXPECT_EQ(FirstTimecodeText(found.Entry), First) << before;
      EXPECT_EQ(LastTimecodeText(found.Entry), Last) << before;
      EXPECT_EQ(found.Entry.LastPos, w.EsOffsets[at + 7] + 1) << before;
    }
  }
}

// In a container a start code of the video is real; one whose time code no
// GOP header can hold (marker bit clear, 24 hours) is no header there. A
// bare file keeps taking the fields as read.
TEST(ContainerScan, ImpossibleTimecodesAreNoHeadersInAContainer) {
  TTempDir dir;
  TBytes es = MakeGopStream(20000, {{0, First}, {15000, Last}});
  TBytes markerClear = Header("00:00:02.00");
  markerClear[5] &= ~0x08;
  Put(es, 16000, markerClear);
  Put(es, 17000, Header("24:00:00.00"));
  const TFound wrapped = Survey(dir, "ps.mpg", WrapProgramStream(es, {}).Bytes);
  EXPECT_EQ(LastTimecodeText(wrapped.Entry), Last);
  const TFound bare = Survey(dir, "bare.mpg", es);
  EXPECT_EQ(LastTimecodeText(bare.Entry), "24:00:00.00");
}

// Cuts of one program stream next to false headers: the first part ends just
// after one, the second begins just before one. Read raw, they would become
// the parts' last and first time codes; read from the video, the parts join
// back byte for byte.
TEST(ContainerScan, CutsNextToFalseHeadersJoinBack) {
  TTempDir dir;
  std::vector<TGopHeader> gops;
  for (int i = 0; i < 30; ++i) {
    char timecode[16];
    std::snprintf(timecode, sizeof timecode, "00:00:%02d.00", i);
    gops.push_back({static_cast<std::uint64_t>(i) * 40000 + 500, timecode});
  }
  TBytes es = MakeGopStream(1200000, gops, 5);
  TProgramStreamLayout layout;
  layout.Payloads = {2000};
  layout.HeaderData = {0x00, 0x00};
  // Packets begin every 2000 bytes of the stream; false headers at two of them.
  Put(es, 2000 * 300, WithoutZeros(False));
  Put(es, 2000 * 200, WithoutZeros("06:31:63.60"));
  const TWrapped w = WrapProgramStream(es, layout);
  const std::uint64_t aEnd = w.EsOffsets[2000 * 300 + 5] + 1;  // just after the false header
  const std::uint64_t bBegin = w.EsOffsets[2000 * 200] - 20;   // just before the other one
  const std::string a = dir.Write("a.mpg", {w.Bytes.begin(), w.Bytes.begin() + aEnd});
  const std::string b = dir.Write("b.mpg", {w.Bytes.begin() + bBegin, w.Bytes.end()});
  TSession session;
  TRecordingHost host;
  AddSourceFile(session, b, host);
  AddSourceFile(session, a, host);
  ASSERT_EQ(session.Sources[0].FileName, a);
  EXPECT_NE(LastTimecodeText(session.Sources[0]), False);
  EXPECT_NE(FirstTimecodeText(session.Sources[1]), "06:31:63.60");
  session.TargetFile = dir.File("film.mpg");
  ASSERT_EQ(RunJoin(session, host), TJoinOutcome::Completed);
  EXPECT_TRUE(ReadAll(session.TargetFile) == w.Bytes);
}

// Bytes that look like packets only by their sync bytes: each header that
// fails to parse must not send the reading back over the bytes read before.
// The survey and a search each read the file about once; the clock survey,
// finding no tables, reads no more than their reach twice.
TEST(ContainerScan, GarbageBetweenSyncBytesIsReadAboutOnce) {
  constexpr std::uint64_t Size = 100u << 20;
  TBytes bytes(Size);
  std::mt19937_64 random(31);
  for (std::size_t at = 0; at + 8 <= Size; at += 8) {
    const std::uint64_t r = random();
    std::memcpy(bytes.data() + at, &r, 8);
  }
  for (std::size_t at = 0; at < Size; at += 188) bytes[at] = 0x47;
  TTempDir dir;
  const std::string path = dir.Write("garbage.ts", bytes);
  bytes = {};
  struct TReading {
    const char* Label;
    std::function<void()> Read;
    std::uint64_t Bound;
  };
  TSourceEntry entry;
  const TReading readings[] = {
      {"survey",
       [&] {
         TRecordingHost host;
         entry = SurveySource(path, host);
       },
       Size + Size / 10},
      {"clock survey",
       [&] {
         TRecordingHost host;
         SurveyClock(entry, host);
       },
       2 * ProgramMapReach + TReadFile::DefaultBufferSize},
      {"search",
       [&] {
         TRecordingHost host;
         FindTimecode(path, First, host);
       },
       Size + Size / 10},
  };
  for (const TReading& reading : readings) {
    const std::uint64_t before = TReadFile::TotalBytesRead();
    reading.Read();
    const std::uint64_t read = TReadFile::TotalBytesRead() - before;
    EXPECT_LE(read, reading.Bound) << reading.Label << " read " << read << " bytes";
  }
}
