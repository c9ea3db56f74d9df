// A program finds its catalogs beside its executable, installed or in the
// build tree, before the folder compiled in.

#include "core/text/CatalogFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

using namespace morlint;

namespace {

void Touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file).put('\0');
}

}  // namespace

TEST(CatalogFolder, BesideTheExecutableBeforeTheCompiledInFolder) {
  struct TCase {
    const char* Executable;  // in the temporary folder, "" for unknown
    const char* Catalog;     // the one catalog there
    const char* Expected;    // in the temporary folder, "" for the compiled-in one
  };
  const TCase cases[] = {
      {"usr/bin/morlint-cli", "usr/share/locale/en/LC_MESSAGES/morlint-cli.mo", "usr/share/locale"},
      {"build/src/cli/morlint-cli", "build/share/locale/en/LC_MESSAGES/morlint-cli.mo",
       "build/share/locale"},
      {"usr/bin/morlint-cli", "usr/share/locale/en/LC_MESSAGES/morlint.mo", ""},
      {"usr/bin/morlint-cli", "opt/share/locale/en/LC_MESSAGES/morlint-cli.mo", ""},
      {"", "usr/share/locale/en/LC_MESSAGES/morlint-cli.mo", ""},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    const std::filesystem::path root = dir.Path();
    Touch(root / c.Catalog);
    const std::filesystem::path executable = *c.Executable ? root / c.Executable : "";
    const std::filesystem::path expected = *c.Expected ? root / c.Expected : "/compiled/in";
    EXPECT_EQ(CatalogFolder("morlint-cli", executable, "/compiled/in"), expected)
        << c.Executable << " " << c.Catalog;
  }
}
