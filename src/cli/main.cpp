// morlint-cli: the console front end of Morlint.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "cli/Escape.h"
#include "cli/Signals.h"
#include "cli/Usage.h"
#include "core/commands/CommandThread.h"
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

int RunCommandLine(const std::vector<std::string>& args) {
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

// How often the waiting thread looks for a stop signal.
constexpr std::chrono::milliseconds StopPoll{20};

// The command runs on a thread of its own, so that a stop ends the tool within
// a second even while a read hangs: when the command has not ended shortly
// after the signal, it is abandoned (its temporary target removed) and the
// tool ends as a stopped command ends.
int RunStoppable(const std::vector<std::string>& args) {
  auto code = std::make_shared<std::atomic<int>>(0);
  std::unique_ptr<TCommandThread> command;
  try {
    command = std::make_unique<TCommandThread>([code, args] { *code = RunCommandLine(args); });
  } catch (const std::system_error&) {
    return RunCommandLine(args);  // no thread to be had: the command runs here
  } catch (const std::bad_alloc&) {
    return RunCommandLine(args);
  }
  while (!command->WaitFor(StopPoll)) {
    if (StopSignal() == 0 || command->WaitFor(StopGrace) || !command->Abandon()) continue;
    // Past the streams' locks, which the command may hold while its write blocks.
    const std::string line = "morlint-cli: " + std::string(Tr(StoppedLine.c_str())) + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    // The abandoned thread still holds what it reads: no destructor may run under it.
    std::_Exit(StoppedExitCode());
  }
  return *code;
}

}  // namespace

int main(int argc, char** argv) {
  KeepStandardStreamsOpen();
  UseCatalog("morlint-cli");
  InstallStopSignals();
  // Every line reaches the output as it is written, so a killed run keeps its log.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return RunStoppable(std::vector<std::string>(argv + 1, argv + argc));
}
