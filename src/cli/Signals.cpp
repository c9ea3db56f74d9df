#include "cli/Signals.h"

#include <signal.h>
#include <unistd.h>

#include "core/TargetFile.h"

namespace morlint {

namespace {

volatile sig_atomic_t gStopSignal = 0;

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: reads a flag and an atomic pointer, calls unlink and _exit.
void OnStopSignal(int signal) {
  if (gStopSignal == 0) {
    gStopSignal = signal;
    return;
  }
  if (const char* temporary = PendingTemporaryTarget()) ::unlink(temporary);
  ::_exit(128 + signal);
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  // One handler at a time: a second signal is taken once the first has set the flag.
  sigemptyset(&action.sa_mask);
  for (const int signal : StopSignals) sigaddset(&action.sa_mask, signal);
  for (const int signal : StopSignals) ::sigaction(signal, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

int StopSignal() { return gStopSignal; }

int StoppedExitCode() { return 128 + StopSignal(); }

}  // namespace morlint
