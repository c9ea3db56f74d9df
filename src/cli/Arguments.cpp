#include "cli/Arguments.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/CliCommands.h"
#include "cli/Escape.h"
#include "core/target/TargetPolicy.h"
#include "core/text/ReasonText.h"
#include "core/text/Translate.h"

namespace morlint {

TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& command,
                              bool takesTarget, bool takesStrict, bool takesJson) {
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
    } else if (arg == "-v" || arg == "--verbose") {
      line.Verbosity = TVerbosity::Verbose;
    } else if (arg == "-q" || arg == "--quiet") {
      line.Verbosity = TVerbosity::Quiet;
    } else if (takesJson && arg == "--json") {
      line.Json = true;
    } else if (arg == "--progress" || arg.starts_with("--progress=")) {
      line.Progress = true;
      line.ProgressFile = arg.size() > 11 ? arg.substr(11) : std::string();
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
  // Before the parts are read: a join into a folder that is not there could only fail at its end.
  const std::size_t slash = target.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return;
  const std::string folder = target.substr(0, slash);
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  const bool missing = error == std::errc::no_such_file_or_directory ||
                       error == std::errc::not_a_directory ||
                       (!error && !std::filesystem::is_directory(status));
  if (missing)
    throw TUsageError(Sentence(Tr("der Ordner „%s“ für ZIEL existiert nicht"), Escaped(folder)));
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
  // A GOP header counts minutes and seconds to 59 and pictures to 59 at most.
  if (pieces[0] > 23 || pieces[1] > 59 || pieces[2] > 59 || pieces[3] > 59) return std::nullopt;
  const TTimecode timecode{pieces[0], pieces[1], pieces[2], pieces[3], false};
  // Only the very text the survey prints names it.
  if (FormatTimecode(timecode) != text) return std::nullopt;
  return timecode;
}

}  // namespace morlint
