#pragma once
// Stopping the command-line tool by a signal. SIGINT, SIGTERM and SIGHUP ask
// the running command to stop at its next event pass; a second one ends the
// process at once, after removing the temporary target. SIGPIPE and SIGXFSZ
// are ignored: a closed output and a file-size limit are failed writes.

namespace morlint {

void InstallSignalHandlers();

// The number of the first signal that asked to stop; 0 while none did.
int StopSignal();

// The exit code of a stopped command: 128 + StopSignal().
int StoppedExitCode();

}  // namespace morlint
