#include "cli/Arguments.h"

#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/Escape.h"
#include "core/target/TargetPolicy.h"
#include "core/text/ReasonText.h"
#include "core/text/Translate.h"

namespace morlint {

TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& command,
                              bool takesTarget, bool takesStrict) {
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
    } else if (takesStrict && arg == "--strict") {
      line.Strict = true;
    } else if (takesStrict && (arg == "-n" || arg == "--no-clobber")) {
      line.NoClobber = true;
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

std::optional<TTimecode> TimecodeArgument(const std::string& text) {
  int pieces[4];
  char separators[3];
  int length = 0;
  if (text.size() != 11 ||
      std::sscanf(text.c_str(), "%2d%c%2d%c%2d%c%2d%n", &pieces[0], &separators[0], &pieces[1],
                  &separators[1], &pieces[2], &separators[2], &pieces[3], &length) != 7 ||
      length != 11)
    return std::nullopt;
  const TTimecode timecode{pieces[0], pieces[1], pieces[2], pieces[3], false};
  // Only the very text the survey prints names it.
  if (FormatTimecode(timecode) != text) return std::nullopt;
  return timecode;
}

}  // namespace morlint
