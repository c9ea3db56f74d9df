#pragma once
// A host for tests: records log lines and the progress, and can stop the
// command at a chosen stop check.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/host/Host.h"
#include "core/text/LogWords.h"

namespace morlint {

class TRecordingHost : public THost {
 public:
  void Log(TSeverity severity, const std::string& text) override {
    Lines.push_back(ShownLogLine(severity, text));
    Severities.push_back(severity);
  }
  void Progress(std::uint64_t done, std::uint64_t total) override {
    Done = done;
    Total = total;
    if (OnProgress) OnProgress();
  }
  bool StopRequested() const override {
    ++StopChecks;
    if (OnStopCheck) OnStopCheck();
    return StopAtCheck >= 0 && StopChecks >= StopAtCheck;
  }

  std::vector<std::string> Lines;     // as a host shows them, a warning with its prefix
  std::vector<TSeverity> Severities;  // one for each line
  // The last progress reported.
  std::uint64_t Done = 0;
  std::uint64_t Total = 0;
  std::function<void()> OnProgress;
  // Stop checks so far: a way to stop some checks later, not a figure to pin.
  mutable long long StopChecks = 0;
  // Runs inside every stop check, as the user's click would come in between.
  std::function<void()> OnStopCheck;
  // From this stop check on, the host asks to stop; -1 never, 0 at the next.
  long long StopAtCheck = -1;
};

}  // namespace morlint
