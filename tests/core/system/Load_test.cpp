// Joins at the limits that stay quick: the longest chain the list takes, and a
// seam thousands of GOPs deep. Joins of files of several GiB are in tests/long.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/model/Sources.h"
#include "core/scan/GopScanner.h"
#include "core/text/TimecodeText.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"
#include "support/TimecodeText.h"

using namespace morlint;

namespace {

std::string TimecodeAt(int seconds, int pictures = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60, pictures);
  return text;
}

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Part k runs from 10k s (header at 0) to 10(k+1) s (header at 4000), so each
// part begins with the time code the one before ends with: every seam is at
// GOP position 8 and is copied from 9. After its last header a part holds what
// the next one holds after its first, as cuts of one stream do: 2992 bytes,
// enough to prove the seam.
constexpr std::size_t ChainPartSize = 7000;
constexpr std::size_t ChainLastHeader = 4000;
std::vector<std::uint8_t> ChainPartAlone(int k) {
  return MakeGopStream(ChainPartSize,
                       {{0, TimecodeAt(10 * k)}, {ChainLastHeader, TimecodeAt(10 * (k + 1))}},
                       static_cast<unsigned>(k));
}
std::vector<std::uint8_t> ChainPart(int k) {
  std::vector<std::uint8_t> part = ChainPartAlone(k);
  MatchOverlap(part, ChainLastHeader + 8, ChainPartAlone(k + 1), 8);
  return part;
}

}  // namespace

TEST(Load, TheLongestChainJoinsByteForByteAndOneMoreIsRefused) {
  TTempDir dir;
  TSession session;
  std::vector<int> order(MaxSources);
  for (int k = 0; k < static_cast<int>(MaxSources); ++k) order[k] = k;
  std::mt19937 shuffle(2026);
  std::shuffle(order.begin(), order.end(), shuffle);
  std::vector<std::string> paths(MaxSources);
  TRecordingHost addHost;
  for (const int k : order) {
    paths[k] = dir.Write("part" + std::to_string(k) + ".mpg", ChainPart(k));
    ASSERT_EQ(AddSourceFile(session, paths[k], addHost), TAddOutcome::Added);
  }
  ASSERT_EQ(session.Sources.size(), MaxSources);
  for (std::size_t k = 0; k < MaxSources; ++k) ASSERT_EQ(session.Sources[k].FileName, paths[k]);
  ASSERT_TRUE(CheckSources(session.Sources));

  const TSourceList before = session.Sources;
  addHost.Lines.clear();
  const std::string extra = dir.Write("extra.mpg", ChainPart(static_cast<int>(MaxSources)));
  EXPECT_EQ(AddSourceFile(session, extra, addHost), TAddOutcome::ListFull);
  EXPECT_EQ(addHost.Lines,
            std::vector<std::string>{"Es können höchstens 256 Quelldateien verbunden werden."});
  ASSERT_EQ(session.Sources.size(), MaxSources);
  for (std::size_t k = 0; k < MaxSources; ++k) {
    EXPECT_EQ(session.Sources[k].FileName, before[k].FileName);
    EXPECT_EQ(session.Sources[k].LastPos, before[k].LastPos);
  }

  session.TargetFile = dir.File("film.mpg");
  TRecordingHost host;
  ASSERT_EQ(RunJoin(session, host), TJoinOutcome::Completed);
  EXPECT_EQ(CountOf(host.Lines, "Gefunden bei: 9"), MaxSources - 1);
  std::vector<std::uint8_t> expected;
  for (std::size_t k = 0; k < MaxSources; ++k) {
    const std::vector<std::uint8_t> part = ChainPart(static_cast<int>(k));
    const std::size_t from = k == 0 ? 0 : 9;
    // LastPos inclusive
    const std::size_t to = k + 1 == MaxSources ? ChainPartSize : ChainLastHeader + 9;
    expected.insert(expected.end(), part.begin() + from, part.begin() + to);
  }
  EXPECT_TRUE(ReadAll(session.TargetFile) == expected);
}

namespace {

// A part whose seam lies `depth` GOPs in: a header every `spacing` bytes, one
// picture apart from 00:00:01.00 on (25 a second), then the seam (header
// `depth`), then one more.
constexpr std::size_t GopSpacing = 200;
std::string DeepTimecode(int i) {
  const int frames = i + 25;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", frames / 90000, frames / 1500 % 60,
                frames / 25 % 60, frames % 25);
  return text;
}
std::vector<TGopHeader> DeepGops(int depth, std::size_t spacing = GopSpacing) {
  std::vector<TGopHeader> gops;
  for (int i = 0; i <= depth + 1; ++i)
    gops.push_back({static_cast<std::uint64_t>(i) * spacing, DeepTimecode(i)});
  return gops;
}

