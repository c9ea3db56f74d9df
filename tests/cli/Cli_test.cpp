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
  const std::vector<std::vector<std::string>> cases = {
      {}, {"frobnicate"}, {"survey"}, {"find", "only-a-file"}, {"find", "a", "b", "c"}};
  for (const auto& args : cases) {
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("morlint-cli: "), std::string::npos);
  }
}
