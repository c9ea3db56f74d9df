#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CliKit.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>

#include "core/host/Host.h"
#include "core/io/FileSize.h"
#include "core/model/JoinReport.h"
#include "core/text/LogWords.h"
#include "support/CliRunner.h"
#include "support/MediaMaker.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {}  // namespace

TEST(CliJoin, JoinsTheGivenPartsInTimeOrderWithTheWindowsLog) {
  TParts p;
  const std::string target = p.Dir.File("film");
  const TCliResult r = RunCli({"join", "-v", "-o", target, p.C, p.A, p.B});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_TRUE(ReadAll(target) == p.Whole);  // the exact path given
  EXPECT_FALSE(FileExists(target + ".mpg"));

  const auto lines = Lines(r.Out);
  // Add for each file in the order given, then the target, then the join.
  ASSERT_GT(lines.size(), 22u);
  EXPECT_EQ(lines[0], "Quelldatei: " + p.C);
  EXPECT_EQ(lines[1], RuleLine);
  EXPECT_EQ(lines[2], "Hole Timecodes. Bitte warten ...");
  EXPECT_EQ(lines[3], "Erster Timecode : 00:01:28.00 bei 131");  // 28 * 50000 + 123 + 8
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "Quelldatei: " + p.A);
  EXPECT_EQ(lines[12], "Quelldatei: " + p.B);
  EXPECT_EQ(lines[18], "Zieldatei: " + target);
  EXPECT_EQ(lines[19], "");
  EXPECT_EQ(lines[20], "Analyse Timecodes");
  EXPECT_EQ(lines[22], "Datei 1: " + p.A);
  EXPECT_TRUE(HasLine(r, "Datei 2: " + p.B));
  EXPECT_TRUE(HasLine(r, "Datei 3: " + p.C));
  EXPECT_EQ(lines[lines.size() - 3], "Kopieren abgeschlossen.");
  EXPECT_EQ(lines.back(),
            "Größe der erstellten Datei: " + std::to_string(p.Whole.size() / 1024) + " kB");
}

TEST(CliJoin, ExitsOneWhenNothingIsJoined) {
  TParts p;
  const std::string gapless = p.Part("late.mpg", 1000000, p.Whole.size());  // two seconds after a
  const std::string noSeam = p.Dir.Write(
      "other.mpg", MakeGopStream(100000, {{0, "00:01:15.00"}, {60000, "00:02:00.00"}}, 8));
  struct TCase {
    const char* What;
    std::vector<std::string> Files;
    std::string Line;  // expected on standard output
  };
  const TCase cases[] = {
      {"one part only", {p.A}, "Mindestens zwei Teile hinzufügen. Der Vorgang wird abgebrochen."},
      {"parts with a gap between them",
       {p.A, gapless},
       "Zwischen " + p.A + " und " + gapless +
           " fehlt ein Stück: etwa 2,0 Sekunden. Der Vorgang wird abgebrochen."},
      {"seam not found",
       {p.A, noSeam},
       "Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen."},
      {"target is a source",
       {p.A, p.B},
       "Die Zieldatei ist eine der Quelldateien. Der Vorgang wird abgebrochen."},
  };
  for (const TCase& c : cases) {
    const bool intoSource = std::string(c.What) == "target is a source";
    const std::string target = intoSource ? p.A : p.Dir.File("film.mpg");
    std::vector<std::string> args = {"join", "-v", "-o", target};
    args.insert(args.end(), c.Files.begin(), c.Files.end());
    const auto before = ReadAll(p.A);
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.ExitCode, 1) << c.What << "\n" << r.Out << r.Err;
    EXPECT_TRUE(HasLine(r, c.Line)) << c.What << "\n" << r.Out;
    EXPECT_FALSE(FileExists(p.Dir.File("film.mpg"))) << c.What;
    EXPECT_TRUE(ReadAll(p.A) == before) << c.What;
  }
}

