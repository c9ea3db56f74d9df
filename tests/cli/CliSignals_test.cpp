// Stopping morlint-cli by a signal, sent when its flushed log shows the phase:
// the command ends at its next stop check, nothing is left and the film that
// had the target's name stays byte for byte.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CliKit.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/text/LogWords.h"
#include "support/CliRunner.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

namespace fs = std::filesystem;

const std::string SeamMissing = "Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen.";
// Far more than a stopped copy writes; a copy that did not stop fails instead of filling the disk.
constexpr std::uint64_t SafetyLimit = std::uint64_t{256} << 20;

std::string TimecodeAt(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.00", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

// Waits for a state of the tool; false when it never comes. No pass/fail
// depends on how long it takes.
bool WaitFor(const std::function<bool()>& state) {
  for (int i = 0; i < 60000; ++i) {
    if (state()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A sparse part of 4 GiB with a GOP header every MiB, so that a search or a
// copy through it lasts, and small first parts whose seam is near its start or
// deep inside it.
class CliSignals : public ::testing::Test {
 protected:
  static constexpr int Headers = 4096;

  static void SetUpTestSuite() {
    Dir = new TTempDir;
    std::vector<TGopHeader> gops;
    for (int k = 0; k < Headers; ++k)
      gops.push_back({static_cast<std::uint64_t>(k) << 20 | 100, TimecodeAt(k + 1)});
    const std::uint64_t size = std::uint64_t{Headers} << 20;
    gops.push_back({size - 1000, TimecodeAt(Headers + 1)});  // for the survey's tail
    Large = Dir->File("large.mpg");
    WriteSparseGopFile(Large, size, gops);
  }
  static void TearDownTestSuite() { delete Dir; }

  void SetUp() override {
    Target = Work.Write("film.mpg", Previous);
    Entries = DirEntries(Work.Path());
  }

  // A first part whose last time code is the one of the large part's header `k`.
  std::string FirstPartSeamingAt(int k) {
    return Work.Write("first.mpg",
                      MakeGopStream(100000, {{0, TimecodeAt(0)}, {50000, TimecodeAt(k + 1)}}, 1));
  }

  void ExpectPreviousFilmAndNothingLeft() {
    EXPECT_TRUE(ReadAll(Target) == Previous);
    auto now = DirEntries(Work.Path());
    now.erase(std::remove(now.begin(), now.end(), "first.mpg"), now.end());
    EXPECT_EQ(now, Entries);
  }

  static TTempDir* Dir;
  static std::string Large;
  TTempDir Work;
  std::vector<std::uint8_t> Previous = MakeGopStream(7777, {{0, "00:00:00.00"}}, 9);
  std::string Target;
  std::vector<std::string> Entries;
};

TTempDir* CliSignals::Dir = nullptr;
std::string CliSignals::Large;

}  // namespace

TEST_F(CliSignals, AJoinStopsInTheSearchOrTheCopyAndExitsWith128PlusTheSignal) {
  struct TCase {
    const char* What;
    int Signal;
    int SeamAt;         // header of the large part that holds the seam
    const char* Phase;  // the log line that starts with this shows the phase
    int ExitCode;
  };
  const TCase cases[] = {
      {"SIGTERM in the copy", SIGTERM, 1, "Kopieren", 143},
      {"SIGINT in the deep search", SIGINT, Headers - 2, "Gefunden: ", 130},
      {"SIGHUP in the copy", SIGHUP, 1, "Kopieren", 129},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string first = FirstPartSeamingAt(c.SeamAt);
    TCliProcess tool({"join", "-v", "-o", Target, first, Large}, {0, SafetyLimit});
    ASSERT_TRUE(tool.ReadUntilLine(c.Phase));
    tool.Signal(c.Signal);
    const TCliResult r = tool.Finish();
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
    const auto lines = Lines(r.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), StoppedLine);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), SeamMissing), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Kopieren abgeschlossen."), 0);
    ExpectPreviousFilmAndNothingLeft();
  }
}

TEST_F(CliSignals, FindAndSurveyStopToo) {
  {
    TCliProcess tool({"find", "-v", Large, TimecodeAt(Headers)});
    ASSERT_TRUE(tool.ReadUntilLine("Gefunden: "));
    tool.Signal(SIGTERM);
    const TCliResult r = tool.Finish();
    EXPECT_EQ(r.ExitCode, 143);
    EXPECT_TRUE(Lines(r.Out).back().starts_with("Gefunden: "));  // no result line
    EXPECT_EQ(r.Err, "morlint-cli: " + StoppedLine + "\n");
  }
  {
    // Many files, stopped after the first line: the stopped file gets no line.
    const std::vector<std::string> files(3000, Large);
    std::vector<std::string> args = {"survey"};
    args.insert(args.end(), files.begin(), files.end());
    TCliProcess tool(args);
    ASSERT_TRUE(tool.ReadUntilLine(Large + "\t"));
    tool.Signal(SIGINT);
    const TCliResult r = tool.Finish();
    EXPECT_EQ(r.ExitCode, 130);
    const auto lines = Lines(r.Out);
    EXPECT_LT(lines.size(), files.size());
    for (const std::string& line : lines)
      EXPECT_EQ(line, Large + "\t00:00:01.00\t108\t" + TimecodeAt(Headers + 1) + "\t" +
                          std::to_string((std::uint64_t{Headers} << 20) - 1000 + 8));
    EXPECT_EQ(r.Err, "morlint-cli: " + StoppedLine + "\n");
  }
}

