/*
 * Splits the command line at the first "--" so that Qt parses only what comes before it, then
 * gathers the remaining files from both parts as absolute paths.
 */
#include "gui/CommandLine.h"

#include <filesystem>
#include <string_view>

namespace morlint {

TWindowArguments SplitArguments(int argc, char** argv) {
  TWindowArguments arguments{argc, {}};
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--") {
      // For "prog -reverse a.mpg -- -platform" the first "--" is at index 3, so Qt sees three
      // entries and "-platform" counts as a file.
      arguments.QtArgc = i;
      arguments.AfterDashes.assign(argv + i + 1, argv + argc);
      break;
    }
  return arguments;
}

std::vector<std::string> CommandLineFiles(int qtArgc, char** argv,
                                          const TWindowArguments& arguments) {
  std::vector<std::string> files(argv + 1, argv + qtArgc);
  files.insert(files.end(), arguments.AfterDashes.begin(), arguments.AfterDashes.end());
  // As the open dialog gives them: with their whole path.
  for (std::string& file : files)
    if (!file.starts_with('/')) file = std::filesystem::current_path().string() + "/" + file;
  return files;
}

}  // namespace morlint