TEST(CliJoin, ExitsOneWhenTheCopyFailsAndLeavesThePreviousFilm) {
  TParts p;
  const std::vector<std::uint8_t> previous(5000, 42);
  const std::string target = p.Dir.Write("film.mpg", previous);
  const auto entries = DirEntries(p.Dir.Path());
  // The disk "fills" after 100000 bytes of any file the tool writes; the tool
  // itself ignores SIGXFSZ.
  TCliProcess tool({"join", "-v", "-o", target, p.A, p.B, p.C}, {0, 100000});
  const TCliResult r = tool.Finish();
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  const auto lines = Lines(r.Out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.end()[-2], "Beim Kopieren ist ein Fehler aufgetreten.");
  EXPECT_EQ(lines.back(), target + ": Die Datei darf nicht größer werden");
  EXPECT_FALSE(HasLine(r, "Kopieren abgeschlossen."));
  EXPECT_TRUE(ReadAll(target) == previous);
  EXPECT_EQ(DirEntries(p.Dir.Path()), entries);
}

// Each part that cannot be joined is named with its reason, never a number or
// a conversion error: a refused chain and an error while reading both exit 1.
TEST(CliJoin, APartThatCannotBeJoinedIsNamedWithItsReason) {
  TParts p;
  const std::string noGop = p.Dir.Write("nogop.mpg", MakeGopStream(5000, {}, 3));
  const std::string empty = p.Dir.Write("empty.mpg", {});
  const std::string missing = p.Dir.File("missing.mpg");
  const std::string folder = p.Dir.File("folder.mpg");
  std::filesystem::create_directory(folder);
  const std::string fifo = p.Dir.File("fifo.mpg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string noTimecode = " hat keinen Timecode: ";
  const std::string unreadable = "Die Datei kann nicht gelesen werden";
  struct TCase {
    std::string What;
    std::vector<std::string> Files;
    int ExitCode;
    std::string Message;
  };
  const TCase cases[] = {
      {"a part without any GOP header",
       {p.A, noGop},
       1,
       noGop + noTimecode + "Kein GOP-Header gefunden."},
      {"a part without any GOP header, given first",
       {noGop, p.A},
       1,
       noGop + noTimecode + "Kein GOP-Header gefunden."},
      {"an empty part", {p.A, empty}, 1, empty + noTimecode + "Kein GOP-Header gefunden."},
      {"a missing part", {p.A, missing}, 1, missing + noTimecode + "Die Datei existiert nicht."},
      {"a folder", {p.A, folder}, 1, folder + noTimecode + unreadable + " (Das ist ein Ordner)."},
      {"a named pipe",
       {p.A, fifo},
       1,
       fifo + noTimecode + unreadable +
           " (Keine gewöhnliche Datei, sondern eine Pipe, ein Gerät oder ein Socket)."},
      // Refused before anything is read, as a wrong command line.
      {"a target in a missing folder",
       {p.A, p.B},
       2,
       "der Ordner „" + p.Dir.File("no") +
           "“ für ZIEL existiert nicht\n„morlint-cli --help“ zeigt die Hilfe."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string target = p.Dir.File(c.What == "a target in a missing folder" ? "no/f" : "f");
    std::vector<std::string> args = {"join", "-v", "-o", target};
    args.insert(args.end(), c.Files.begin(), c.Files.end());
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    EXPECT_EQ(r.Err, "morlint-cli: " + c.Message + "\n");
    EXPECT_FALSE(FileExists(target));
  }
}

// A part made unreadable, or a disk that fails a read in the middle of the
// seam search, through a library preloaded into the tool.
TEST(CliJoin, AnUnreadablePartOrAReadErrorInTheSearchNamesThePart) {
  TParts p;
  // The seam lies 550,123 bytes into b, beyond the search's first read of 262,144 bytes.
  const std::string a = p.Part("a2.mpg", 0, 1300000);
  const std::string b = p.Part("b2.mpg", 700000, p.Whole.size());
  const std::string target = p.Dir.File("film.mpg");
  const TCliResult plain = RunCli({"join", "-v", "-o", target, a, b});
  ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
  ASSERT_TRUE(HasLine(plain, "Gefunden bei: 550132"));
  std::filesystem::remove(target);

  const TCliResult refused =
      RunCliWithReadFault({"join", "-v", "-o", target, a, b}, {b, EACCES, true});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Err, "morlint-cli: " + b +
                             " hat keinen Timecode: Die Datei kann nicht gelesen werden "
                             "(Dateizugriff verweigert).\n");
  EXPECT_TRUE(HasLine(refused, b + ": Dateizugriff verweigert"));  // the Add's cause line

  const TCliResult broken =
      RunCliWithReadFault({"join", "-v", "-o", target, a, b}, {b, EIO, false, 262144});
  EXPECT_EQ(broken.ExitCode, 1);  // a part that cannot be read, wherever it happens
  EXPECT_EQ(broken.Err,
            "morlint-cli: " + b + ": Ein-/Ausgabefehler des Datenträgers (bei Byte 262144)\n");
  EXPECT_FALSE(HasLine(broken, "Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen."));
  EXPECT_FALSE(FileExists(target));
}

TEST(CliJoin, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"join"},
      {"join", "a.mpg", "b.mpg"},
      {"join", "-o"},
      {"join", "-o", "film"},
      {"join", "-o", "", "a.mpg"},
      {"join", "-o", "x", "-o", "y", "a.mpg"},
      {"join", "--frobnicate", "-o", "x", "a.mpg"},
  };
  for (const auto& args : cases) {
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.ExitCode, 2) << args.size();
    EXPECT_NE(r.Err.find("morlint-cli: "), std::string::npos);
    EXPECT_EQ(r.Out, "");
  }
}

