// Joins of real streams whose parts follow on, overlap by less than a GOP,
// or leave a gap: cut at sectors, packets and arbitrary bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/FileIO.h"
#include "core/seams/FollowOn.h"
#include "support/MediaMaker.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

const std::string Picture = "testsrc2=size=720x576:rate=25";
const std::string Tone = "sine=frequency=440:sample_rate=48000";

// A PAL DVD program stream with sound.
std::string PalDvd() {
  return MakeStreamWithFfmpeg("seam-pal-dvd", {"-f", "lavfi", "-i", Picture, "-f", "lavfi", "-i",
                                               Tone, "-t", "8", "-target", "pal-dvd"});
}

// NTSC with drop-frame time codes that cross a minute.
std::string NtscDropFrame() {
  return MakeStreamWithFfmpeg(
      "seam-ntsc-df", {"-f", "lavfi", "-i", "testsrc2=size=720x480:rate=30000/1001", "-f", "lavfi",
                       "-i", Tone, "-t", "8", "-target", "ntsc-dvd", "-timecode", "00:00:55;00"});
}

// An MPEG-2 transport stream with sound.
std::string TransportStream() {
  return MakeStreamWithFfmpeg(
      "seam-mpeg2-ts", {"-f", "lavfi", "-i", Picture, "-f", "lavfi", "-i", Tone, "-t", "8", "-c:v",
                        "mpeg2video", "-b:v", "5M", "-c:a", "mp2", "-f", "mpegts"});
}

// The parts of one join: byte ranges of the original, and the order in which
// they are added.
struct TPieces {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> Ranges;
  std::vector<std::size_t> Order;
};

struct TSeamJoin {
  TTempDir Dir;
  TSession Session;
  TRecordingHost Host;
  std::string Original;
  std::uint64_t Size;
  std::vector<std::string> Parts;

  explicit TSeamJoin(const std::string& original)
      : Original(original), Size(std::filesystem::file_size(original)) {}

  // Cuts the pieces, adds them in their order and joins them into a target
  // that holds an old film; the outcome.
  TJoinOutcome Join(const TPieces& pieces) {
    for (std::size_t k = 0; k < pieces.Ranges.size(); ++k) {
      Parts.push_back(Dir.File("part" + std::to_string(k) + ".mpg"));
      CopyRange(Original, pieces.Ranges[k].first, pieces.Ranges[k].second, Parts.back());
    }
    for (const std::size_t k : pieces.Order) {
      TRecordingHost quiet;
      AddSourceFile(Session, Parts[k], quiet);
    }
    Session.TargetFile = Dir.File("film.mpg");
    WriteAll(Session.TargetFile, {'o', 'l', 'd'});
    return RunJoin(Session, Host);
  }
  bool Logged(const std::string& line) const {
    return std::find(Host.Lines.begin(), Host.Lines.end(), line) != Host.Lines.end();
  }
  std::string Log() const {
    std::string all;
    for (const std::string& line : Host.Lines) all += line + "\n";
    return all;
  }
};

// Cuts at `fractions` of the size, rounded down to a multiple of `unit`
// (1: any byte) and moved by `shift`: the parts follow on.
TPieces FollowingParts(std::uint64_t size, const std::vector<double>& fractions, std::uint64_t unit,
                       std::uint64_t shift, std::vector<std::size_t> order) {
  TPieces pieces;
  std::uint64_t begin = 0;
  for (const double fraction : fractions) {
    const std::uint64_t end = static_cast<std::uint64_t>(fraction * size) / unit * unit + shift;
    pieces.Ranges.push_back({begin, end});
    begin = end;
  }
  pieces.Ranges.push_back({begin, size});
  pieces.Order = std::move(order);
  return pieces;
}

// What proved it follows: the packets, the time stamps and the decode across the seam.
const std::string FollowsOnLine =
    "Schließt lückenlos an: Paketfolge und Zeitstempel laufen weiter, über die Naht dekodiert: ";

bool FollowsOn(const std::string& line) {
  return line.rfind(FollowsOnLine, 0) == 0 && line.find(" ohne Fehler.") != std::string::npos;
}

}  // namespace

