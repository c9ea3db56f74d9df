#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/host/Host.h"
#include "core/io/Error.h"
#include "core/io/FileSize.h"
#include "core/model/Sources.h"
#include "core/text/LogWords.h"
#include "support/Language.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

// Sources added as the Add command adds them, and a host for the join alone.
struct TJoinSetup {
  TTempDir Dir;
  TSession Session;
  TRecordingHost Host;

  std::string Add(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = Dir.Write(name, bytes);
    AddFile(path);
    return path;
  }
  void AddFile(const std::string& path) {
    TRecordingHost quiet;
    AddSourceFile(Session, path, quiet);
  }
};

std::vector<std::uint8_t> Concat(const std::vector<std::uint8_t>& a, std::uint64_t aBegin,
                                 std::uint64_t aEnd, const std::vector<std::uint8_t>& b,
                                 std::uint64_t bBegin) {
  std::vector<std::uint8_t> out(a.begin() + static_cast<std::ptrdiff_t>(aBegin),
                                a.begin() + static_cast<std::ptrdiff_t>(aEnd));
  out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(bBegin), b.end());
  return out;
}

std::vector<std::uint8_t> Part(const std::vector<std::uint8_t>& bytes, std::uint64_t begin,
                               std::uint64_t end) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(begin),
          bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The worked example: A's last GOP position is 9800008, B's seam is found at
// 1000009 and B is 20000000 bytes long.
struct TWorkedExample : TJoinSetup {
  std::vector<std::uint8_t> B = MakeGopStream(20000000,
                                              {{0, "00:09:50.00"},
                                               {500000, "00:09:55.00"},
                                               {1000000, "00:10:00.00"},
                                               {19900000, "00:20:00.00"}},
                                              2);
  // Cuts of one stream: A's end after its last header is B's after the seam header.
  std::vector<std::uint8_t> A = [this] {
    auto a = MakeGopStream(10000000, {{0, "00:00:00.00"}, {9800000, "00:10:00.00"}}, 1);
    MatchOverlap(a, 9800008, B, 1000008);
    return a;
  }();
  std::string APath, BPath;
  TWorkedExample() {
    BPath = Add("b.mpg", B);  // added first, sorted behind A
    APath = Add("a.mpg", A);
    Session.TargetFile = Dir.File("film.mpg");
  }
};

}  // namespace

TEST(RunJoin, WorkedExampleLogsEveryLineInOrder) {
  TWorkedExample x;
  ASSERT_TRUE(CheckSources(x.Session.Sources));
  ASSERT_EQ(RunJoin(x.Session, x.Host), TJoinOutcome::Completed);

  const std::vector<std::string> expected = {
      "Analyse Timecodes",
      RuleLine,
      "Datei 1: " + x.APath,
      "Erster Timecode : 00:00:00.00 bei 8",
      "",
      "Datei 2: " + x.BPath,
      "Suche Timecode 00:10:00.00",
      "",
      "Gefunden: 00:09:50.00",
      "Gefunden: 00:09:55.00",
      "Gefunden: 00:10:00.00",
      "",
      "Gefunden bei: 1000009",
      "Überlappung geprüft: 199992 Byte stimmen überein.",
      "",
      "Kopiert werden:",
      RuleLine,
      "Byte: 0 bis 9800008",
      "Byte: 1000009 bis 20000000",
      "",
      "Voraussichtliche Größe: 28125 kb",
      "",
      "Kopieren",
      RuleLine,
      x.APath + " - Byte 0 bis 9800008",
      x.BPath + " - Byte 1000009 bis 20000000",
      "Kopieren abgeschlossen.",
      "",
      "Größe der erstellten Datei: 28125 kB",
  };
  EXPECT_EQ(x.Host.Lines, expected);
  EXPECT_EQ(ReadAll(x.Session.TargetFile), Concat(x.A, 0, 9800009, x.B, 1000009));
  EXPECT_EQ(FileSizeBytes(x.Session.TargetFile), 28800000u);
}

