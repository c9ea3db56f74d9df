// The tool replaces an existing target, as scripts expect; -n and
// --no-clobber refuse it instead and leave it as it was.

#include <gtest/gtest.h>

#include "cli/CliKit.h"

using namespace morlint;

TEST(CliNoClobber, AnExistingTargetIsReplacedUnlessRefused) {
  struct TCase {
    std::vector<std::string> Options;
    int ExitCode;
    bool Replaced;
  };
  const TCase cases[] = {
      {{}, 0, true},
      {{"-n"}, 1, false},
      {{"--no-clobber"}, 1, false},
      {{"--strict", "-n"}, 1, false},
  };
  TParts p;
  const std::string target = p.Dir.File("film.mpg");
  for (const TCase& c : cases) {
    // The target is reset to three bytes before each case, so every run starts from an existing
    // file that differs from the joined stream.
    WriteAll(target, {1, 2, 3});
    std::vector<std::string> args = {"join"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    args.insert(args.end(), {"-o", target, p.A, p.B, p.C});
    const TCliResult result = RunCli(args);
    EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
    // A, B and C joined give Whole exactly, so a replaced target compares equal to it and a
    // refused one does not.
    EXPECT_EQ(ReadAll(target) == p.Whole, c.Replaced);
    if (!c.Replaced) {
      EXPECT_EQ(ReadAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
      // A refusal must name the target on standard error.
      EXPECT_NE(result.Err.find(target), std::string::npos) << result.Err;
    }
  }
}

TEST(CliNoClobber, ANewTargetIsWritten) {
  TParts p;
  const TCliResult result = RunCli({"join", "-n", "-o", p.Dir.File("film.mpg"), p.A, p.B, p.C});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(ReadAll(p.Dir.File("film.mpg")), p.Whole);
}