// The tool blocks on a full log pipe in the middle of the copy, where no
// stop check comes: the first signal still ends it within a second (the
// command is abandoned), and removes the temporary file. A second signal
// sent at once ends it at once.
TEST_F(CliSignals, AToolBlockedInAWriteEndsWithinASecondAndRemovesTheTemporaryFile) {
  std::vector<TGopHeader> gops;
  const int parts = 40;
  for (int k = 0; k < 4 * parts + 8; ++k)
    gops.push_back({static_cast<std::uint64_t>(k) * 1000 + 10, TimecodeAt(k)});
  const auto whole = MakeGopStream(4000 * parts + 8000, gops, 3);
  std::vector<std::string> args = {"join", "-v", "-o", Target};
  for (int i = 0; i < parts; ++i) {
    // Long names make long range lines, so the copy fills the pipe soon.
    const auto begin = whole.begin() + 4000 * i;
    // 'p' a character: GCC 12 warns falsely on a literal + a string (GCC bug 105651).
    args.push_back(Work.Write('p' + std::to_string(100 + i) + std::string(150, 'x') + ".mpg",
                              {begin, begin + 8000}));
  }
  Entries = DirEntries(Work.Path());

  struct TCase {
    const char* What;
    bool Second;
    int ExitCode;
  };
  for (const TCase& c : {TCase{"one signal", false, 143}, TCase{"two signals", true, 130}}) {
    SCOPED_TRACE(c.What);
    TCliProcess tool(args, {4096, SafetyLimit});
    ASSERT_TRUE(tool.ReadUntilLine("Kopieren"));
    ASSERT_TRUE(tool.ReadUntilLine(Work.Path()));  // a range line: the temporary file exists
    ASSERT_TRUE(WaitFor([&] { return tool.BlockedInWrite(); }));
    auto now = DirEntries(Work.Path());
    ASSERT_EQ(std::count_if(now.begin(), now.end(),
                            [](const std::string& n) { return n.starts_with(".film.mpg."); }),
              1);
    const auto signalled = std::chrono::steady_clock::now();
    tool.Signal(SIGTERM);
    if (c.Second) {
      // Once the first is taken: both pending, the kernel would hand over SIGINT first.
      ASSERT_TRUE(WaitFor([&] { return !tool.Pending(SIGTERM); }));
      tool.Signal(SIGINT);
    }
    ASSERT_TRUE(WaitFor([&] { return tool.Ended(); }));
    const auto took = std::chrono::steady_clock::now() - signalled;
    const TCliResult r = tool.Finish();
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(Lines(r.Out).back().find(StoppedLine), std::string::npos);
    EXPECT_TRUE(ReadAll(Target) == Previous);
    EXPECT_EQ(DirEntries(Work.Path()), Entries);
  }
}

// A read of the second reading thread hangs in a deep search: one signal ends
// the tool within a second, with its stop and nothing written.
TEST_F(CliSignals, AStopEndsTheToolWithinASecondWhileAReadHangs) {
  const std::string first = FirstPartSeamingAt(Headers - 2);
  const std::string marker = Work.File("held");
  // The search reads buffer after buffer; the second thread takes every other one.
  const TReadFault held{fs::canonical(Large).string(), 0, false,
                        19 * std::uint64_t{TReadFile::DefaultBufferSize}};
  TCliOptions options{0, SafetyLimit, &held, marker};
  TCliProcess tool({"join", "-v", "-o", Target, first, Large}, options);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(marker); }));
  const auto signalled = std::chrono::steady_clock::now();
  tool.Signal(SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return tool.Ended(); }));
  const auto took = std::chrono::steady_clock::now() - signalled;
  std::printf("stop while a read hangs: %.0f ms\n",
              std::chrono::duration<double, std::milli>(took).count());
  const TCliResult r = tool.Finish();
  EXPECT_EQ(r.ExitCode, 143);
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(r.Err, "morlint-cli: " + StoppedLine + "\n");
  fs::remove(marker);
  ExpectPreviousFilmAndNothingLeft();
}