TEST(SeamKinds, PartsThatFollowOnJoinBackInAnyOrder) {
  struct TCase {
    const char* What;
    std::string (*Stream)();
    std::vector<double> Cuts;
    std::uint64_t Unit;
    std::uint64_t Shift;
    std::vector<std::size_t> Order;
  };
  const TCase cases[] = {
      {"PAL DVD at sectors, two parts", PalDvd, {0.5}, 2048, 0, {1, 0}},
      {"PAL DVD at sectors, four parts", PalDvd, {0.2, 0.45, 0.8}, 2048, 0, {2, 0, 3, 1}},
      {"PAL DVD at any byte, three parts", PalDvd, {0.3, 0.64}, 1, 777, {1, 2, 0}},
      {"NTSC drop-frame at sectors", NtscDropFrame, {0.35, 0.7}, 2048, 0, {2, 1, 0}},
      {"NTSC drop-frame at any byte", NtscDropFrame, {0.55}, 1, 13, {1, 0}},
      {"transport stream at packets", TransportStream, {0.25, 0.6}, 188, 0, {1, 0, 2}},
      {"transport stream at any byte", TransportStream, {0.4, 0.77}, 1, 101, {2, 1, 0}},
  };
  for (const TCase& c : cases) {
    TSeamJoin j(c.Stream());
    const TPieces pieces = FollowingParts(j.Size, c.Cuts, c.Unit, c.Shift, c.Order);
    ASSERT_EQ(j.Join(pieces), TJoinOutcome::Completed) << c.What << "\n" << j.Log();
    EXPECT_EQ(Sha256Of(j.Session.TargetFile), Sha256Of(j.Original)) << c.What;
    EXPECT_EQ(std::count_if(j.Host.Lines.begin(), j.Host.Lines.end(), FollowsOn),
              static_cast<long>(c.Cuts.size()))
        << c.What;
    // The earlier part is copied whole.
    EXPECT_TRUE(j.Logged("Byte: 0 bis " + std::to_string(pieces.Ranges[0].second - 1)))
        << c.What << "\n"
        << j.Log();
  }
}

TEST(SeamKinds, AnOverlapShorterThanAGopJoinsBack) {
  TSeamJoin j(PalDvd());
  const auto headers = ReadGopHeadersIndependently(j.Original);
  ASSERT_GT(headers.size(), 8u);
  const std::uint64_t gop = headers[5].Offset - headers[4].Offset;
  const std::uint64_t cut = headers[4].Offset + 100;  // just after a GOP header
  // A quarter of a GOP, after the earlier part's last header.
  const TPieces pieces{{{0, cut + gop / 4}, {cut, j.Size}}, {1, 0}};
  ASSERT_EQ(j.Join(pieces), TJoinOutcome::Completed) << j.Log();
  EXPECT_EQ(Sha256Of(j.Session.TargetFile), Sha256Of(j.Original));
  EXPECT_TRUE(j.Logged("Die Überlappung liegt hinter dem letzten GOP-Header.")) << j.Log();
  EXPECT_TRUE(std::any_of(j.Host.Lines.begin(), j.Host.Lines.end(), [&](const std::string& line) {
    return line.rfind("Überlappung geprüft: " + std::to_string(gop / 4) +
                          " Byte des Videostroms stimmen überein, über die Naht dekodiert: ",
                      0) == 0;
  })) << j.Log();
}

TEST(SeamKinds, AChainMayMixOverlapsAndPartsThatFollowOn) {
  TSeamJoin j(TransportStream());
  const std::uint64_t a = j.Size / 3 / 188 * 188, b = j.Size * 2 / 3 + 55;
  // The first two overlap by a second and a half; the third follows on.
  const TPieces pieces{{{0, a + j.Size * 3 / 16}, {a, b}, {b, j.Size}}, {2, 0, 1}};
  ASSERT_EQ(j.Join(pieces), TJoinOutcome::Completed) << j.Log();
  EXPECT_EQ(Sha256Of(j.Session.TargetFile), Sha256Of(j.Original));
  EXPECT_TRUE(std::any_of(j.Host.Lines.begin(), j.Host.Lines.end(), FollowsOn)) << j.Log();
}

TEST(SeamKinds, MissingBytesAreRefusedAndTheOldTargetStays) {
  struct TCase {
    const char* What;
    std::string (*Stream)();
    std::uint64_t Cut;      // where the missing bytes begin, in sectors or bytes
    std::uint64_t Missing;  // bytes left out
    const char* Says;       // what the refusal says after "fehlt ein Stück: "
  };
  const TCase cases[] = {
      {"300 sectors of a DVD", PalDvd, 900 * 2048, 300 * 2048, "etwa"},
      {"400 packets of a transport stream", TransportStream, 9000 * 188, 400 * 188, "etwa"},
      {"5 bytes in the middle of a pack", PalDvd, 1234567, 5, "die Paketfolge"},
      {"7 bytes in the middle of a packet", TransportStream, 1234567, 7, "die Paketfolge"},
  };
  for (const TCase& c : cases) {
    TSeamJoin j(c.Stream());
    ASSERT_LT(c.Cut + c.Missing, j.Size) << c.What;
    const TPieces pieces{{{0, c.Cut}, {c.Cut + c.Missing, j.Size}}, {1, 0}};
    EXPECT_EQ(j.Join(pieces), TJoinOutcome::Gap) << c.What << "\n" << j.Log();
    const std::string said =
        "Zwischen " + j.Parts[0] + " und " + j.Parts[1] + " fehlt ein Stück: " + c.Says;
    ASSERT_EQ(j.Host.Lines.back().rfind(said, 0), 0u) << c.What << "\n" << j.Log();
    EXPECT_EQ(ReadAll(j.Session.TargetFile), std::vector<std::uint8_t>({'o', 'l', 'd'}));
    if (std::string(c.Says) == "etwa") {
      // The missing time as the share of the bytes, at the stream's steady rate.
      const double expected = 8.0 * static_cast<double>(c.Missing) / static_cast<double>(j.Size);
      const std::string text = j.Host.Lines.back().substr(said.size() + 1);
      const double seconds = std::stod(text.substr(0, text.find(','))) +
                             std::stod(text.substr(text.find(',') + 1, 1)) / 10;
      EXPECT_NEAR(seconds, expected, 0.3) << c.What << ": " << j.Host.Lines.back();
    }
  }
}

