// morlint-cli's TARGET: the exact path written, the usage rules, two joins into
// one name, a closed output, and names shown escaped.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CliKit.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/io/FileSize.h"
#include "support/CliRunner.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

namespace fs = std::filesystem;

// True when no entry of the folder starts with '.', so no temporary file of a join was left
// behind.
bool NoHiddenFileIn(const std::string& dir) {
  const auto names = DirEntries(dir);
  return std::none_of(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; });
}

}  // namespace

// Each case joins A, B and C into one TARGET, then checks the exit code, standard error, the
// written film, and that the folder and every bystander in it are unchanged.
TEST(CliTarget, IsTheExactPathWrittenAndOnlyARegularFileIsReplaced) {
  TParts p;
  const std::vector<std::uint8_t> unrelated(3000, 5);
  WriteAll(p.Dir.File("film.mpg"), unrelated);
  WriteAll(p.Dir.File("old.vob"), unrelated);
  fs::create_directory(p.Dir.File("folder"));
  fs::create_directory(p.Dir.File("real"));
  WriteAll(p.Dir.File("real/linked.mpg"), unrelated);
  // The link is relative, so a join through link.mpg must write real/linked.mpg and keep link.mpg
  // a link.
  fs::create_symlink("real/linked.mpg", p.Dir.File("link.mpg"));
  fs::create_symlink("/dev/null", p.Dir.File("devlink.mpg"));
  // A named pipe as target must be refused like a device, never opened for writing.
  ASSERT_EQ(::mkfifo(p.Dir.File("pipe.mpg").c_str(), 0644), 0);

  struct TCase {
    std::string What;
    std::string Target;
    int ExitCode;
    std::string Says;     // part of standard error; empty when it stays empty
    std::string Written;  // the file that holds the film afterwards, if any
  };
  const std::string slashWhy = "endet mit „/“";
  const std::string folderWhy = "ist ein Ordner";
  const std::string deviceWhy = "ist keine gewöhnliche Datei";
  const TCase cases[] = {
      {"a name without extension", p.Dir.File("film"), 0, "", p.Dir.File("film")},
      {"another extension, film.mpg beside it", p.Dir.File("film.vob"), 0, "",
       p.Dir.File("film.vob")},
      {"an existing regular file", p.Dir.File("old.vob"), 0, "", p.Dir.File("old.vob")},
      {"a link to a regular file", p.Dir.File("link.mpg"), 0, "", p.Dir.File("real/linked.mpg")},
      {"a name ending in /", p.Dir.File("new/"), 2, slashWhy, ""},
      {"an existing folder ending in /", p.Dir.File("folder/"), 2, slashWhy, ""},
      {"an existing folder", p.Dir.File("folder"), 2, folderWhy, ""},
      {"a folder named .", p.Dir.File("folder/."), 2, folderWhy, ""},
      {"/dev/null", "/dev/null", 2, deviceWhy, ""},
      {"/dev/full", "/dev/full", 2, deviceWhy, ""},
      {"a named pipe", p.Dir.File("pipe.mpg"), 2, deviceWhy, ""},
      {"a link to a device", p.Dir.File("devlink.mpg"), 2, deviceWhy, ""},
      {"an empty name", "", 2, "Keine Zieldatei angegeben.", ""},
      {"a name in a missing folder", p.Dir.File("missing/film"), 2,
       "der Ordner „" + p.Dir.File("missing") + "“ für ZIEL existiert nicht", ""},
      {"a name below a file", p.Dir.File("old.vob/film"), 2,
       "der Ordner „" + p.Dir.File("old.vob") + "“ für ZIEL existiert nicht", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const auto before = DirEntries(p.Dir.Path());
    // Taken before the join: a file that existed, such as old.vob, gets its unrelated bytes back
    // after the check, while a new one such as film.vob stays removed, so later cases see the same
    // folder.
    const bool existed = !c.Written.empty() && fs::exists(c.Written);
    const TCliResult r = RunCli({"join", "-v", "-o", c.Target, p.A, p.B, p.C});
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
    if (c.Says.empty())
      EXPECT_EQ(r.Err, "");
    else
      EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    // Exit 2 is the usage refusal, given before any log line.
    if (c.ExitCode == 2) {
      EXPECT_EQ(r.Out, "");  // refused before anything was read
    }
    if (!c.Written.empty()) {
      EXPECT_TRUE(ReadAll(c.Written) == p.Whole);
      fs::remove(c.Written);
      if (existed) WriteAll(c.Written, unrelated);
    }
    // Checks that no temporary file or folder (such as one named new) appeared, whether the join
    // succeeded or was refused.
    EXPECT_EQ(DirEntries(p.Dir.Path()), before);
    EXPECT_TRUE(ReadAll(p.Dir.File("film.mpg")) == unrelated);
    EXPECT_TRUE(fs::is_symlink(p.Dir.File("link.mpg")));
    EXPECT_TRUE(fs::is_empty(p.Dir.File("folder")));
    // A join through link.mpg writes beside real/linked.mpg, so that folder must hold no leftover
    // hidden file either.
    EXPECT_TRUE(NoHiddenFileIn(p.Dir.File("real")));
  }
  // Both devices must still be character files; a rename over them would have made them regular
  // files.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Each join writes its own temporary file; the later rename wins whole.
TEST(CliTarget, TwoJoinsIntoOneNameAtOnceLeaveOneOfTheFilmsWhole) {
  TParts p;
  // The test accepts this 1600000-byte prefix of the whole film as the second join's result, since
  // that join takes only A and B.
  const std::vector<std::uint8_t> shorter(p.Whole.begin(), p.Whole.begin() + 1600000);
  const std::string target = p.Dir.File("same.mpg");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Both processes start before either is finished, so the two joins run at once; three rounds
    // vary how they interleave.
    TCliProcess first({"join", "-o", target, p.A, p.B, p.C});
    TCliProcess second({"join", "-o", target, p.A, p.B});
    const TCliResult a = first.Finish();
    const TCliResult b = second.Finish();
    EXPECT_EQ(a.ExitCode, 0) << a.Err;
    EXPECT_EQ(b.ExitCode, 0) << b.Err;
    const auto film = ReadAll(target);
    // One film or the other whole, never a mix, since each rename replaces the name at once.
    EXPECT_TRUE(film == p.Whole || film == shorter) << film.size();
    EXPECT_TRUE(NoHiddenFileIn(p.Dir.Path()));
  }
}

TEST(CliTarget, AClosedOutputStillGivesTheFilm) {
  TParts p;
  const std::string target = p.Dir.File("film.mpg");
  // Even with RunCli's extra argument set to true, the join must exit 0 and write the whole film.
  const TCliResult r = RunCli({"join", "-v", "-o", target, p.A, p.B, p.C}, true);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(ReadAll(target) == p.Whole);
}

// A name can neither break a line nor fake one, nor send escape sequences.
TEST(CliTarget, ControlCharactersAndBackslashesInNamesAreShownEscaped) {
  TParts p;
  // The name holds a tab, a newline followed by a fake log line, an escape sequence and a
  // backslash; shown is the same name with each of them written out as text and the backslash
  // doubled.
  const std::string odd = p.Dir.File("we\tird\nKopieren abgeschlossen.\x1b[31m\\.mpg");
  const std::string shown = p.Dir.File("we\\tird\\nKopieren abgeschlossen.\\x1b[31m\\\\.mpg");
  fs::copy_file(p.A, odd);

  // Exit 1 comes from the missing file, whose line shows "-" for its time codes and 0 for its
  // sizes.
  const TCliResult survey = RunCli({"survey", odd, odd + "-missing"});
  EXPECT_EQ(survey.ExitCode, 1);
  const auto lines = Lines(survey.Out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with(shown + "\t00:01:00.00\t")) << lines[0];
  EXPECT_EQ(lines[1], shown + "-missing\t-\t0\t-\t0");
  EXPECT_EQ(survey.Err, "morlint-cli: " + shown + "-missing: Datei nicht gefunden\n");

  const TCliResult join = RunCli({"join", "-v", "-o", odd + ".out", odd, p.B, p.C});
  EXPECT_EQ(join.ExitCode, 0) << join.Err;
  const auto log = Lines(join.Out);
  EXPECT_NE(std::find(log.begin(), log.end(), "Quelldatei: " + shown), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Zieldatei: " + shown + ".out"), log.end());
  // Only the real line counts; the text after the escaped newline in the name must not become a
  // line of its own.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Kopieren abgeschlossen."), 1);
  // No raw ESC byte may reach standard output.
  EXPECT_EQ(join.Out.find('\x1b'), std::string::npos);
  EXPECT_TRUE(ReadAll(odd + ".out") == p.Whole);
}
