// Parts without usable GOP time codes: H.264 and HEVC transport streams and
// an MPEG-2 program stream whose GOP headers all carry 00:00:00.00, ordered
// by their video clock and joined by the bytes of their overlap.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/FileIO.h"
#include "core/model/Sources.h"
#include "core/mpeg/PesClock.h"
#include "core/mpeg/Timecode.h"
#include "core/text/LogWords.h"
#include "core/text/ReasonText.h"
#include "core/text/TimecodeText.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

// A few seconds with sound, pictures stored out of order (B pictures).
std::vector<std::string> TransportArgs(const std::string& source,
                                       const std::vector<std::string>& video) {
  std::vector<std::string> args = {
      "-f", "lavfi", "-i", source + "=size=640x360:rate=25:duration=5",
      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=5"};
  args.insert(args.end(), video.begin(), video.end());
  for (const char* arg :
       {"-g", "25", "-b:v", "1500k", "-c:a", "mp2", "-flags:a", "+bitexact", "-f", "mpegts"})
    args.push_back(arg);
  return args;
}

const std::vector<std::string> H264 = {"-c:v", "libx264", "-preset", "veryfast", "-bf", "2"};
const std::vector<std::string> Hevc = {
    "-c:v",      "libx265",      "-preset",
    "ultrafast", "-x265-params", "log-level=error:pools=none:frame-threads=1"};

std::string H264Stream() {
  return MakeStreamWithFfmpeg("clock-h264", TransportArgs("testsrc", H264));
}
std::string OtherH264Stream() {
  return MakeStreamWithFfmpeg("clock-h264-other", TransportArgs("testsrc2", H264));
}
std::string HevcStream() {
  return MakeStreamWithFfmpeg("clock-hevc", TransportArgs("testsrc", Hevc));
}

// An MPEG-2 program stream whose every GOP header carries 00:00:00.00.
std::string ZeroTimecodeStream(const TTempDir& dir) {
  const std::string made = MakeRealStream({"clock-mpeg2", "pal-svcd", 6, ""});
  std::vector<std::uint8_t> bytes = ReadAll(made);
  for (const TGopHeader& header : ReadGopHeadersIndependently(made)) {
    // Keep the marker bit and the closed and broken flags; clear the rest.
    std::uint8_t* code = bytes.data() + header.Offset + 4;
    code[0] = 0;
    code[1] = 0x08;
    code[2] = 0;
    code[3] &= 0x7F;
  }
  return dir.Write("zero.mpg", bytes);
}

struct TCut {
  double Begin, End;  // fractions of the size
};

struct TClockJoin {
  // Dir is declared before Original so that it is already built when the constructor passes it to
  // `make`; reordering these fields would hand `make` an unconstructed directory.
  TTempDir Dir;
  TSession Session;
  TRecordingHost AddHost, Host;
  std::string Original;
  std::uint64_t Size = 0;
  // The zero and one fractions bypass this rounding and the shift in At, so a part's outer ends
  // are always the file's true start and end.
  std::uint64_t Align = 1;  // cuts are rounded down to this many bytes
  std::uint64_t Shift = 0;  // and then moved on by this many

  explicit TClockJoin(const std::function<std::string(const TTempDir&)>& make)
      : Original(make(Dir)), Size(std::filesystem::file_size(Original)) {}

  // Maps a fraction of the original's size to a byte offset. For example, with Size 1,000,000 and
  // fraction 0.55, packet cuts (Align 188, Shift 0) give 550000 / 188 = 2925, and 2925 × 188 =
  // 549,900. Byte cuts (Align 1, Shift 1001) give 551,001 instead.
  std::uint64_t At(double fraction) const {
    if (fraction <= 0) return 0;
    if (fraction >= 1) return Size;
    return static_cast<std::uint64_t>(fraction * static_cast<double>(Size)) / Align * Align + Shift;
  }
  // Cuts the parts and adds them in `order`.
  void AddCuts(const std::vector<TCut>& cuts, const std::vector<std::size_t>& order) {
    // Parts are named part0, part1 and so on in stream order, whatever order they are added in.
    // The test compares Sources against these names to see that adding them sorted the parts back
    // into stream order.
    std::vector<std::string> parts;
    for (std::size_t k = 0; k < cuts.size(); ++k) {
      parts.push_back(Dir.File("part" + std::to_string(k)));
      CopyRange(Original, At(cuts[k].Begin), At(cuts[k].End), parts.back());
    }
    for (std::size_t k : order) AddSourceFile(Session, parts[k], AddHost);
  }
  // RunJoin only creates the target when it completes, which is what the gap and two-film tests
  // check by its absence.
  TJoinOutcome Join() {
    Session.TargetFile = Dir.File("film");
    return RunJoin(Session, Host);
  }
  bool Logged(const std::string& line) const {
    return std::find(Host.Lines.begin(), Host.Lines.end(), line) != Host.Lines.end();
  }
};

struct TStreamKind {
  const char* What;
  std::function<std::string(const TTempDir&)> Make;
  std::uint64_t Packet;  // cuts "at packets" fall on multiples of this
};

// The third kind is made by MakeRealStream with its GOP time codes zeroed, so its clock alone has
// to order it. Every kind writes its stream in its own way, which is why each one carries its own
// packet size.
const TStreamKind Kinds[] = {
    {"H.264 transport stream", [](const TTempDir&) { return H264Stream(); }, 188},
    {"HEVC transport stream", [](const TTempDir&) { return HevcStream(); }, 188},
    {"MPEG-2 program stream with one time code", ZeroTimecodeStream, 2324},
};

}  // namespace