TEST(RunJoin, WorkedExampleProgressRunsFromZeroToThePlannedSize) {
  TWorkedExample x;
  // The plan counts the range to the end one byte longer than it holds.
  const std::uint64_t planned = 28800000 + 1;
  std::vector<std::uint64_t> reported;
  x.Host.OnProgress = [&] {
    if (Contains(x.Host.Lines, "Kopiert werden:")) reported.push_back(x.Host.Done);
    EXPECT_EQ(x.Host.Total, planned);
  };
  ASSERT_EQ(RunJoin(x.Session, x.Host), TJoinOutcome::Completed);
  ASSERT_GE(reported.size(), 3u);
  EXPECT_EQ(reported[0], 0u);     // before the copy
  EXPECT_EQ(reported[1], 2048u);  // its first block
  EXPECT_EQ(reported.back(), planned);
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
}

TEST(RunJoin, ASeamNotFoundForTheThirdOfFourStopsBeforeCopying) {
  TJoinSetup s;
  const auto bBytes =
      MakeGopStream(9000, {{0, "00:00:50.00"}, {3000, "00:01:00.00"}, {6000, "00:02:00.00"}}, 2);
  auto aBytes = MakeGopStream(9000, {{0, "00:00:00.00"}, {6000, "00:01:00.00"}}, 1);
  MatchOverlap(aBytes, 6008, bBytes, 3008);
  const std::string a = s.Add("a.mpg", aBytes);
  const std::string b = s.Add("b.mpg", bBytes);
  // c begins before b's end but holds no header with b's last time code
  const std::string c =
      s.Add("c.mpg", MakeGopStream(9000, {{0, "00:01:50.00"}, {6000, "00:03:00.00"}}, 3));
  const std::string d =
      s.Add("d.mpg", MakeGopStream(9000, {{0, "00:02:50.00"}, {6000, "00:04:00.00"}}, 4));
  const auto oldTarget = MakeGopStream(1234, {}, 9);
  s.Session.TargetFile = s.Dir.Write("film.mpg", oldTarget);
  ASSERT_TRUE(CheckSources(s.Session.Sources));

  EXPECT_EQ(RunJoin(s.Session, s.Host), TJoinOutcome::SeamNotFound);
  const std::vector<std::string> expected = {
      "Analyse Timecodes",
      RuleLine,
      "Datei 1: " + a,
      "Erster Timecode : 00:00:00.00 bei 8",
      "",
      "Datei 2: " + b,
      "Suche Timecode 00:01:00.00",
      "",
      "Gefunden: 00:00:50.00",
      "Gefunden: 00:01:00.00",
      "",
      "Gefunden bei: 3009",
      "Überlappung geprüft: 2992 Byte stimmen überein.",
      "",
      "Datei 3: " + c,
      "Suche Timecode 00:02:00.00",
      "",
      "Gefunden: 00:01:50.00",
      "Gefunden: 00:03:00.00",
      "Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen.",
  };
  EXPECT_EQ(s.Host.Lines, expected);
  EXPECT_EQ(ReadAll(s.Session.TargetFile), oldTarget);
  (void)d;
}

TEST(RunJoin, AfterTheFirstEntryIsRemovedTheNewFirstIsCopiedFromZero) {
  TJoinSetup s;
  const auto cBytes =
      MakeGopStream(9000, {{0, "00:01:50.00"}, {4000, "00:02:00.00"}, {7000, "00:03:00.00"}}, 3);
  auto bBytes =
      MakeGopStream(9000, {{0, "00:00:50.00"}, {3000, "00:01:00.00"}, {6000, "00:02:00.00"}}, 2);
  MatchOverlap(bBytes, 6008, cBytes, 4008);
  auto aBytes = MakeGopStream(9000, {{0, "00:00:00.00"}, {6000, "00:01:00.00"}}, 1);
  MatchOverlap(aBytes, 6008, bBytes, 3008);
  s.Add("a.mpg", aBytes);
  s.Add("b.mpg", bBytes);
  s.Add("c.mpg", cBytes);
  s.Session.TargetFile = s.Dir.File("film.mpg");
  ASSERT_EQ(RunJoin(s.Session, s.Host), TJoinOutcome::Completed);
  ASSERT_TRUE(Contains(s.Host.Lines, "Byte: 3009 bis 6008"));

  RemoveSourceFile(s.Session, 0, s.Host);
  ASSERT_TRUE(CheckSources(s.Session.Sources));
  s.Host.Lines.clear();
  ASSERT_EQ(RunJoin(s.Session, s.Host), TJoinOutcome::Completed);
  EXPECT_TRUE(Contains(s.Host.Lines, "Byte: 0 bis 6008"));
  EXPECT_EQ(ReadAll(s.Session.TargetFile), Concat(bBytes, 0, 6009, cBytes, 4009));
}

