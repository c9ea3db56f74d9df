#include "cli/Signals.h"

namespace morlint {

int StoppedExitCode() { return 128 + StopSignal(); }

}  // namespace morlint
