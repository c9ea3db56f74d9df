#pragma once
// The arguments of one sub-command: options and operands in any order, "--"
// ending the options.

#include <string>
#include <vector>

namespace morlint {

struct TCommandLine {
  bool Help = false;  // --help or -h
  bool HaveTarget = false;
  std::string Target;  // -o TARGET, for a command that takes it
  std::vector<std::string> Operands;
};

// Raises TUsageError for an unknown option, a second -o or an -o without its
// TARGET. "-" alone is an operand.
TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& command,
                              bool takesTarget);

// Checks that TARGET can be the exact path of the file written: not empty,
// not ending in '/', not a folder, and no existing file other than a regular
// one. Raises TUsageError saying why not.
void CheckTargetPath(const std::string& target);

}  // namespace morlint
