// morlint-cli: the console front end of Morlint.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "cli/Escape.h"
#include "cli/Signals.h"
#include "cli/Usage.h"
#include "core/host/Host.h"
#include "core/io/Error.h"
#include "core/text/LogWords.h"
#include "core/text/Translate.h"

using namespace morlint;

namespace {

// A closed standard stream would hand its number to the next file opened, so
// that the log went into the target: each one closed is opened on /dev/null.
void KeepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", O_RDWR);
}

}  // namespace

int main(int argc, char** argv) {
  KeepStandardStreamsOpen();
  UseCatalog("morlint-cli");
  InstallStopSignals();
  // Every line reaches the output as it is written, so a killed run keeps its log.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) throw TUsageError(Tr("kein Befehl angegeben"));
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    }
    if (command == "--version" || command == "-V") {
      std::printf("morlint-cli %s\n", MORLINT_VERSION);
      return 0;
    }
    if (command == "survey") return RunSurveyCommand(rest);
    if (command == "find") return RunFindCommand(rest);
    if (command == "join") return RunJoinCommand(rest);
    if (command == "repair") return RunRepairCommand(rest);
    throw TUsageError(Sentence(Tr("unbekannter Befehl „%s“"), Escaped(command)));
  } catch (const TUsageError& e) {
    // One line and the way to the help, as coreutils do.
    std::fprintf(stderr, "morlint-cli: %s\n%s\n", e.what(),
                 Tr("„morlint-cli --help“ zeigt die Hilfe."));
    return 2;
  } catch (const TStopped&) {
    // Survey and find: their output stays a table and a number, so the line goes here.
    std::fflush(stdout);
    std::fprintf(stderr, "morlint-cli: %s\n", Tr(StoppedLine.c_str()));
    return StoppedExitCode();
  } catch (const TError& e) {
    // A file that cannot be read or written, wherever it happened: as coreutils
    // do, the file in front of the reason.
    std::fflush(stdout);
    ReportError(e);
    return 1;
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    ReportLine(Tr("nicht genug Arbeitsspeicher"));
    return 1;
  } catch (const std::exception& e) {
    // Only a fault of the program itself ends here.
    std::fflush(stdout);
    ReportLine(e.what());
    return 3;
  }
}