// Too small to be proven, so it completes unproven.
TEST(RunJoin, AJoinOfLessThanOneKilobyteCompletesWithAGaugeOfZero) {
  TJoinSetup s;
  const auto b =
      MakeGopStream(400, {{0, "00:00:01.00"}, {100, "00:00:02.00"}, {300, "00:00:03.00"}}, 2);
  auto a = MakeGopStream(300, {{0, "00:00:00.00"}, {200, "00:00:02.00"}}, 1);
  MatchOverlap(a, 208, b, 108);
  s.Add("a.mpg", a);
  s.Add("b.mpg", b);
  s.Session.TargetFile = s.Dir.File("film.mpg");
  ASSERT_TRUE(CheckSources(s.Session.Sources));
  ASSERT_EQ(RunJoin(s.Session, s.Host), TJoinOutcome::CompletedUnproven);
  // 209 + (400 - 109 + 1) = 501 bytes counted
  EXPECT_TRUE(Contains(s.Host.Lines, "Voraussichtliche Größe: 0 kb"));
  EXPECT_EQ(s.Host.Total, 501u);
  EXPECT_EQ(s.Host.Lines.back(), "Größe der erstellten Datei: 0 kB");
  EXPECT_EQ(ReadAll(s.Session.TargetFile), Concat(a, 0, 209, b, 109));
}

// One stream cut into two parts that overlap; the join must give the stream
// back whatever the cut points, also when the first part ends right after its
// last GOP header. With less than 2048 bytes in common the seam is unproven.
TEST(RunJoin, TwoOverlappingCutsGiveTheOriginalBack) {
  std::vector<TGopHeader> gops;
  for (int i = 0; i < 30; ++i) {
    char timecode[16];
    std::snprintf(timecode, sizeof timecode, "00:00:%02d.00", i);
    gops.push_back({static_cast<std::uint64_t>(i) * 100000 + 77, timecode});
  }
  const auto whole = MakeGopStream(3000000, gops, 5);
  const std::uint64_t header = 2000077;  // the GOP at 20 s
  struct TCase {
    const char* What;
    std::uint64_t AEnd;    // A is whole[0, AEnd)
    std::uint64_t BBegin;  // B is whole[BBegin, end)
    TJoinOutcome Outcome = TJoinOutcome::Completed;
  };
  const TCase cases[] = {
      {"A ends right after the header", header + 8, 1500000},
      {"A holds one byte after the header", header + 9, 1500000},
      {"A holds more after the header", header + 50000, 1234567},
      {"A ends inside the next header", header + 100003, 1777777},
      {"B begins on a header", header + 8, 1900077},
      {"B begins just before the seam header", header + 8, header - 1,
       TJoinOutcome::CompletedUnproven},
  };
  for (const TCase& c : cases) {
    TJoinSetup s;
    s.Add("b.mpg", Part(whole, c.BBegin, whole.size()));
    s.Add("a.mpg", Part(whole, 0, c.AEnd));
    s.Session.TargetFile = s.Dir.File("film.mpg");
    ASSERT_TRUE(CheckSources(s.Session.Sources)) << c.What;
    ASSERT_EQ(RunJoin(s.Session, s.Host), c.Outcome) << c.What;
    EXPECT_TRUE(ReadAll(s.Session.TargetFile) == whole) << c.What;
  }
}

TEST(RunJoin, APartEndingRightAfterItsLastHeaderLendsTheSeamByteToTheNext) {
  TJoinSetup s;
  const auto whole =
      MakeGopStream(20000, {{0, "00:00:00.00"}, {10000, "00:00:01.00"}, {15000, "00:00:02.00"}}, 3);
  s.Add("a.mpg", Part(whole, 0, 10008));
  s.Add("b.mpg", Part(whole, 5000, whole.size()));
  s.Session.TargetFile = s.Dir.File("film.mpg");
  ASSERT_EQ(RunJoin(s.Session, s.Host), TJoinOutcome::Completed);
  EXPECT_TRUE(Contains(s.Host.Lines, "Gefunden bei: 5009"));
  EXPECT_TRUE(Contains(s.Host.Lines, "Byte: 0 bis 10008"));
  EXPECT_TRUE(Contains(s.Host.Lines, "Byte: 5008 bis 15000"));
  EXPECT_TRUE(ReadAll(s.Session.TargetFile) == whole);
}