TEST(ClockJoin, PartsOrderedByTheirClockJoinBackByteForByte) {
  struct TCase {
    const char* What;
    std::vector<TCut> Cuts;          // in stream order
    std::vector<std::size_t> Order;  // as they are added
    bool AtPackets;
    std::vector<TSeamKind> Seams;
  };
  // The first two cases overlap by about a fifth of the file. "follow-on split" meets exactly at
  // 0.5 with no shared byte. The three-part case has an overlap from 0.3 to 0.45 followed by an
  // exact meeting at 0.7, which gives one seam of each kind.
  const TCase cases[] = {
      {"overlap at bytes",
       {{0, 0.62}, {0.41, 1}},
       {1, 0},
       false,
       {TSeamKind::OverlapAfterLastHeader}},
      {"overlap at packets",
       {{0, 0.55}, {0.3, 1}},
       {1, 0},
       true,
       {TSeamKind::OverlapAfterLastHeader}},
      {"follow-on split", {{0, 0.5}, {0.5, 1}}, {1, 0}, true, {TSeamKind::FollowsOn}},
      {"three parts shuffled",
       {{0, 0.45}, {0.3, 0.7}, {0.7, 1}},
       {2, 0, 1},
       false,
       {TSeamKind::OverlapAfterLastHeader, TSeamKind::FollowsOn}},
  };
  for (const TStreamKind& kind : Kinds)
    for (const TCase& c : cases) {
      const std::string what = std::string(kind.What) + ": " + c.What;
      TClockJoin j(kind.Make);
      // In byte mode the extra 1001 bytes push each inner cut off any packet boundary, so the
      // parts begin and end inside a packet.
      j.Align = c.AtPackets ? kind.Packet : 1;
      j.Shift = c.AtPackets ? 0 : 1001;
      j.AddCuts(c.Cuts, c.Order);
      ASSERT_EQ(j.Session.Sources.size(), c.Cuts.size()) << what;
      for (std::size_t k = 0; k < c.Cuts.size(); ++k) {
        const TSourceEntry& entry = j.Session.Sources[k];
        EXPECT_EQ(entry.FileName, j.Dir.File("part" + std::to_string(k))) << what;
        // Every part must be placed by its clock, and its first time code must be shown as a PTS
        // rather than as a GOP time code.
        EXPECT_TRUE(OrderedByClock(entry)) << what;
        EXPECT_EQ(FirstTimecodeText(entry).rfind("PTS ", 0), 0u)
            << what << " " << FirstTimecodeText(entry);
      }
      // The clock-order notice is expected exactly once per session, not once for each part added.
      EXPECT_EQ(std::count(j.AddHost.Lines.begin(), j.AddHost.Lines.end(), ClockOrderLine()), 1)
          << what;
      ASSERT_TRUE(CheckSources(j.Session.Sources)) << what;
      std::vector<TSeamList> shown;
      ASSERT_EQ(j.Join(), TJoinOutcome::Completed) << what;
      EXPECT_EQ(Sha256Of(j.Session.TargetFile), Sha256Of(j.Original)) << what;
      // The "Überlappung geprüft" line must appear exactly when a case has an overlap seam. A join
      // made only of follow-on seams must not log it.
      const bool overlaps =
          std::count(c.Seams.begin(), c.Seams.end(), TSeamKind::OverlapAfterLastHeader) > 0;
      EXPECT_EQ(std::any_of(j.Host.Lines.begin(), j.Host.Lines.end(),
                            [](const std::string& line) {
                              return line.rfind("Überlappung geprüft: ", 0) == 0;
                            }),
                overlaps)
          << what;
    }
}