TEST(CliJoin, OptionsMayFollowTheFilesAndDashDashEndsThem) {
  TParts p;
  p.Part("-b.mpg", 700000, 1600000);
  // A relative name that starts with a dash; the child runs in the parts' folder.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(p.Dir.Path());
  const TCliResult r = RunCli({"join", "-v", p.A, "-o", "film.MPEG", "--", "-b.mpg", p.C});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(HasLine(r, "Quelldatei: -b.mpg"));
  EXPECT_TRUE(ReadAll(p.Dir.File("film.MPEG")) == p.Whole);
}

TEST(CliJoin, MoreThan256PartsAreRefusedAndNothingIsJoined) {
  TParts p;
  const std::string tiny = p.Dir.Write("tiny.mpg", MakeGopStream(100, {{0, "00:00:01.00"}}));
  std::vector<std::string> args = {"join", "-v", "-o", p.Dir.File("film.mpg")};
  for (int i = 0; i < 257; ++i) args.push_back(tiny);
  const TCliResult r = RunCli(args);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(Lines(r.Out).back(), "Es können höchstens 256 Quelldateien verbunden werden.");
  EXPECT_FALSE(HasLine(r, "Zieldatei: " + p.Dir.File("film.mpg")));
  EXPECT_FALSE(FileExists(p.Dir.File("film.mpg")));
}

TEST(CliJoin, RealPartsJoinBackToTheOriginal) {
  const std::string original = MakeRealStream({"join-source", "pal-svcd", 20, ""});
  const std::uint64_t size = std::filesystem::file_size(original);
  TTempDir dir;
  CopyRange(original, 0, size * 3 / 5 + 999, dir.File("a.mpg"));
  CopyRange(original, size * 2 / 5 + 7, size, dir.File("b.mpg"));
  const TCliResult r =
      RunCli({"join", "-v", "-o", dir.File("film"), dir.File("b.mpg"), dir.File("a.mpg")});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(Sha256Of(dir.File("film")), Sha256Of(original));
}

