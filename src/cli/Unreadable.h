#pragma once
// Why survey and find could not read a file, for standard error.

#include <string>

namespace morlint {

// The error met when opening `name` and reading its first bytes, in the words
// of the error table; `otherwise` when both work now.
std::string WhyUnreadable(const std::string& name, const std::string& otherwise);

}  // namespace morlint