TEST(SeamKinds, TwoFilmsWhoseTimeCodesLeaveAGapAreRefused) {
  TSeamJoin j(PalDvd());
  const std::string other = MakeStreamWithFfmpeg(
      "seam-pal-dvd-later", {"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-t", "4",
                             "-target", "pal-dvd", "-timecode", "00:00:20:00"});
  const TPieces pieces{{{0, j.Size / 2}}, {0}};
  TRecordingHost quiet;
  AddSourceFile(j.Session, other, quiet);
  EXPECT_EQ(j.Join(pieces), TJoinOutcome::Gap) << j.Log();
  EXPECT_EQ(ReadAll(j.Session.TargetFile), std::vector<std::uint8_t>({'o', 'l', 'd'}));
}

// An overlap too short to prove by its bytes is still an overlap, never a
// gap: the decode across it proves it, and it joins back byte for byte.
TEST(SeamKinds, AnOverlapTooShortToProveByItsBytesIsProvenByTheDecode) {
  TSeamJoin j(PalDvd());
  const std::uint64_t cut = j.Size / 2 / 2048 * 2048;
  const TPieces pieces{{{0, cut + 1000}, {cut, j.Size}}, {0, 1}};
  EXPECT_EQ(j.Join(pieces), TJoinOutcome::Completed) << j.Log();
  EXPECT_EQ(Sha256Of(j.Session.TargetFile), Sha256Of(j.Original));
}

TEST(SeamKinds, TheFollowOnCheckReadsTheTwoEndsOnly) {
  struct TCase {
    const char* What;
    std::string (*Stream)();
  };
  const TCase cases[] = {{"program stream", PalDvd}, {"transport stream", TransportStream}};
  for (const TCase& c : cases) {
    TSeamJoin j(c.Stream());
    const std::uint64_t cut = j.Size / 2 / 2048 * 2048;
    j.Parts = {j.Dir.File("a.mpg"), j.Dir.File("b.mpg")};
    CopyRange(j.Original, 0, cut, j.Parts[0]);
    CopyRange(j.Original, cut, j.Size, j.Parts[1]);
    const TOpenFile a(j.Parts[0]), b(j.Parts[1]);
    const std::uint64_t before = TReadFile::TotalBytesRead();
    EXPECT_TRUE(CheckFollowOn(a, b).RunsOn()) << c.What;
    const std::uint64_t read = TReadFile::TotalBytesRead() - before;
    RecordProperty(std::string(c.What) + " bytes read", std::to_string(read));
    std::printf("%s: the follow-on check read %llu bytes\n", c.What,
                static_cast<unsigned long long>(read));
    EXPECT_LT(read, j.Size / 2) << c.What;
  }
}

TEST(SeamKinds, ACutInsideAGopHeaderOfABareStreamFollowsOn) {
  // A bare stream with a GOP header every 10,000 bytes, a second apart.
  std::vector<TGopHeader> gops;
  for (int k = 0; k < 10; ++k)
    gops.push_back({static_cast<std::uint64_t>(k) * 10000, "00:00:0" + std::to_string(k) + ".00"});
  TTempDir dir;
  const std::string original = dir.Write("whole.mpg", MakeGopStream(100000, gops, 3));
  // Neither part holds the header at 50,000 whole.
  for (const std::uint64_t cut : {50001, 50004, 50007}) {
    TSeamJoin j(original);
    ASSERT_EQ(j.Join({{{0, cut}, {cut, j.Size}}, {1, 0}}), TJoinOutcome::Completed) << cut << "\n"
                                                                                    << j.Log();
    EXPECT_EQ(ReadAll(j.Session.TargetFile), ReadAll(original)) << cut;
    // No packets and no clock: the log says what was checked.
    EXPECT_TRUE(j.Logged("Schließt lückenlos an: der Timecode läuft weiter.")) << j.Log();
  }
}
