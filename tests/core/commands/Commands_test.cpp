/*
 * Exercises the commands that build and change a join session. AddSourceFile surveys a part for
 * its first and last GOP time codes, logs them through the host and places the entry in the source
 * list. LogTargetFile and RemoveSourceFile each log their own lines. A TRecordingHost captures
 * every logged line and every stop check, so each test compares the exact log with the session's
 * source list. MakeGopStream builds parts with GOP headers at chosen offsets carrying chosen time
 * codes.
 */
#include "core/commands/Commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/host/Host.h"
#include "core/text/LogWords.h"
#include "core/text/TimecodeText.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

TEST(AddSourceFile, LogsTheFileAndItsTimecodesAndSorts) {
  TTempDir dir;
  const std::string late =
      dir.Write("late.mpg", MakeGopStream(100000, {{0, "00:20:00.00"}, {60000, "00:30:00.00"}}));
  const std::string early =
      dir.Write("early.mpg", MakeGopStream(100000, {{3, "00:10:00.00"}, {50000, "00:25:00.00"}}));
  TSession session;
  TRecordingHost host;
  ASSERT_EQ(AddSourceFile(session, late, host), TAddOutcome::Added);
  ASSERT_EQ(AddSourceFile(session, early, host), TAddOutcome::Added);

  // Each logged position is 8 above the offset given to MakeGopStream: the header at 0 is logged
  // at 8, the one at 3 at 11, and the one at 60000 at 60008. Each file's block of lines ends with
  // an empty line.
  const std::vector<std::string> expected = {
      "Quelldatei: " + late,
      RuleLine,
      "Hole Timecodes. Bitte warten ...",
      "Erster Timecode : 00:20:00.00 bei 8",
      "Letzter Timecode: 00:30:00.00 bei 60008",
      "",
      "Quelldatei: " + early,
      RuleLine,
      "Hole Timecodes. Bitte warten ...",
      "Erster Timecode : 00:10:00.00 bei 11",
      "Letzter Timecode: 00:25:00.00 bei 50008",
      "",
  };
  EXPECT_EQ(host.Lines, expected);
  // early was added second but ends up first, so adding places entries in order rather than
  // appending them.
  ASSERT_EQ(session.Sources.size(), 2u);
  EXPECT_EQ(session.Sources[0].FileName, early);
  EXPECT_EQ(session.Sources[0].FirstPos, 11u);
  EXPECT_EQ(session.Sources[1].FileName, late);
  EXPECT_EQ(session.Sources[1].LastPos, 60008u);
}

TEST(AddSourceFile, CallsBeforeSurveyAfterTheHeadingAndBeforeReading) {
  TTempDir dir;
  const std::string file = dir.Write("a.mpg", MakeGopStream(5000, {{0, "00:00:01.00"}}));
  TSession session;
  TRecordingHost host;
  std::size_t linesThen = 0;
  std::size_t entriesThen = 0;
  bool called = false, checkedBefore = false, checkedAfter = false;
  // Each stop check is recorded according to whether the callback has already run, which shows
  // which of the two comes first.
  host.OnStopCheck = [&] { (called ? checkedAfter : checkedBefore) = true; };
  AddSourceFile(session, file, host, [&] {
    called = true;
    linesThen = host.Lines.size();
    entriesThen = session.Sources.size();
  });
  // Three lines means the callback runs right after the heading, the rule and the wait line,
  // before any time code is logged.
  EXPECT_EQ(linesThen, 3u);
  EXPECT_EQ(entriesThen, 1u);  // the empty entry is already in the list
  // Before the survey looks at the stop for the first time, and the survey follows.
  EXPECT_FALSE(checkedBefore);
  EXPECT_TRUE(checkedAfter);
}

TEST(AddSourceFile, AFullListRefusesWithOneLineAndSurveysNothing) {
  TSession session;
  // 256 entries is the limit named in the refusal line. The file given is never surveyed.
  session.Sources.resize(256);
  TRecordingHost host;
  bool called = false;
  EXPECT_EQ(AddSourceFile(session, "/no/such.mpg", host, [&] { called = true; }),
            TAddOutcome::ListFull);
  // Neither the callback nor a heading appears: the refusal is the only effect.
  EXPECT_FALSE(called);
  EXPECT_EQ(session.Sources.size(), 256u);
  EXPECT_EQ(host.Lines,
            std::vector<std::string>{"Es können höchstens 256 Quelldateien verbunden werden."});
}

TEST(AddSourceFile, APartWithoutGopHeaderIsAddedAtTheEndAndBlocksTheChain) {
  TTempDir dir;
  const std::string good =
      dir.Write("good.mpg", MakeGopStream(9000, {{0, "00:00:01.00"}, {5000, "00:00:02.00"}}));
  const std::string none = dir.Write("none.mpg", MakeGopStream(9000, {}));
  TSession session;
  TRecordingHost host;
  // The part without a GOP header is added first, yet it ends up after good.
  AddSourceFile(session, none, host);
  AddSourceFile(session, good, host);
  ASSERT_EQ(session.Sources.size(), 2u);
  EXPECT_EQ(session.Sources[0].FileName, good);
  EXPECT_EQ(session.Sources[1].FileName, none);
  // The first pass runs into the end of the file: the first time code is empty.
  EXPECT_EQ(FirstTimecodeText(session.Sources[1]), "");
  // CheckSources reports the faulty entry by its index, here the headerless part at index 1.
  const TChainCheck check = CheckSources(session.Sources);
  EXPECT_EQ(check.Fault, TChainFault::NoTimecode);
  EXPECT_EQ(check.Index, 1u);
}

