#include <cstdio>
#include <string>

#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "core/GopScanner.h"

namespace morlint {

int RunFindCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) throw TUsageError("find needs exactly FILE and TIMECODE");
  TConsoleHost host;
  const std::uint64_t found = FindTimecode(args[0], args[1], host);
  std::printf("%llu\n", static_cast<unsigned long long>(found));
  return found != 0 ? 0 : 1;
}

}  // namespace morlint
