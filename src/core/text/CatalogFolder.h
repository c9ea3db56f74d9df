#pragma once
// Where a program finds its gettext catalogs: beside its own executable first,
// so that a package, an install into any prefix and the build tree all work
// wherever they were configured to go.

#include <filesystem>
#include <string>

namespace morlint {

// The first folder that holds `domain`'s catalog in some language:
// `<bin>/../share/locale` (installed), `<bin>/../../share/locale` (the build
// tree, whose programs sit in src/<layer>), then `compiledIn`. With none of
// them holding one, `compiledIn`.
std::filesystem::path CatalogFolder(const std::string& domain,
                                    const std::filesystem::path& executable,
                                    const std::filesystem::path& compiledIn);

// The running program's executable, from /proc/self/exe; empty where unknown.
std::filesystem::path OwnExecutable();

}  // namespace morlint