TEST(RunJoin, ATargetThatIsASourceOrEmptyIsRefusedBeforeTheSearch) {
  struct TCase {
    const char* What;
    int Target;  // 0: empty, 1: the first source, 2: the second through a link
    const char* Line;
  };
  const TCase cases[] = {
      {"empty", 0, "Keine Zieldatei angegeben. Der Vorgang wird abgebrochen."},
      {"first source", 1, "Die Zieldatei ist eine der Quelldateien. Der Vorgang wird abgebrochen."},
      {"link to the second", 2,
       "Die Zieldatei ist eine der Quelldateien. Der Vorgang wird abgebrochen."},
  };
  for (const TCase& c : cases) {
    TWorkedExample x;
    std::filesystem::create_symlink(x.BPath, x.Dir.File("link.mpg"));
    x.Session.TargetFile = c.Target == 0 ? "" : c.Target == 1 ? x.APath : x.Dir.File("link.mpg");
    EXPECT_EQ(RunJoin(x.Session, x.Host), TJoinOutcome::TargetRefused) << c.What;
    EXPECT_EQ(x.Host.Lines, std::vector<std::string>{c.Line}) << c.What;
    EXPECT_TRUE(ReadAll(x.APath) == x.A) << c.What;
    EXPECT_TRUE(ReadAll(x.BPath) == x.B) << c.What;
    EXPECT_FALSE(FileExists(x.Dir.File("film.mpg")));
  }
}

// The name is taken once: a name changed while the join runs (even to a part)
// changes neither the file written nor the one measured.
TEST(RunJoin, TheTargetNameIsTakenOnceAtTheStart) {
  TWorkedExample x;
  const std::string target = x.Session.TargetFile;
  const std::string during = x.Dir.File("during-search.mpg");
  x.Host.OnStopCheck = [&] {
    if (Contains(x.Host.Lines, "Suche Timecode 00:10:00.00")) x.Session.TargetFile = during;
    if (Contains(x.Host.Lines, "Kopieren")) x.Session.TargetFile = x.BPath;
  };
  ASSERT_EQ(RunJoin(x.Session, x.Host), TJoinOutcome::Completed);
  EXPECT_EQ(FileSizeBytes(target), 28800000u);
  EXPECT_FALSE(FileExists(during));
  EXPECT_TRUE(ReadAll(x.BPath) == x.B);
  EXPECT_EQ(x.Host.Lines.back(), "Größe der erstellten Datei: 28125 kB");
}

TEST(RunJoin, SizesAndTotalsBeyondFourGibibytesAreExact) {
  TJoinSetup s;
  // A sparse first part of 5 GiB; the copy is stopped at once, so only the
  // plan is checked.
  const std::uint64_t aSize = std::uint64_t{5} << 30;
  const std::uint64_t aLast = aSize - 100000;
  const std::string a = s.Dir.File("a.mpg");
  WriteSparseGopFile(a, aSize, {{0, "00:00:00.00"}, {aLast, "02:00:00.00"}});
  s.AddFile(a);
  ASSERT_EQ(s.Session.Sources[0].LastPos, aLast + 8);
  s.Add(
      "b.mpg",
      MakeGopStream(50000, {{0, "01:59:00.00"}, {1000, "02:00:00.00"}, {40000, "03:00:00.00"}}, 2));
  s.Session.TargetFile = s.Dir.File("film.mpg");
  s.Host.OnStopCheck = [&] {
    if (Contains(s.Host.Lines, "Kopieren")) s.Host.StopAtCheck = 0;
  };
  EXPECT_EQ(RunJoin(s.Session, s.Host), TJoinOutcome::Stopped);
  EXPECT_FALSE(FileExists(s.Session.TargetFile));
  const std::uint64_t total = (aLast + 9) + (50000 - 1009 + 1);
  EXPECT_TRUE(Contains(s.Host.Lines, "Byte: 0 bis " + std::to_string(aLast + 8)));
  EXPECT_TRUE(
      Contains(s.Host.Lines, "Voraussichtliche Größe: " + std::to_string(total / 1024) + " kb"));
  EXPECT_EQ(s.Host.Total, total);
}