TEST(AddSourceFile, SaysWhyAPartHasNoTimecode) {
  TTempDir dir;
  const std::string unreadable = dir.Path() + "/folder";
  std::filesystem::create_directory(unreadable);
  struct TCase {
    std::string Path;
    std::string Why;  // the line after "Letzter Timecode: ", or "" when none
  };
  const TCase cases[] = {
      {dir.Write("none.mpg", MakeGopStream(9000, {})), "Kein GOP-Header gefunden."},
      {dir.Write("end.mpg", {0x00, 0x00, 0x01, 0xB9}), "Kein GOP-Header gefunden."},
      // One GOP header is the part's first and last: nothing to say.
      {dir.Write("one.mpg", MakeGopStream(9000, {{0, "00:00:01.00"}})), ""},
      {unreadable, "Die Datei kann nicht gelesen werden."},
      {dir.File("missing.mpg"), "Die Datei existiert nicht."},
      {dir.File("no-folder/missing.mpg"), "Die Datei existiert nicht."},
      {dir.Write("two.mpg", MakeGopStream(9000, {{0, "00:00:01.00"}, {5000, "00:00:02.00"}})), ""},
  };
  for (const TCase& c : cases) {
    TSession session;
    TRecordingHost host;
    ASSERT_EQ(AddSourceFile(session, c.Path, host), TAddOutcome::Added) << c.Path;
    const bool withCause = c.Path == unreadable;
    // Six lines are the heading, the rule, the wait line, first, last and the empty line. A reason
    // adds one line after the last time code, and the folder adds a second line with its cause.
    ASSERT_EQ(host.Lines.size(), c.Why.empty() ? 6u : withCause ? 8u : 7u) << c.Path;
    EXPECT_EQ(host.Lines[4].rfind("Letzter Timecode: ", 0), 0u) << c.Path;
    // Index 5 holds either the reason or, when there is nothing to say, the closing empty line.
    EXPECT_EQ(host.Lines[5], c.Why.empty() ? "" : c.Why) << c.Path;
    // A file that could not be read: the cause, with the file's name.
    if (withCause) {
      EXPECT_EQ(host.Lines[6], unreadable + ": Das ist ein Ordner");
    }
  }
}

TEST(AddSourceFile, AStoppedSurveyLeavesNoEntry) {
  TTempDir dir;
  const std::string first =
      dir.Write("a.mpg", MakeGopStream(9000, {{0, "00:00:01.00"}, {5000, "00:00:02.00"}}));
  const std::string second =
      dir.Write("b.mpg", MakeGopStream(9000, {{0, "00:00:02.00"}, {5000, "00:00:03.00"}}));
  TSession session;
  TRecordingHost host;
  ASSERT_EQ(AddSourceFile(session, first, host), TAddOutcome::Added);
  host.Lines.clear();
  // StopChecks counts the checks made so far, so stopping at the next one stops at the survey's
  // first look, after the three heading lines.
  host.StopAtCheck = host.StopChecks + 1;  // the survey's first look
  EXPECT_EQ(AddSourceFile(session, second, host), TAddOutcome::Stopped);
  // The entry pushed before the survey is taken out again, and the earlier source stays.
  ASSERT_EQ(session.Sources.size(), 1u);
  EXPECT_EQ(session.Sources[0].FileName, first);
  const std::vector<std::string> expected = {"Quelldatei: " + second, RuleLine,
                                             "Hole Timecodes. Bitte warten ...",
                                             "Der Vorgang wurde abgebrochen.", ""};
  EXPECT_EQ(host.Lines, expected);
}

TEST(AddSourceFile, AMissingFileIsAddedWithKein) {
  TSession session;
  TRecordingHost host;
  // A missing file is still added, and both of its time codes read Kein at position 0.
  ASSERT_EQ(AddSourceFile(session, "/no/such/file.mpg", host), TAddOutcome::Added);
  ASSERT_EQ(session.Sources.size(), 1u);
  EXPECT_EQ(FirstTimecodeText(session.Sources[0]), "Kein");
  EXPECT_EQ(host.Lines[3], "Erster Timecode : Kein bei 0");
  EXPECT_EQ(host.Lines[4], "Letzter Timecode: Kein bei 0");
}

TEST(LogTargetFile, LogsTheNameAndAnEmptyLineAlsoWhenThereIsNone) {
  TSession session;
  TRecordingHost host;
  // With no target set, the name is empty, but the heading and the empty line are still logged.
  LogTargetFile(session, host);
  session.TargetFile = "/tmp/film.mpg";
  LogTargetFile(session, host);
  EXPECT_EQ(host.Lines,
            (std::vector<std::string>{"Zieldatei: ", "", "Zieldatei: /tmp/film.mpg", ""}));
}

TEST(RemoveSourceFile, LogsTheNameAndRemovesTheEntry) {
  TSession session;
  session.Sources.resize(3);
  session.Sources[0].FileName = "/a.mpg";
  session.Sources[1].FileName = "/b.mpg";
  session.Sources[2].FileName = "/c.mpg";
  TRecordingHost host;
  RemoveSourceFile(session, 1, host);
  EXPECT_EQ(host.Lines,
            (std::vector<std::string>{"/b.mpg aus der Liste der Quelldateien gelöscht.", ""}));
  ASSERT_EQ(session.Sources.size(), 2u);
  EXPECT_EQ(session.Sources[1].FileName, "/c.mpg");

  host.Lines.clear();
  // An index past the end, or any index into an empty list, is ignored and logs nothing.
  RemoveSourceFile(session, 7, host);  // no such row: nothing
  TSession empty;
  RemoveSourceFile(empty, 0, host);
  EXPECT_TRUE(host.Lines.empty());
  EXPECT_EQ(session.Sources.size(), 2u);
}
