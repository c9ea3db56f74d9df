#include "cli/Arguments.h"

#include "cli/CliCommands.h"
#include "cli/Escape.h"
#include "core/target/TargetPolicy.h"
#include "core/text/ReasonText.h"
#include "core/text/Translate.h"

namespace morlint {

TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& command,
                              bool takesTarget) {
  TCommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.Operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      line.Help = true;
    } else if (takesTarget && arg == "-o") {
      if (line.HaveTarget) throw TUsageError(Sentence(Tr("%s nimmt -o nur einmal"), command));
      if (i + 1 == args.size()) throw TUsageError(Tr("-o braucht ein ZIEL"));
      line.Target = args[++i];
      line.HaveTarget = true;
    } else {
      throw TUsageError(Sentence(Tr("unbekannte Option „%s“ für %s"), Escaped(arg), command));
    }
  }
  return line;
}

void CheckTargetPath(const std::string& target) {
  const TTargetFault fault = CheckTarget(target);
  if (fault != TTargetFault::None) throw TUsageError(Escaped(TargetFaultText(fault, target)));
}

}  // namespace morlint
