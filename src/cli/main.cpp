// morlint-cli: the console front end of Morlint.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "core/Errors.h"

using namespace morlint;

namespace {

const char* const Usage =
    "Usage:\n"
    "  morlint-cli survey FILE...            first and last GOP time codes of each file\n"
    "                                        (tab-separated: file, first time code, first\n"
    "                                        position, last time code, last position)\n"
    "  morlint-cli find FILE TIMECODE        position after the GOP header with that time code\n"
    "                                        (exit 0 when found, 1 when not)\n"
    "  morlint-cli join -o TARGET FILE...    joins the overlapping parts into TARGET\n"
    "                                        (exit 0 done, 1 not joined, 3 error)\n"
    "  morlint-cli --help\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) throw TUsageError("no command given");
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (command == "survey") return RunSurveyCommand(rest);
    if (command == "find") return RunFindCommand(rest);
    if (command == "join") return RunJoinCommand(rest);
    throw TUsageError("unknown command '" + command + "'");
  } catch (const TUsageError& e) {
    std::fprintf(stderr, "morlint-cli: %s\n%s", e.what(), Usage);
    return 2;
  } catch (const EMorlintError& e) {
    // As coreutils do: the file the error concerns in front of the message.
    std::fflush(stdout);
    if (e.FileName().empty())
      std::fprintf(stderr, "morlint-cli: %s\n", e.what());
    else
      std::fprintf(stderr, "morlint-cli: %s: %s\n", e.FileName().c_str(), e.what());
    return 3;
  }
}
