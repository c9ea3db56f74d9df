#pragma once
// The window's command line: Qt's options, then files. Everything after "--"
// is a file, even one named like a Qt option ("-platform", "-reverse.mpg").

#include <string>
#include <vector>

namespace morlint {

struct TWindowArguments {
  int QtArgc = 0;                        // Qt is shown argv[0 .. QtArgc)
  std::vector<std::string> AfterDashes;  // the files after "--", as bytes
};

TWindowArguments SplitArguments(int argc, char** argv);

// The files of the command line once Qt has taken its options out of
// argv[0 .. qtArgc), then those after "--"; relative names made absolute.
std::vector<std::string> CommandLineFiles(int qtArgc, char** argv,
                                          const TWindowArguments& arguments);

}  // namespace morlint
