// The seam proof: how many bytes must agree, and what a seam with thousands of
// candidates costs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/FileIO.h"
#include "core/model/JoinReport.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

std::vector<std::uint8_t> Part(const std::vector<std::uint8_t>& bytes, std::uint64_t begin,
                               std::uint64_t end) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(begin),
          bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Timecode(int second) {
  char text[16];
  std::snprintf(text, sizeof text, "00:00:%02d.00", second);
  return text;
}

}  // namespace

// The picture header and its extension after a GOP header are alike in any two
// films: a first part that ends among them proves nothing. Two films laid out
// alike, with the same time codes and the same 24 bytes after each header but
// other filler, against cuts of one film.
TEST(SeamProof, AFewAgreeingBytesAfterTheHeaderProveNothing) {
  std::vector<TGopHeader> gops;
  for (int i = 0; i < 30; ++i)
    gops.push_back({static_cast<std::uint64_t>(i) * 100000 + 77, Timecode(i)});
  const auto film = MakeGopStream(3000000, gops, 5);
  auto other = MakeGopStream(3000000, gops, 6);
  for (const TGopHeader& gop : gops)
    std::copy_n(film.begin() + static_cast<std::ptrdiff_t>(gop.Offset + 8), 24,
                other.begin() + static_cast<std::ptrdiff_t>(gop.Offset + 8));
  const std::uint64_t header = 2000077;  // the GOP at 20 s
  struct TCase {
    bool SameFilm;         // A is cut from the film B is cut from, or from the other
    std::uint64_t After;   // bytes A holds after its last header
    std::uint64_t BBegin;  // B is film[BBegin, end)
    std::string Line;      // the proof or the warning, with {A} and {B} for the names
  };
  const TCase cases[] = {
      {false, 0, 1500000,
       "Warnung: Die Naht zwischen {A} und {B} ist nicht bewiesen: sie stimmen nur in 0 Byte "
       "überein."},
      {false, 5, 1500000,
       "Warnung: Die Naht zwischen {A} und {B} ist nicht bewiesen: sie stimmen nur in 5 Byte "
       "überein."},
      {false, 21, 1500000,
       "Warnung: Die Naht zwischen {A} und {B} ist nicht bewiesen: sie stimmen nur in 21 Byte "
       "überein."},
      {true, 0, 1500000, "Überlappung geprüft: 500077 Byte stimmen überein."},
      {true, 5, 1500000, "Überlappung geprüft: 500082 Byte stimmen überein."},
      {true, 21, 1500000, "Überlappung geprüft: 500098 Byte stimmen überein."},
      // the run before the header ends at B's start, and after 1 MiB
      {true, 0, header - 2047,
       "Warnung: Die Naht zwischen {A} und {B} ist nicht bewiesen: sie stimmen nur in 2047 Byte "
       "überein."},
      {true, 0, header - 2048, "Überlappung geprüft: 2048 Byte stimmen überein."},
      {true, 3, 100077, "Überlappung geprüft: 1048579 Byte stimmen überein."},
  };
  for (const TCase& c : cases) {
    const std::string what = (c.SameFilm ? "same film, " : "other film, ") +
                             std::to_string(c.After) + " after, B from " + std::to_string(c.BBegin);
    TTempDir dir;
    TSession session;
    TRecordingHost quiet, host;
    const std::string b = dir.Write("b.mpg", Part(film, c.BBegin, film.size()));
    const std::string a =
        dir.Write("a.mpg", Part(c.SameFilm ? film : other, 0, header + 8 + c.After));
    AddSourceFile(session, a, quiet);
    AddSourceFile(session, b, quiet);
    session.TargetFile = dir.File("film.mpg");
    const bool proven = c.Line.rfind("Überlappung", 0) == 0;
    EXPECT_EQ(RunJoin(session, host),
              proven ? TJoinOutcome::Completed : TJoinOutcome::CompletedUnproven)
        << what;
    std::string line = c.Line;
    if (const auto at = line.find("{A}"); at != std::string::npos) line.replace(at, 3, a);
    if (const auto at = line.find("{B}"); at != std::string::npos) line.replace(at, 3, b);
    EXPECT_TRUE(Contains(host.Lines, line)) << what;
    EXPECT_TRUE(Contains(host.Lines, "Kopieren abgeschlossen.")) << what;
  }
}

// 20,000 headers with the seam's time code before the true seam, and 1 MB of
// overlap to compare each with: each costs a few kilobytes read, and each part
// is opened once for the whole join.
TEST(SeamProof, ThousandsOfCandidatesCostLittleAndEachPartIsOpenedOnce) {
  constexpr std::uint64_t Candidates = 20000;
  constexpr std::uint64_t Spacing = 64;
  std::vector<TGopHeader> gops = {{0, "00:00:09.00"}};
  for (std::uint64_t i = 0; i < Candidates; ++i) gops.push_back({100 + i * Spacing, "00:00:10.00"});
  const std::uint64_t seam = 100 + Candidates * Spacing + 1000;
  gops.push_back({seam, "00:00:10.00"});
  gops.push_back({seam + 1050000, "00:00:20.00"});
  const auto b = MakeGopStream(seam + 1100000, gops, 2);
  // A's dropped end is 1 MB long: each candidate is compared with it.
  auto a = MakeGopStream(5008 + 1000000, {{0, "00:00:00.00"}, {5000, "00:00:10.00"}}, 1);
  MatchOverlap(a, 5008, b, seam + 8);

  TTempDir dir;
  TSession session;
  TRecordingHost quiet, host;
  AddSourceFile(session, dir.Write("a.mpg", a), quiet);
  AddSourceFile(session, dir.Write("b.mpg", b), quiet);
  session.TargetFile = dir.File("film.mpg");
  const std::uint64_t opensBefore = TReadFile::TotalOpens();
  const std::uint64_t readBefore = TReadFile::TotalBytesRead();
  ASSERT_EQ(RunJoin(session, host), TJoinOutcome::Completed);
  const std::uint64_t opens = TReadFile::TotalOpens() - opensBefore;
  const std::uint64_t read = TReadFile::TotalBytesRead() - readBefore;

  EXPECT_TRUE(Contains(host.Lines, "Gefunden bei: " + std::to_string(seam + 9)));
  EXPECT_TRUE(Contains(host.Lines, "Überlappung geprüft: 1000000 Byte stimmen überein."));
  // The first candidates that do not agree are logged, the rest counted.
  EXPECT_EQ(
      std::count_if(host.Lines.begin(), host.Lines.end(),
                    [](const std::string& line) { return line.rfind("Überlappung bei ", 0) == 0; }),
      static_cast<long>(MaxKeptCandidates));
  EXPECT_TRUE(Contains(host.Lines, "… " + std::to_string(Candidates - MaxKeptCandidates) +
                                       " weitere Überlappungen, die nicht übereinstimmen, "
                                       "übergangen."));
  std::vector<std::uint8_t> expected = Part(a, 0, 5009);
  const auto rest = Part(b, seam + 9, b.size());
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_TRUE(ReadAll(session.TargetFile) == expected);
  EXPECT_EQ(opens, 2u);
  // At most one small step after and one before each candidate, besides the
  // search and the copy.
  EXPECT_LT(read, Candidates * 2 * 4096 + 4 * (a.size() + b.size()) + (4u << 20));
  std::printf("%llu candidates: %llu opens, %llu bytes read for parts of %zu and %zu bytes\n",
              static_cast<unsigned long long>(Candidates), static_cast<unsigned long long>(opens),
              static_cast<unsigned long long>(read), a.size(), b.size());
}
