#pragma once
// How the command-line tool ends when a signal stopped it; the handlers are
// the core's (core/commands/StopSignals.h).

#include "core/commands/StopSignals.h"

namespace morlint {

// The exit code of a stopped command: 128 + StopSignal().
int StoppedExitCode();

}  // namespace morlint
