#include "core/text/CatalogFolder.h"

#include <system_error>

namespace morlint {

namespace {

bool HoldsCatalog(const std::filesystem::path& folder, const std::string& domain) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (std::filesystem::is_regular_file(entry->path() / "LC_MESSAGES" / (domain + ".mo"), error))
      return true;
  }
  return false;
}

}  // namespace

std::filesystem::path CatalogFolder(const std::string& domain,
                                    const std::filesystem::path& executable,
                                    const std::filesystem::path& compiledIn) {
  if (!executable.empty()) {
    const std::filesystem::path bin = executable.parent_path();
    for (const auto& folder : {bin.parent_path() / "share" / "locale",
                               bin.parent_path().parent_path() / "share" / "locale"}) {
      if (HoldsCatalog(folder, domain)) return folder;
    }
  }
  return compiledIn;
}

std::filesystem::path OwnExecutable() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable;
}

}  // namespace morlint
