#pragma once
// How much of the log the tool prints on standard output.

namespace morlint {

enum class TVerbosity {
  Brief,    // verdicts, warnings and results (the default)
  Verbose,  // -v: the window's whole log
  Quiet,    // -q: nothing; errors still reach standard error
};

}  // namespace morlint
