// Joins of real ffmpeg streams cut into overlapping parts.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/model/Sources.h"
#include "core/text/TimecodeText.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

const TStreamRecipe Source{"join-source", "pal-svcd", 20, ""};

// A part from `begin` to `end` as fractions of the size, shifted by odd byte
// counts so that no cut falls on a pack or header boundary by design.
struct TCut {
  double Begin;
  std::uint64_t BeginShift;
  double End;
  std::uint64_t EndShift;
};

std::uint64_t At(std::uint64_t size, double fraction, std::uint64_t shift) {
  return std::min<std::uint64_t>(size, static_cast<std::uint64_t>(fraction * size) + shift);
}

struct TMediaJoin {
  TTempDir Dir;
  TSession Session;
  TRecordingHost Host;
  std::string Original = MakeRealStream(Source);
  std::uint64_t Size = std::filesystem::file_size(Original);

  std::string Cut(const std::string& name, std::uint64_t begin, std::uint64_t end) {
    const std::string path = Dir.File(name);
    CopyRange(Original, begin, end, path);
    return path;
  }
  void Add(const std::string& path) {
    TRecordingHost quiet;
    AddSourceFile(Session, path, quiet);
  }
};

}  // namespace

TEST(JoinMedia, PartsGivenInAnyOrderJoinBackToTheOriginal) {
  struct TCase {
    const char* What;
    std::vector<TCut> Cuts;          // in stream order
    std::vector<std::size_t> Order;  // the order in which they are added
  };
  const TCase cases[] = {
      {"two parts", {{0, 0, 0.58, 1234}, {0.41, 777, 1, 0}}, {1, 0}},
      {"three parts", {{0, 0, 0.40, 101}, {0.27, 3333, 0.71, 17}, {0.55, 999, 1, 0}}, {2, 0, 1}},
      {"four parts",
       {{0, 0, 0.33, 11}, {0.19, 5, 0.58, 313}, {0.44, 77, 0.82, 9}, {0.66, 2048, 1, 0}},
       {2, 0, 3, 1}},
  };
  for (const TCase& c : cases) {
    TMediaJoin j;
    std::vector<std::string> parts;
    for (std::size_t k = 0; k < c.Cuts.size(); ++k) {
      const TCut& cut = c.Cuts[k];
      parts.push_back(j.Cut("part" + std::to_string(k) + ".mpg",
                            At(j.Size, cut.Begin, cut.BeginShift),
                            At(j.Size, cut.End, cut.EndShift)));
    }
    for (std::size_t k : c.Order) j.Add(parts[k]);
    for (std::size_t k = 0; k < parts.size(); ++k)
      ASSERT_EQ(j.Session.Sources[k].FileName, parts[k]) << c.What;
    ASSERT_TRUE(CheckSources(j.Session.Sources)) << c.What;

    j.Session.TargetFile = j.Dir.File("film.mpg");
    ASSERT_EQ(RunJoin(j.Session, j.Host), TJoinOutcome::Completed) << c.What;
    EXPECT_EQ(Sha256Of(j.Session.TargetFile), Sha256Of(j.Original)) << c.What;
    EXPECT_EQ(FfprobeDuration(j.Session.TargetFile), FfprobeDuration(j.Original)) << c.What;
  }
}

TEST(JoinMedia, ReadOnlyPartsJoinIntoAnExistingTargetThatIsReplaced) {
  TMediaJoin j;
  const std::string a = j.Cut("a.mpg", 0, At(j.Size, 0.6, 4321));
  const std::string b = j.Cut("b.mpg", At(j.Size, 0.4, 1), j.Size);
  ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(b.c_str(), 0444), 0);
  j.Session.TargetFile = j.Dir.File("film.mpg");
  // An old target longer than the result, so that a missing truncation shows.
  std::vector<std::uint8_t> old = ReadAll(j.Original);
  old.insert(old.end(), old.begin(), old.end());
  WriteAll(j.Session.TargetFile, old);
  j.Add(b);
  j.Add(a);
  ASSERT_EQ(RunJoin(j.Session, j.Host), TJoinOutcome::Completed);
  EXPECT_EQ(Sha256Of(j.Session.TargetFile), Sha256Of(j.Original));
}

