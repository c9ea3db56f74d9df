#include "core/io/FileSize.h"

#include <sys/stat.h>

namespace morlint {

std::uint64_t FileSizeBytes(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t FileSizeKB(const std::string& name) { return FileSizeBytes(name) / 1024; }

bool FileExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0;
}

}  // namespace morlint