TEST(RunJoin, ErrorsReachTheCallerWithTheirFile) {
  enum TSetup { TargetFolderMissing, FirstSourceGone };
  struct TCase {
    TSetup Setup;
    std::errc Code;
  };
  const TCase cases[] = {
      {TargetFolderMissing, std::errc::no_such_file_or_directory},
      {FirstSourceGone, std::errc::no_such_file_or_directory},  // the seam is searched in B only
  };
  for (const TCase& c : cases) {
    TWorkedExample x;
    if (c.Setup == TargetFolderMissing) x.Session.TargetFile = x.Dir.File("no/such/film.mpg");
    if (c.Setup == FirstSourceGone) std::filesystem::remove(x.APath);
    try {
      RunJoin(x.Session, x.Host);
      ADD_FAILURE() << c.Setup;
    } catch (const TError& e) {
      EXPECT_EQ(e.Code(), c.Code) << c.Setup;
      EXPECT_EQ(e.FileName(), c.Setup == FirstSourceGone ? x.APath : x.Session.TargetFile)
          << c.Setup;
    }
    EXPECT_EQ(x.Host.Lines.back(), RuleLine) << c.Setup;  // nothing after the heading
  }
}

TEST(RunJoin, AHeaderWithTheSeamTimecodeButOtherBytesIsPassedOver) {
  TJoinSetup s;
  // B holds a stray header with the seam's time code at 2000 and the true seam at 6000.
  const auto b = MakeGopStream(
      12000,
      {{0, "00:00:09.00"}, {2000, "00:00:10.00"}, {6000, "00:00:10.00"}, {11000, "00:00:20.00"}},
      2);
  auto a = MakeGopStream(9000, {{0, "00:00:00.00"}, {5000, "00:00:10.00"}}, 1);
  MatchOverlap(a, 5008, b, 6008);
  const std::string aPath = s.Add("a.mpg", a);
  const std::string bPath = s.Add("b.mpg", b);
  s.Session.TargetFile = s.Dir.File("film.mpg");
  ASSERT_EQ(RunJoin(s.Session, s.Host), TJoinOutcome::Completed);
  const auto from =
      std::find(s.Host.Lines.begin(), s.Host.Lines.end(), "Suche Timecode 00:00:10.00");
  ASSERT_NE(from, s.Host.Lines.end());
  const std::vector<std::string> search(from, from + 12);
  const std::vector<std::string> expected = {
      "Suche Timecode 00:00:10.00",
      "",
      "Gefunden: 00:00:09.00",
      "Gefunden: 00:00:10.00",
      "",
      "Überlappung bei 2009 stimmt nicht überein, die Suche geht weiter.",
      "Gefunden: 00:00:10.00",
      "",
      "Gefunden bei: 6009",
      "Überlappung geprüft: 3992 Byte stimmen überein.",
      "",
      "Kopiert werden:",
  };
  EXPECT_EQ(search, expected);
  EXPECT_EQ(ReadAll(s.Session.TargetFile), Concat(a, 0, 5009, b, 6009));
}

TEST(RunJoin, AnOverlapThatDiffersFarBehindTheHeaderIsWarnedAbout) {
  TJoinSetup s;
  constexpr std::size_t Tail = 1500000;  // A's dropped end
  const auto b = MakeGopStream(
      3000000, {{0, "00:00:09.00"}, {1000, "00:00:10.00"}, {2900000, "00:00:20.00"}}, 2);
  auto a = MakeGopStream(5000 + 8 + Tail, {{0, "00:00:00.00"}, {5000, "00:00:10.00"}}, 1);
  MatchOverlap(a, 5008, b, 1008);
  a[5008 + 1200000] ^= 0xFF;  // one byte 1.2 MB after the header
  const std::string aPath = s.Add("a.mpg", a);
  const std::string bPath = s.Add("b.mpg", b);
  s.Session.TargetFile = s.Dir.File("film.mpg");
  ASSERT_EQ(RunJoin(s.Session, s.Host), TJoinOutcome::CompletedUnproven);
  EXPECT_TRUE(Contains(s.Host.Lines, "Gefunden bei: 1009"));
  EXPECT_TRUE(Contains(s.Host.Lines, "Warnung: Die Naht zwischen " + aPath + " und " + bPath +
                                         " ist nicht bewiesen: sie stimmen nur in 1200000 Byte "
                                         "überein."));
  EXPECT_TRUE(Contains(s.Host.Lines, "Kopieren abgeschlossen."));
}

