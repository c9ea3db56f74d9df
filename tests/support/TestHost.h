#pragma once
// A host for tests: records log lines and counts event passes.

#include <functional>
#include <string>
#include <vector>

#include "core/host/Host.h"

namespace morlint {

class TRecordingHost : public THost {
 public:
  void LogLine(const std::string& text) override { Lines.push_back(text); }
  void ProcessMessages() override {
    ++EventPasses;
    if (OnProcessMessages) OnProcessMessages();
  }
  TGauge& Gauge() override { return mGauge; }
  bool StopRequested() override { return StopAtPass >= 0 && EventPasses >= StopAtPass; }

  std::vector<std::string> Lines;
  long long EventPasses = 0;
  // Runs inside every event pass, as a window handler would.
  std::function<void()> OnProcessMessages;
  // From this event pass on, the host asks to stop; -1 never.
  long long StopAtPass = -1;

 private:
  TGauge mGauge;
};

}  // namespace morlint