TEST(JoinMedia, APartEndingRightAfterAGopHeaderLosesNothing) {
  TMediaJoin j;
  const auto headers = ReadGopHeadersIndependently(j.Original);
  ASSERT_GT(headers.size(), 20u);
  const std::uint64_t aEnd = headers[18].Offset + 8;  // right after the header
  const std::string a = j.Cut("a.mpg", 0, aEnd);
  const std::string b = j.Cut("b.mpg", headers[12].Offset - 1000, j.Size);
  j.Add(a);
  j.Add(b);
  ASSERT_EQ(j.Session.Sources[0].LastPos, aEnd);
  j.Session.TargetFile = j.Dir.File("film.mpg");
  ASSERT_EQ(RunJoin(j.Session, j.Host), TJoinOutcome::Completed);
  EXPECT_EQ(Sha256Of(j.Session.TargetFile), Sha256Of(j.Original));
}

TEST(JoinMedia, PartsWithAGapBetweenThemAreRefusedWithTheMissingTime) {
  TMediaJoin j;
  const std::string a = j.Cut("a.mpg", 0, At(j.Size, 0.45, 0));
  const std::string b = j.Cut("b.mpg", At(j.Size, 0.55, 0), j.Size);
  j.Add(a);
  j.Add(b);
  ASSERT_TRUE(CheckSources(j.Session.Sources));
  j.Session.TargetFile = j.Dir.File("film.mpg");
  EXPECT_EQ(RunJoin(j.Session, j.Host), TJoinOutcome::Gap);
  // A tenth of 20 seconds is missing.
  const std::string prefix = "Zwischen " + a + " und " + b + " fehlt ein Stück: etwa ";
  const std::string& line = j.Host.Lines.back();
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  const double seconds =
      std::stod(line.substr(prefix.size(), 1)) + std::stod(line.substr(prefix.size() + 2, 1)) / 10;
  EXPECT_NEAR(seconds, 2.0, 0.5) << line;
  EXPECT_FALSE(std::filesystem::exists(j.Session.TargetFile));
}

TEST(JoinMedia, ASeamThatIsNotInTheNextPartStopsTheJoin) {
  TMediaJoin j;
  // Its time codes run 7 pictures off the GOP grid of the first stream, so none matches.
  const std::string other = MakeRealStream({"join-other-timecode", "pal-svcd", 20, "00:00:03:07"});
  j.Add(j.Cut("a.mpg", 0, At(j.Size, 0.6, 0)));
  j.Add(other);
  ASSERT_TRUE(CheckSources(j.Session.Sources));
  j.Session.TargetFile = j.Dir.File("film.mpg");
  EXPECT_EQ(RunJoin(j.Session, j.Host), TJoinOutcome::SeamNotFound);
  EXPECT_EQ(j.Host.Lines.back(),
            "Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen.");
  EXPECT_FALSE(std::filesystem::exists(j.Session.TargetFile));
}

TEST(JoinMedia, APartWithoutAnyGopHeaderAmongPartsWithTimeCodesIsRefusedByTheChainCheck) {
  TMediaJoin j;
  const auto headers = ReadGopHeadersIndependently(j.Original);
  ASSERT_GT(headers.size(), 8u);
  // The bytes between two GOP headers hold none; the part is ordered by its clock.
  const std::string piece = j.Cut("piece.mpg", headers[5].Offset + 8, headers[6].Offset);
  const std::string a = j.Cut("a.mpg", 0, At(j.Size, 0.5, 0));
  j.Add(a);
  TRecordingHost quiet;
  AddSourceFile(j.Session, piece, quiet);
  ASSERT_EQ(j.Session.Sources.size(), 2u);
  EXPECT_EQ(LastTimecodeText(j.Session.Sources[1]).rfind("PTS ", 0), 0u);
  j.Session.TargetFile = j.Dir.File("film.mpg");
  EXPECT_EQ(RunJoin(j.Session, j.Host), TJoinOutcome::NotAChain);
  EXPECT_EQ(j.Host.Lines.back(), a + " und " + piece +
                                     " lassen sich nicht verbinden: nur einer der beiden hat "
                                     "GOP-Timecodes. Der Vorgang wird abgebrochen.");
  EXPECT_FALSE(std::filesystem::exists(j.Session.TargetFile));
}
