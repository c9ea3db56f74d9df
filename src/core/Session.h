#pragma once
// What the user has put together: the sources and the target name. The window
// and the command-line tool each own one.

#include <string>

#include "Timecodes.h"

struct TSession {
  TSources Sources;
  std::string TargetFile;
};
