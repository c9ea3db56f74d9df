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

int RunFindCommand(const std::vector<std::string>& args) {
  const TCommandLine line = ParseCommandLine(args, "find", false);
  if (line.Help) {
    std::fputs(UsageText("find").c_str(), stdout);
    return 0;
  }
  if (line.Operands.size() != 2) throw TUsageError("find needs exactly FILE and TIMECODE");
  const std::string& name = line.Operands[0];
  TConsoleHost host;
  const std::uint64_t found = FindTimecode(name, line.Operands[1], host);
  std::printf("%llu\n", static_cast<unsigned long long>(found));
  if (found != 0) return 0;
  // Not found: say why when the file could not be read at all.
  const std::string why = WhyUnreadable(name, {});
  if (!why.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "morlint-cli: %s: %s\n", Escaped(name).c_str(), why.c_str());
  }
  return 1;
}

}  // namespace morlint
