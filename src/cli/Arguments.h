#pragma once
// The arguments of one sub-command: options and operands in any order, "--"
// ending the options.

#include <optional>
#include <string>
#include <vector>

#include "cli/Verbosity.h"
#include "core/mpeg/Timecode.h"

namespace morlint {

struct TCommandLine {
  bool Help = false;  // --help or -h
  bool HaveTarget = false;
  std::string Target;   // -o TARGET, for a command that takes it
  bool Strict = false;  // --strict, for a command that takes it: refuse an unproven seam
  TVerbosity Verbosity = TVerbosity::Brief;  // -v, --verbose; -q, --quiet
  bool Json = false;                         // --json, for a command that takes it
  bool Progress = false;                     // --progress[=FILE]
  std::string ProgressFile;                  // empty: standard error
  bool NoClobber = false;  // -n or --no-clobber, where --strict is taken: refuse an existing target
  std::vector<std::string> Operands;
};

// Raises TUsageError for an unknown option, a second -o or an -o without its
// TARGET. "-" alone is an operand.
TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& command,
                              bool takesTarget, bool takesStrict = false, bool takesJson = false);

// Checks TARGET against the target policy before anything is read; raises
// TUsageError with the policy's reason.
void CheckTargetPath(const std::string& target);

// The time code "hh:mm:ss.pp" as the survey prints it; nothing for any other
// text or a time code no clock shows (00:09:99.00).
std::optional<TTimecode> TimecodeArgument(const std::string& text);

}  // namespace morlint
