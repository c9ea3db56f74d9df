#pragma once
// The one way the core reaches the outside world. The window, the command-line
// tool and the tests each implement it.

#include <string>

#include "core/Gauge.h"

namespace morlint {

class THost {
 public:
  virtual ~THost() = default;

  // Appends one line to the log; an empty text is an empty line.
  virtual void LogLine(const std::string& text) = 0;
  // Handles pending window events; called once per start code met and once per
  // copied block, so it must be cheap when there is nothing to do.
  virtual void ProcessMessages() = 0;
  virtual TGauge& Gauge() = 0;
};

// Logged under the headings of the log.
inline const std::string RuleLine(47, '-');

}  // namespace morlint
