#include "core/commands/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "core/target/TargetFile.h"

namespace morlint {

namespace {

volatile sig_atomic_t gStopSignal = 0;
int gWakePipe[2] = {-1, -1};

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: sets a flag, writes to a pipe, calls unlinkat and _exit.
void OnStopSignal(int signal) {
  if (gStopSignal == 0) {
    gStopSignal = signal;
    const int saved = errno;
    const char wake = 1;
    if (gWakePipe[1] >= 0) (void)!::write(gWakePipe[1], &wake, 1);
    errno = saved;
    return;
  }
  RemovePendingTemporaryTarget();
  ::_exit(128 + signal);
}

}  // namespace

void InstallStopSignals() {
  // Non-blocking: the handler never waits on a full pipe.
  if (gWakePipe[0] < 0 && ::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    gWakePipe[0] = gWakePipe[1] = -1;

  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  // One handler at a time: a second signal is taken once the first has set the flag.
  sigemptyset(&action.sa_mask);
  for (const int signal : Signals) sigaddset(&action.sa_mask, signal);
  for (const int signal : Signals) ::sigaction(signal, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

int StopSignal() { return gStopSignal; }

int StopSignalDescriptor() { return gWakePipe[0]; }

}  // namespace morlint
