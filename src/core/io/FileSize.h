#pragma once
// What the directory entry says about a file.

#include <cstdint>
#include <string>

namespace morlint {

// Size of a regular file as its directory entry reports it; 0 when there is no
// such file or it is not a regular file.
std::uint64_t FileSizeBytes(const std::string& name);
std::uint64_t FileSizeKB(const std::string& name);

// True when a directory entry of that name exists (file, folder or device).
bool FileExists(const std::string& name);

}  // namespace morlint
