#pragma once
// The sub-commands of morlint-cli. Each returns the process exit code.

#include <stdexcept>
#include <string>
#include <vector>

namespace morlint {

// A wrong command line; main prints the message with a hint and exits 2.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int RunSurveyCommand(const std::vector<std::string>& args);
int RunFindCommand(const std::vector<std::string>& args);
int RunJoinCommand(const std::vector<std::string>& args);
int RunRepairCommand(const std::vector<std::string>& args);

}  // namespace morlint
