#pragma once
// Runs morlint-cli as a child process and collects what it printed.

#include <string>
#include <vector>

namespace morlint {

struct TCliResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

TCliResult RunCli(const std::vector<std::string>& args);

}  // namespace morlint
