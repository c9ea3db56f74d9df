#pragma once
// The usage texts of morlint-cli.

#include <string>

namespace morlint {

// The usage of one sub-command ("survey", "find", "join"), or of all of them
// for an empty name; followed by the exit codes.
std::string UsageText(const std::string& command = {});

}  // namespace morlint
