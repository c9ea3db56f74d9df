#include "cli/Arguments.h"

#include <sys/stat.h>

#include "cli/CliCommands.h"
#include "cli/Escape.h"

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
      if (line.HaveTarget) throw TUsageError(command + " takes -o only once");
      if (i + 1 == args.size()) throw TUsageError("-o needs a TARGET");
      line.Target = args[++i];
      line.HaveTarget = true;
    } else {
      throw TUsageError("unknown option '" + Escaped(arg) + "' for " + command);
    }
  }
  return line;
}

void CheckTargetPath(const std::string& target) {
  if (target.empty()) throw TUsageError("join needs a TARGET name that is not empty");
  const std::string shown = "TARGET '" + Escaped(target) + "'";
  if (target.back() == '/')
    throw TUsageError(shown + " ends in '/': give the path of the file to write");
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return;  // a new file, or an error the join reports
  if (S_ISDIR(st.st_mode))
    throw TUsageError(shown + " is a folder: give the path of the file to write");
  if (!S_ISREG(st.st_mode))
    throw TUsageError(shown + " exists and is not a regular file: only a regular file is replaced");
}

}  // namespace morlint
