#include <cstdio>
#include <string>

#include "cli/Arguments.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "cli/Escape.h"
#include "cli/ReportJson.h"
#include "cli/Usage.h"
#include "core/commands/Commands.h"
#include "core/text/TimecodeText.h"
#include "core/text/Translate.h"

namespace morlint {

int RunSurveyCommand(const std::vector<std::string>& args) {
  const TCommandLine line = ParseCommandLine(args, "survey", false, false, true);
  if (line.Help) {
    std::fputs(UsageText("survey").c_str(), stdout);
    return 0;
  }
  if (line.Operands.empty()) throw TUsageError(Tr("survey braucht mindestens eine DATEI"));
  const auto host = HostFor(line);
  host->Phase("survey");
  int exitCode = 0;
  TSourceList parts;
  for (const std::string& name : line.Operands) {
    const TSourceEntry entry = SurveyPart(name, *host);
    if (line.Json) {
      // The failure is in the object too.
      parts.push_back(entry);
      if (entry.Failure) ReportError(*entry.Failure);
      exitCode = entry.Failure ? 1 : exitCode;
      continue;
    }
    // The fields are the same in every locale: "-" where no time code was found.
    if (line.Verbosity != TVerbosity::Quiet)
      std::printf("%s\t%s\t%llu\t%s\t%llu\n", Escaped(entry.FileName).c_str(),
                  FirstTimecodeField(entry).c_str(),
                  static_cast<unsigned long long>(entry.FirstPos), LastTimecodeField(entry).c_str(),
                  static_cast<unsigned long long>(entry.LastPos));
    if (!entry.Failure) continue;
    std::fflush(stdout);
    ReportError(*entry.Failure);
    exitCode = 1;
  }
  host->EndProgress(exitCode == 0 ? "completed" : "failed");
  if (line.Json) std::fputs(SurveyJson(parts).c_str(), stdout);
  return exitCode;
}

}  // namespace morlint
