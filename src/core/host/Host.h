#pragma once
// The one way the core reaches the outside world. The window, the command-line
// tool and the tests each implement it.

#include <string>

#include "core/host/Gauge.h"
#include "core/model/Seam.h"
#include "core/text/Translate.h"

namespace morlint {

class THost {
 public:
  virtual ~THost() = default;

  // Appends one line to the log; an empty text is an empty line.
  virtual void LogLine(const std::string& text) = 0;
  // Handles pending window events; called once per start code met and once per
  // copied block, so it must be cheap when there is nothing to do.
  virtual void ProcessMessages() = 0;
  // `count` event passes in one call; the scanner hands over the start codes
  // of a whole buffer this way. By default they are made one by one.
  virtual void ProcessMessagesTimes(long long count) {
    for (; count > 0; --count) ProcessMessages();
  }
  virtual TGauge& Gauge() = 0;
  // True once the user asked to stop the running command. Looked at after
  // every event pass; a host that cannot stop keeps the default.
  virtual bool StopRequested() { return false; }
  // The seams of the running join as far as they are known: called when a
  // seam's kind or proof is found. A host that does not draw them ignores it.
  virtual void ShowSeams(const TSeamList& /*seams*/) {}
};

// Thrown at an event pass when a stop was asked for. It is not an error, so it
// derives from no error class: handlers that catch the scanner's errors let it
// pass, and the command that runs ends with "Der Vorgang wurde abgebrochen.".
struct EStopped {};

// `count` event passes (perhaps none), then the stop check.
inline void PassEvents(THost& host, long long count = 1) {
  if (count == 1)
    host.ProcessMessages();
  else if (count > 1)
    host.ProcessMessagesTimes(count);
  if (host.StopRequested()) throw EStopped();
}

// Shown through Tr, as the constants below.
inline const std::string StoppedLine = TrNoop("Der Vorgang wurde abgebrochen.");

// Begins a line that the user must not miss: a seam that could not be proven.
inline const std::string WarningPrefix = TrNoop("Warnung: ");

// Logged under the headings of the log.
inline const std::string RuleLine(47, '-');

}  // namespace morlint