TEST(ClockJoin, AGapIsRefusedAndNothingIsWritten) {
  for (const TStreamKind& kind : Kinds) {
    TClockJoin j(kind.Make);
    // The bytes from 0.4 to 0.6 are in neither part. CheckSources still passes, because the order
    // is fine, but the join must stop with Gap.
    j.AddCuts({{0, 0.4}, {0.6, 1}}, {0, 1});
    ASSERT_TRUE(CheckSources(j.Session.Sources)) << kind.What;
    EXPECT_EQ(j.Join(), TJoinOutcome::Gap) << kind.What;
    EXPECT_FALSE(std::filesystem::exists(j.Session.TargetFile)) << kind.What;
  }
}

TEST(ClockJoin, TwoFilmsWhoseClocksOverlapAreRefused) {
  TClockJoin j([](const TTempDir&) { return H264Stream(); });
  const std::string a = j.Dir.File("a"), b = j.Dir.File("b");
  // Both offsets come from the first film's size, and b is cut from the second film. The two
  // clocks cover the same span from 0.4 to 0.6 while the bytes there differ, so no seam is found.
  CopyRange(j.Original, 0, j.At(0.6), a);
  const std::string other = OtherH264Stream();
  CopyRange(other, j.At(0.4), std::filesystem::file_size(other), b);
  AddSourceFile(j.Session, a, j.AddHost);
  AddSourceFile(j.Session, b, j.AddHost);
  ASSERT_TRUE(CheckSources(j.Session.Sources));
  EXPECT_EQ(j.Join(), TJoinOutcome::SeamNotFound);
  EXPECT_EQ(j.Host.Lines.back(), DifferentRecordingsText(a, b) + " Der Vorgang wird abgebrochen.");
  EXPECT_FALSE(std::filesystem::exists(j.Session.TargetFile));
}

TEST(ClockJoin, APartWithTimeCodesAndOneWithoutFormNoChain) {
  TClockJoin j([](const TTempDir&) { return H264Stream(); });
  // This MPEG-2 part keeps its GOP time codes, while the H.264 part has none. The check reports
  // the mismatch at the second entry of the sorted list.
  AddSourceFile(j.Session, MakeRealStream({"clock-mpeg2", "pal-svcd", 6, ""}), j.AddHost);
  AddSourceFile(j.Session, j.Original, j.AddHost);
  const TChainCheck check = CheckSources(j.Session.Sources);
  EXPECT_EQ(check.Fault, TChainFault::MixedClocks);
  EXPECT_EQ(check.Index, 1u);
  EXPECT_EQ(j.Join(), TJoinOutcome::NotAChain);
}

