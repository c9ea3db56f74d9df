/*
 * Runs the find sub-command. It takes FILE and TIMECODE, searches the file for that time code
 * through the core with the console host narrating each time code it meets, and prints the
 * position as a plain number or as a JSON object. A position of 0 means nothing was found and
 * gives exit code 1. A read error prints 0, or a JSON object with the error text, on standard
 * output, then puts the reason on standard error and also exits with 1.
 */
#include <cstdio>
#include <string>

#include "cli/Arguments.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "cli/Escape.h"
#include "cli/ReportJson.h"
#include "cli/Usage.h"
#include "core/io/Error.h"
#include "core/scan/GopScanner.h"
#include "core/text/ErrorText.h"
#include "core/text/JoinNarrator.h"
#include "core/text/Translate.h"

namespace morlint {

int RunFindCommand(const std::vector<std::string>& args) {
  // find takes no -o and no --strict, but it does take --json.
  const TCommandLine line = ParseCommandLine(args, "find", false, false, true);
  if (line.Help) {
    std::fputs(UsageText("find").c_str(), stdout);
    return 0;
  }
  if (line.Operands.size() != 2) throw TUsageError(Tr("find braucht genau DATEI und TIMECODE"));
  const std::string& name = line.Operands[0];
  const std::optional<TTimecode> wanted = TimecodeArgument(line.Operands[1]);
  // The operand is escaped before it goes into the message, so a name with control characters
  // still prints as one line.
  if (!wanted)
    throw TUsageError(
        Sentence(Tr("„%s“ ist kein Timecode der Form hh:mm:ss.pp"), Escaped(line.Operands[1])));
  const auto owned = HostFor(line);
  TConsoleHost& host = *owned;
  host.Phase("find");
  // -q: the exit status alone tells, as with grep -q.
  const bool quiet = line.Verbosity == TVerbosity::Quiet;
  std::uint64_t found = 0;
  try {
    const TTimecodeFound search = FindTimecode(
        name, wanted, host,
        [&host](const TTimecode& met, bool match) { NarrateTimecodeMet(met, match, host); });
    NarratePassedOver(search, host);
    found = search.Position;
  } catch (const TError& error) {
    // The result stays a number; why there is none goes to standard error.
    if (line.Json)
      std::fputs(FindJson(name, *wanted, std::nullopt, ErrorText(error), 1).c_str(), stdout);
    else if (!quiet)
      std::printf("0\n");
    // Standard output is flushed before the error line goes to standard error, so the result comes
    // first when both streams share a terminal.
    std::fflush(stdout);
    ReportError(error);
    return 1;
  }
  const int exitCode = found != 0 ? 0 : 1;
  if (line.Json)
    std::fputs(FindJson(name, *wanted, found != 0 ? std::optional(found) : std::nullopt,
                        std::nullopt, exitCode)
                   .c_str(),
               stdout);
  else if (!quiet)
    std::printf("%llu\n", static_cast<unsigned long long>(found));
  return exitCode;
}

}  // namespace morlint
