#pragma once
// What the user has put together: the parts and the target name. The window
// and the command-line tool each own one.

#include <string>

#include "core/model/Sources.h"

namespace morlint {

struct TSession {
  TSourceList Sources;
  std::string TargetFile;
  // A file that has the target's name when the join puts its own there is
  // kept and the join fails (the tool's --no-clobber); else it is replaced.
  bool KeepExistingTarget = false;
};

}  // namespace morlint
