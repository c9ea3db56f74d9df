#pragma once
// Event processing for the long operations. The scanner asks once per start code
// and the copier once per block, millions of times per file, so a real pass runs
// only when a few milliseconds have gone by; the clock is read only every few calls.

#include <chrono>

class TEventPump {
 public:
  using TClock = std::chrono::steady_clock;

  explicit TEventPump(unsigned callsPerClockCheck = 64,
                      std::chrono::microseconds interval = std::chrono::milliseconds(10));

  void ProcessMessages();
  // Tests use (1, 0): a real pass on every call.
  void SetPace(unsigned callsPerClockCheck, std::chrono::microseconds interval);
  long long Passes() const { return FPasses; }

 private:
  unsigned FCallsPerClockCheck;
  std::chrono::microseconds FInterval;
  unsigned FCalls = 0;
  TClock::time_point FLastPass;
  long long FPasses = 0;
};
