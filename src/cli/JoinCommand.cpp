#include <cstdio>
#include <string>

#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "core/Commands.h"
#include "core/Join.h"
#include "core/Sources.h"

namespace morlint {

namespace {

struct TJoinArgs {
  std::string Target;
  std::vector<std::string> Files;
};

TJoinArgs ParseJoinArgs(const std::vector<std::string>& args) {
  TJoinArgs parsed;
  bool haveTarget = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "-o") {
      if (haveTarget) throw TUsageError("join takes -o only once");
      if (i + 1 == args.size()) throw TUsageError("-o needs a TARGET");
      parsed.Target = args[++i];
      haveTarget = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      throw TUsageError("unknown option '" + arg + "' for join");
    } else {
      parsed.Files.push_back(arg);
    }
  }
  if (!haveTarget) throw TUsageError("join needs -o TARGET");
  if (parsed.Target.empty()) throw TUsageError("join needs a TARGET name that is not empty");
  if (parsed.Files.empty()) throw TUsageError("join needs at least one FILE");
  return parsed;
}

}  // namespace

// Does what the window does: Add for every file in the given order, the target
// command, and the join when the sources form a chain.
int RunJoinCommand(const std::vector<std::string>& args) {
  const TJoinArgs parsed = ParseJoinArgs(args);
  TConsoleHost host;
  TSession session;
  for (const std::string& file : parsed.Files) {
    if (AddSourceFile(session, file, host) != TAddOutcome::Added) {
      std::fflush(stdout);
      std::fprintf(stderr, "morlint-cli: too many source files; nothing joined\n");
      return 1;
    }
  }
  session.TargetFile = TargetFileName(parsed.Target);
  LogTargetFile(session, host);
  if (!CheckSources(session.Sources)) {
    std::fflush(stdout);
    std::fprintf(stderr, "morlint-cli: the sources form no overlapping chain; nothing joined\n");
    return 1;
  }
  const TJoinOutcome outcome = RunJoin(session, host);
  std::fflush(stdout);
  return outcome == TJoinOutcome::Completed ? 0 : 1;
}

}  // namespace morlint
