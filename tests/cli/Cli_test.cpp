/*
 * Runs the command-line front end through RunCli and checks its exit codes and what it writes to
 * standard output and standard error. Help and version exit 0. Usage errors exit 2 with a message
 * that carries the program's prefix. Each command's own help prints its usage line and the
 * exit-status section.
 */
#include <gtest/gtest.h>

#include "support/CliRunner.h"

using namespace morlint;

TEST(Cli, HelpExitsZeroAndNamesTheCommands) {
  const TCliResult r = RunCli({"--help"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Out.find("survey"), std::string::npos);
  EXPECT_NE(r.Out.find("find"), std::string::npos);
  EXPECT_NE(r.Out.find("join"), std::string::npos);
}

TEST(Cli, UsageErrorsSayWhatIsWrongAndExitTwo) {
  // Each case is a different usage mistake: no arguments, an unknown command, survey with no file,
  // find with one or three operands instead of two, an unknown long option, and an unknown short
  // option.
  const std::vector<std::vector<std::string>> cases = {{},
                                                       {"frobnicate"},
                                                       {"survey"},
                                                       {"find", "only-a-file"},
                                                       {"find", "a", "b", "c"},
                                                       {"survey", "--frobnicate", "a.mpg"},
                                                       {"find", "-x", "a", "b"}};
  for (const auto& args : cases) {
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.ExitCode, 2);
    // Only the prefix is checked, so the wording of each message can change without breaking this
    // test.
    EXPECT_NE(r.Err.find("morlint-cli: "), std::string::npos);
  }
}

TEST(Cli, VersionIsTheProjectsVersion) {
  const TCliResult r = RunCli({"--version"});
  EXPECT_EQ(r.ExitCode, 0);
  // MORLINT_VERSION must expand to a string for this concatenation, and the output must be exactly
  // this one line.
  EXPECT_EQ(r.Out, std::string("morlint-cli ") + MORLINT_VERSION + "\n");
}

TEST(Cli, HelpListsTheExitCodes) {
  const TCliResult r = RunCli({"--help"});
  // Each line is matched as a substring, so the help may carry more words after these leading
  // ones.
  for (const char* line :
       {"  0      abgeschlossen", "  1      abgewiesen oder fehlgeschlagen", "  2      falsche",
        "  3      ein Fehler", "  4      abgeschlossen mit einer nicht bewiesenen Naht",
        "  128+N  durch das Signal N angehalten"})
    EXPECT_NE(r.Out.find(line), std::string::npos) << line;
}

TEST(Cli, EachCommandsHelpShowsItsUsageAndExitsZero) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"survey", "morlint-cli survey [--json] DATEI..."},
      {"find", "morlint-cli find [--json] DATEI TIMECODE"},
      {"join", "morlint-cli join [--strict] [-n] [--json] -o ZIEL DATEI..."},
  };
  for (const auto& [command, usage] : cases) {
    // The second form puts -h after an operand. For find, one operand alone would be a usage
    // error, so help must be seen anywhere on the line and take precedence.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{command, "--help"}, {command, "x.mpg", "-h"}}) {
      const TCliResult r = RunCli(args);
      EXPECT_EQ(r.ExitCode, 0) << command;
      EXPECT_NE(r.Out.find(usage), std::string::npos) << command;
      EXPECT_NE(r.Out.find("Exit-Status:"), std::string::npos) << command;
      // Help goes only to standard output, and anything on standard error fails the case.
      EXPECT_EQ(r.Err, "");
    }
  }
}
