#include <cstdio>
#include <string>

#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "core/GopScanner.h"

namespace morlint {

int RunSurveyCommand(const std::vector<std::string>& args) {
  if (args.empty()) throw TUsageError("survey needs at least one FILE");
  TConsoleHost host;
  for (const std::string& name : args) {
    const TSourceEntry entry = SurveySource(name, host);
    std::printf("%s\t%s\t%llu\t%s\t%llu\n", entry.FileName.c_str(), entry.FirstTimecode.c_str(),
                static_cast<unsigned long long>(entry.FirstPos), entry.LastTimecode.c_str(),
                static_cast<unsigned long long>(entry.LastPos));
  }
  return 0;
}

}  // namespace morlint