// Counts and checks the "Gefunden: " lines instead of keeping the log: the
// first MaxLoggedTimecodes in order, then only the match `Wanted`.
class TCountingHost : public THost {
 public:
  explicit TCountingHost(int wanted) : Wanted(wanted) {}
  void Log(TSeverity, const std::string& text) override {
    if (text.rfind("Gefunden: ", 0) != 0) return;
    const int expected = Found < static_cast<int>(MaxLoggedTimecodes) ? Found : Wanted;
    if (text == "Gefunden: " + DeepTimecode(expected))
      ++Found;
    else
      Misplaced = true;
  }
  int Wanted;
  int Found = 0;
  bool Misplaced = false;
};

}  // namespace

TEST(Load, ASeamThousandsOfGopsDeepIsFoundAndTheFirstThousandHeadersAreLogged) {
  constexpr int Depth = 5000;
  TTempDir dir;
  TSession session;
  std::vector<TGopHeader> gops = DeepGops(Depth);
  gops.push_back({(Depth + 2) * GopSpacing, "01:00:00.00"});  // reaches past A's last second
  const std::vector<std::uint8_t> b = MakeGopStream((Depth + 3) * GopSpacing + 1000, gops, 7);
  // A ends 192 bytes after its last header and is a cut of b from 2992 bytes
  // before it (after A's own first header), so that the seam is proven.
  std::vector<std::uint8_t> a =
      MakeGopStream(3200, {{0, "00:00:00.00"}, {3000, DeepTimecode(Depth)}}, 8);
  MatchOverlap(a, 8, b, Depth * GopSpacing - 2992);
  TRecordingHost quiet;
  AddSourceFile(session, dir.Write("a.mpg", a), quiet);
  AddSourceFile(session, dir.Write("b.mpg", b), quiet);
  ASSERT_EQ(LastTimecodeText(session.Sources[0]), DeepTimecode(Depth));
  ASSERT_TRUE(CheckSources(session.Sources));
  session.TargetFile = dir.File("film.mpg");

  TRecordingHost host;
  ASSERT_EQ(RunJoin(session, host), TJoinOutcome::Completed);
  std::vector<std::string> found;
  for (const std::string& line : host.Lines)
    if (line.rfind("Gefunden: ", 0) == 0) found.push_back(line);
  ASSERT_EQ(found.size(), MaxLoggedTimecodes + 1);
  for (std::size_t i = 0; i < MaxLoggedTimecodes; ++i)
    EXPECT_EQ(found[i], "Gefunden: " + gops[i].Timecode);
  EXPECT_EQ(found.back(), "Gefunden: " + gops[Depth].Timecode);
  const std::uint64_t seam = Depth * GopSpacing + 9;
  const auto at =
      std::find(host.Lines.begin(), host.Lines.end(), "Gefunden bei: " + std::to_string(seam));
  ASSERT_NE(at, host.Lines.end());
  EXPECT_EQ(at[-1], "… 4000 weitere Timecodes übergangen.");
  EXPECT_EQ(at[1].rfind("Überlappung geprüft: ", 0), 0u) << at[1];
  std::vector<std::uint8_t> expected(a.begin(), a.begin() + 3009);
  expected.insert(expected.end(), b.begin() + static_cast<std::ptrdiff_t>(seam), b.end());
  EXPECT_TRUE(ReadAll(session.TargetFile) == expected);
}

// The search itself keeps nothing per GOP: a seam a million GOPs deep costs no
// more memory than a shallow one. Measured in a child process whose host
// counts the lines instead of keeping them; 16 bytes from header to header, so
// that even 16 bytes kept per GOP would show as 16 MiB.
TEST(Load, SearchingASeamDeepInsideAPartTakesNoMemoryPerGop) {
  constexpr std::size_t Spacing = 16;
  TTempDir dir;
  const int depths[] = {10, 1000000};
  for (const int depth : depths)
    WriteAll(dir.File(std::to_string(depth) + ".mpg"),
             MakeGopStream((depth + 2) * Spacing, DeepGops(depth, Spacing), 9));
  auto peakOfSearch = [&dir](int depth) -> long {
    const std::string path = dir.File(std::to_string(depth) + ".mpg");
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(120);
      TCountingHost host(depth);
      const std::uint64_t seam = FindTimecode(path, DeepTimecode(depth), host);
      const int logged = std::min(depth, static_cast<int>(MaxLoggedTimecodes)) + 1;
      const bool right = seam == depth * Spacing + 9 && host.Found == logged && !host.Misplaced;
      ::_exit(right ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    EXPECT_EQ(::wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "depth " << depth;
    return usage.ru_maxrss;  // KiB
  };
  const long shallow = peakOfSearch(depths[0]);
  const long deep = peakOfSearch(depths[1]);
  std::printf("peak memory of a search: %ld KiB %d GOPs deep, %ld KiB %d GOPs deep\n", shallow,
              depths[0], deep, depths[1]);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps freed blocks in quarantine: memory says nothing there.
#else
  EXPECT_LT(deep, shallow + 8 * 1024);
#endif
}