// Asked between the plan and the copy: "no" writes nothing and leaves an
// existing target as it was; the unproven seam was logged as a warning first.
TEST(RunJoin, AJoinDeclinedAfterItsPlanWritesNothing) {
  for (const bool goAhead : {false, true}) {
    TJoinSetup s;
    const auto b =
        MakeGopStream(9000, {{0, "00:00:09.00"}, {1000, "00:00:10.00"}, {8000, "00:00:20.00"}}, 2);
    auto a = MakeGopStream(5013, {{0, "00:00:00.00"}, {5000, "00:00:10.00"}}, 1);
    MatchOverlap(a, 5008, b, 1008);
    const std::string aPath = s.Add("a.mpg", a);
    const std::string bPath = s.Add("b.mpg", b);
    const std::vector<std::uint8_t> previous = {1, 2, 3};
    s.Session.TargetFile = s.Dir.Write("film.mpg", previous);
    int asked = 0;
    const TJoinReport report = JoinSession(s.Session, s.Host, [&](const TJoinReport& planned) {
      ++asked;
      EXPECT_EQ(planned.Stage, TJoinStage::Planned);
      EXPECT_FALSE(planned.AllProven());
      EXPECT_TRUE(Contains(s.Host.Lines, "Kopiert werden:"));
      EXPECT_FALSE(Contains(s.Host.Lines, "Kopieren"));
      return goAhead;
    });
    EXPECT_EQ(asked, 1);
    const std::string warning = "Warnung: Die Naht zwischen " + aPath + " und " + bPath +
                                " ist nicht bewiesen: sie stimmen nur in 5 Byte überein.";
    const auto line = std::find(s.Host.Lines.begin(), s.Host.Lines.end(), warning);
    ASSERT_NE(line, s.Host.Lines.end());
    EXPECT_EQ(s.Host.Severities[static_cast<std::size_t>(line - s.Host.Lines.begin())],
              TSeverity::Warning);
    if (goAhead) {
      EXPECT_EQ(report.Outcome, TJoinOutcome::CompletedUnproven);
      EXPECT_EQ(ReadAll(s.Session.TargetFile), Concat(a, 0, 5009, b, 1009));
      continue;
    }
    EXPECT_EQ(report.Outcome, TJoinOutcome::Declined);
    EXPECT_EQ(s.Host.Lines.back(), "Der Vorgang wurde abgebrochen.");
    EXPECT_EQ(ReadAll(s.Session.TargetFile), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.Dir.Path()),
                            std::filesystem::directory_iterator()),
              3);
  }
}

// German is the product's own language: a German locale logs the worked
// example exactly as the C locale does, an English one in English.
TEST(RunJoin, WorkedExampleIsTheSameInAGermanLocale) {
  const auto logged = [](const TEnvironment& environment) {
    SpeakAs(environment, "morlint-cli");
    TWorkedExample x;
    EXPECT_EQ(RunJoin(x.Session, x.Host), TJoinOutcome::Completed);
    UseGermanOfTheTests();
    std::vector<std::string> lines = x.Host.Lines;
    for (std::string& line : lines)  // each example has its own folder
      for (const std::string& path : {x.APath, x.BPath})
        if (const std::size_t at = line.find(path); at != std::string::npos)
          line.replace(at, path.size(), path.substr(path.rfind('/')));
    return lines;
  };
  const std::vector<std::string> c = logged({{"LC_ALL", "C"}});
  EXPECT_EQ(logged({{"LANG", "de_DE.UTF-8"}}), c);
  EXPECT_EQ(logged({{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}}), c);
  const std::vector<std::string> english = logged({{"LANG", "en_US.UTF-8"}});
  ASSERT_EQ(english.size(), c.size());
  EXPECT_EQ(english[0], "Analysing time codes");
  EXPECT_TRUE(Contains(english, "Overlap checked: 199992 bytes agree."));
  EXPECT_TRUE(Contains(english, "Copy completed."));
  EXPECT_TRUE(Contains(english, "Size of the file created: 28125 kB"));
}
