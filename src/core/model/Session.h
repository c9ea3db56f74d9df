#pragma once
// What the user has put together: the parts and the target name. The window
// and the command-line tool each own one.

#include <string>

#include "core/model/Sources.h"

namespace morlint {

struct TSession {
  TSourceList Sources;
  std::string TargetFile;
};

}  // namespace morlint
