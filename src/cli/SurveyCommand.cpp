#include <cstdio>
#include <string>

#include "cli/Arguments.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "cli/Escape.h"
#include "cli/Unreadable.h"
#include "cli/Usage.h"
#include "core/GopScanner.h"

namespace morlint {

int RunSurveyCommand(const std::vector<std::string>& args) {
  const TCommandLine line = ParseCommandLine(args, "survey", false);
  if (line.Help) {
    std::fputs(UsageText("survey").c_str(), stdout);
    return 0;
  }
  if (line.Operands.empty()) throw TUsageError("survey needs at least one FILE");
  TConsoleHost host;
  int exitCode = 0;
  for (const std::string& name : line.Operands) {
    TSurveyProblem problem = TSurveyProblem::None;
    const TSourceEntry entry = SurveySource(name, host, &problem);
    std::printf("%s\t%s\t%llu\t%s\t%llu\n", Escaped(entry.FileName).c_str(),
                entry.FirstTimecode.c_str(), static_cast<unsigned long long>(entry.FirstPos),
                entry.LastTimecode.c_str(), static_cast<unsigned long long>(entry.LastPos));
    if (problem != TSurveyProblem::Missing && problem != TSurveyProblem::Unreadable) continue;
    std::fflush(stdout);
    std::fprintf(stderr, "morlint-cli: %s: %s\n", Escaped(name).c_str(),
                 WhyUnreadable(name, "Die Datei kann nicht gelesen werden.").c_str());
    exitCode = 1;
  }
  return exitCode;
}

}  // namespace morlint