TEST(ClockOrder, FirstPtsOrdersThePartsAcrossTheClocksWrap) {
  const auto entry = [](const std::string& name, std::uint64_t first, std::uint64_t last) {
    TSourceEntry e;
    e.FileName = name;
    e.FirstPts = first;
    e.LastPts = last;
    return e;
  };
  // PtsWrap minus 5,400,000 ticks (60 s at 90 kHz). Part a runs from here to one minute past the
  // wrap, and part b starts at 2,700,000 (30 s), so a still sorts first.
  const std::uint64_t nearWrap = PtsWrap - 90000 * 60;  // a minute before the wrap
  struct TCase {
    const char* What;
    std::vector<TSourceEntry> Added;
    std::vector<std::string> Order;
    TChainFault Fault;
  };
  const TCase cases[] = {
      {"across the wrap",
       {entry("b", 90000 * 30, 90000 * 300), entry("a", nearWrap, PtsWrap + 90000 * 60)},
       {"a", "b"},
       TChainFault::None},
      {"same start",
       {entry("a", 900, 90000), entry("b", 900, 180000)},
       {"a", "b"},
       TChainFault::SameStart},
      {"inside the other",
       {entry("b", 9000, 18000), entry("a", 900, 180000)},
       {"a", "b"},
       TChainFault::NotLater},
  };
  for (const TCase& c : cases) {
    TSourceList sources;
    // Sorting after every push checks that the order holds at each step of adding, not only once
    // the list is complete.
    for (const TSourceEntry& e : c.Added) {
      sources.push_back(e);
      SortSources(sources);
    }
    std::vector<std::string> names;
    for (const TSourceEntry& e : sources) names.push_back(e.FileName);
    EXPECT_EQ(names, c.Order) << c.What;
    EXPECT_EQ(CheckSources(sources).Fault, c.Fault) << c.What;
  }
  // (10 × 60 + 2) × 60 + 15 = 36,135 s, which is 3,252,150,000 ticks. Adding 36,000 ticks (0.4 s)
  // gives the hundredths ".40".
  EXPECT_EQ(FormatClock(((10 * 60 + 2) * 60 + 15) * std::uint64_t{90000} + 36000),
            "PTS 10:02:15.40");
}

TEST(ClockJoin, AnOverlapThatAgreesOnlyInPartJoinsWithAWarning) {
  TClockJoin j([](const TTempDir&) { return H264Stream(); });
  const std::string a = j.Dir.File("a"), b = j.Dir.File("b");
  CopyRange(j.Original, 0, j.At(0.6), a);
  CopyRange(j.Original, j.At(0.4), j.Size, b);
  // One byte of the later part, well inside the overlap, differs.
  std::vector<std::uint8_t> later = ReadAll(b);
  // The index is relative to b's start, so the flipped byte sits at the original's 0.5 mark,
  // inside the overlap from 0.4 to 0.6. The overlap then agrees only in part.
  later[static_cast<std::size_t>(j.At(0.5) - j.At(0.4))] ^= 0xFF;
  WriteAll(b, later);
  AddSourceFile(j.Session, a, j.AddHost);
  AddSourceFile(j.Session, b, j.AddHost);
  EXPECT_EQ(j.Join(), TJoinOutcome::CompletedUnproven);
  EXPECT_TRUE(std::any_of(j.Host.Lines.begin(), j.Host.Lines.end(), [&](const std::string& line) {
    return line.rfind(WarningPrefix + "Die Naht zwischen " + a + " und " + b +
                          " ist nicht bewiesen: sie stimmen nur in ",
                      0) == 0;
  }));
}

// The input is played 40 times (one run plus 39 loops) and copied without re-encoding. The read
// counter is sampled around AddSourceFile alone, so the check sees only what the survey read. It
// must stay under a quarter of the file, showing that only the ends are read.
TEST(ClockSurvey, AnH264PartIsReadAtItsEndsOnly) {
  // Forty times the stream, its clock running on: about 22 MB.
  const std::string part = MakeStreamWithFfmpeg(
      "clock-h264-long", {"-stream_loop", "39", "-i", H264Stream(), "-c", "copy", "-f", "mpegts"});
  const std::uint64_t size = std::filesystem::file_size(part);
  TSession session;
  TRecordingHost host;
  const std::uint64_t before = TReadFile::TotalBytesRead();
  AddSourceFile(session, part, host);
  const std::uint64_t read = TReadFile::TotalBytesRead() - before;
  ASSERT_TRUE(OrderedByClock(session.Sources.at(0)));
  EXPECT_LT(read, size / 4) << read << " of " << size;
}