// Parts of two different films with overlapping time codes: their bytes after
// the seam header differ, or agree in too few (the first part ends 5 bytes
// after its last header) to prove anything.
TEST(CliJoin, AnUnprovenSeamCompletesButExitsFour) {
  struct TCase {
    std::size_t ASize;
    bool MatchAfter;  // A's bytes after its last header are B's
    std::string Agreed;
  };
  for (const TCase& c : {TCase{9000, false, "0"}, TCase{5013, true, "5"}}) {
    TTempDir dir;
    auto aBytes = MakeGopStream(c.ASize, {{0, "00:00:00.00"}, {5000, "00:00:10.00"}}, 1);
    const auto bBytes =
        MakeGopStream(9000, {{0, "00:00:09.00"}, {1000, "00:00:10.00"}, {8000, "00:00:20.00"}}, 2);
    if (c.MatchAfter) MatchOverlap(aBytes, 5008, bBytes, 1008);
    const std::string a = dir.Write("teil1.mpg", aBytes);
    const std::string b = dir.Write("teil2.mpg", bBytes);
    // Bytes that differ from the first on, or agree up to a difference.
    const std::string why = c.Agreed == "0"
                                ? std::string("die Bytes ihrer Überlappung stimmen nicht überein")
                                : "sie stimmen nur in " + c.Agreed + " Byte überein";
    const std::string unproven =
        "Die Naht zwischen " + a + " und " + b + " ist nicht bewiesen: " + why + ".";
    const TCliResult r = RunCli({"join", "-v", "-o", dir.File("film.mpg"), a, b});
    EXPECT_EQ(r.ExitCode, 4) << r.Err;
    EXPECT_NE(r.Out.find("Warnung: " + unproven + "\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Kopieren abgeschlossen.\n"), std::string::npos);
    EXPECT_NE(r.Err.find("morlint-cli: " + unproven + "\n"), std::string::npos) << r.Err;

    // --strict refuses it after the plan: the seam and why on standard error, nothing written.
    const std::vector<std::uint8_t> previous = {1, 2, 3};
    const std::string target = dir.Write("strict.mpg", previous);
    const TCliResult strict = RunCli({"join", "-v", "--strict", "-o", target, a, b});
    EXPECT_EQ(strict.ExitCode, 1) << strict.Err;
    EXPECT_EQ(strict.Err, "morlint-cli: " + unproven +
                              "\nmorlint-cli: --strict: nicht jede Naht ist bewiesen; nichts "
                              "wurde verbunden\n");
    EXPECT_NE(strict.Out.find("Kopiert werden:\n"), std::string::npos);
    EXPECT_EQ(strict.Out.find("Kopieren\n"), std::string::npos) << strict.Out;
    EXPECT_TRUE(strict.Out.ends_with("Der Vorgang wurde abgebrochen.\n")) << strict.Out;
    EXPECT_EQ(ReadAll(target), previous);
  }
}

// --strict changes nothing for a join whose seams are all proven.
// Every GOP header of the later part has the time code the earlier part ends
// with, and no overlap agrees: the log keeps the first MaxKeptCandidates
// candidates and counts the rest, so its size does not grow with theirs
// (2 million such headers made a log of 189 MB).
TEST(CliJoin, ALaterPartOfNothingButCandidatesKeepsTheLogSmall) {
  constexpr std::size_t Candidates = std::size_t{1} << 18;
  TTempDir dir;
  const std::string a =
      dir.Write("a.mpg", MakeGopStream(3200, {{0, "00:00:00.00"}, {3000, "01:00:00.00"}}, 1));
  const std::string b =
      dir.Write("b.mpg", MakeHeadersOnlyPart(Candidates, "01:00:00.00", "01:00:01.00"));
  const TCliResult r = RunCli({"join", "-v", "-o", dir.File("film.mpg"), a, b});
  EXPECT_EQ(r.ExitCode, 4) << r.Err;
  EXPECT_LT(r.Out.size(), std::size_t{64} << 10);
  const auto lines = Lines(r.Out);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.starts_with("Überlappung bei ") &&
                                   line.ends_with(" stimmt nicht überein, die Suche geht weiter.");
                          }),
            MaxKeptCandidates);
  const auto skipped =
      std::find(lines.begin(), lines.end(),
                "… " + std::to_string(Candidates - MaxKeptCandidates) +
                    " weitere Überlappungen, die nicht übereinstimmen, übergangen.");
  ASSERT_NE(skipped, lines.end());
  // After the last candidate kept, its blank line and its verdict.
  EXPECT_TRUE(skipped[-1].starts_with("Überlappung bei ")) << skipped[-1];
  EXPECT_EQ(skipped[1], "… 1 weitere Timecodes übergangen.");
  EXPECT_EQ(skipped[2], "Gefunden bei: 9");
  EXPECT_EQ(lines.back(), "Größe der erstellten Datei: " +
                              std::to_string((3009 + 8 * Candidates + 8 + 4096 - 9) / 1024) +
                              " kB");
}

TEST(CliJoin, StrictJoinsProvenSeamsAsUsual) {
  TParts p;
  const std::string target = p.Dir.File("film.mpg");
  const TCliResult r = RunCli({"join", "--strict", "-o", target, p.A, p.B, p.C});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_TRUE(ReadAll(target) == p.Whole);
}
