// The tool speaks the language of the locale: its help, its errors and its
// log; German in a German locale and in C, English in an English one.

#include <gtest/gtest.h>

#include "cli/CliKit.h"
#include "support/CliRunner.h"
#include "support/Language.h"

using namespace morlint;

namespace {

// Both environments set only LANG; the cases below add LC_ALL and LANGUAGE to show which variable
// wins over which.
const TEnvironment German = {{"LANG", "de_DE.UTF-8"}};
const TEnvironment English = {{"LANG", "en_US.UTF-8"}};

// Each run hands the case's environment to RunCliIn, always with false as the second argument.
TCliResult RunAs(const std::vector<std::string>& args, const TEnvironment& environment) {
  return RunCliIn(args, false, environment);
}

}  // namespace

TEST(CliLanguage, HelpErrorsAndLogFollowTheLocale) {
  struct TCase {
    TEnvironment Environment;
    const char* HelpLine;
    const char* Missing;
    const char* UnknownCommand;
    const char* Summary;
    const char* HelpHint;
  };
  // The expected texts set the rule: an empty environment and LC_ALL=C both give German, even with
  // LANGUAGE=en, while LANGUAGE=en over a German LANG gives English.
  const TCase cases[] = {
      {{},
       "Aufruf:",
       "Datei nicht gefunden",
       "unbekannter Befehl „frobnicate“",
       "Kopieren abgeschlossen.",
       "„morlint-cli --help“ zeigt die Hilfe."},
      {German, "Aufruf:", "Datei nicht gefunden", "unbekannter Befehl „frobnicate“",
       "Kopieren abgeschlossen.", "„morlint-cli --help“ zeigt die Hilfe."},
      {{{"LC_ALL", "C"}, {"LANGUAGE", "en"}},
       "Aufruf:",
       "Datei nicht gefunden",
       "unbekannter Befehl „frobnicate“",
       "Kopieren abgeschlossen.",
       "„morlint-cli --help“ zeigt die Hilfe."},
      {English, "Usage:", "File not found", "unknown command 'frobnicate'", "Copy completed.",
       "Try 'morlint-cli --help'."},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en"}},
       "Usage:",
       "File not found",
       "unknown command 'frobnicate'",
       "Copy completed.",
       "Try 'morlint-cli --help'."},
  };
  // One set of parts serves every case; each join writes film.mpg in the same folder again and
  // must still exit 0.
  TParts p;
  for (const TCase& c : cases) {
    const TCliResult help = RunAs({"--help"}, c.Environment);
    EXPECT_EQ(Lines(help.Out).at(0), c.HelpLine);
    const TCliResult missing = RunAs({"survey", p.Dir.File("missing.mpg")}, c.Environment);
    EXPECT_EQ(missing.Err, "morlint-cli: " + p.Dir.File("missing.mpg") + ": " + c.Missing + "\n");
    const TCliResult unknown = RunAs({"frobnicate"}, c.Environment);
    EXPECT_EQ(Lines(unknown.Err).at(0), std::string("morlint-cli: ") + c.UnknownCommand);
    EXPECT_EQ(Lines(unknown.Err).at(1), c.HelpHint);
    const TCliResult joined =
        RunAs({"join", "-o", p.Dir.File("film.mpg"), p.A, p.B, p.C}, c.Environment);
    EXPECT_EQ(joined.ExitCode, 0) << joined.Err;
    EXPECT_TRUE(HasLine(joined, c.Summary)) << joined.Out;
  }
}

// The C log is the reference: German must match it byte for byte, and English must differ from it
// yet have as many lines, so only the wording changes.
TEST(CliLanguage, AJoinLogsTheSameInGermanAsInC) {
  TParts p;
  const auto logged = [&](const TEnvironment& environment) {
    return RunAs({"join", "-o", p.Dir.File("film.mpg"), p.A, p.B, p.C}, environment).Out;
  };
  const std::string c = logged({{"LC_ALL", "C"}});
  EXPECT_EQ(logged(German), c);
  const std::string english = logged(English);
  EXPECT_NE(english, c);
  EXPECT_EQ(Lines(english).size(), Lines(c).size());
}
