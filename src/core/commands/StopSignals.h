#pragma once
// Stopping a front end by a signal. SIGINT, SIGTERM and SIGHUP ask the running
// command to stop at its next stop check; a second one ends the process at
// once with 128 + its number, after removing the temporary target. SIGPIPE
// and SIGXFSZ are ignored: a closed output and a file-size limit are failed
// writes.

namespace morlint {

void InstallStopSignals();

// The number of the first signal that asked to stop; 0 while none did.
int StopSignal();

// Becomes readable when the first of them arrives, for an event loop that
// waits rather than passes; -1 before InstallStopSignals.
int StopSignalDescriptor();

}  // namespace morlint
