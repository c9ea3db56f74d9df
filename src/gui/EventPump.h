#pragma once
// Event processing for the long operations. The scanner asks once per start code
// and the copier once per block, millions of times per file, so a real pass runs
// only when a few milliseconds have gone by; the clock is read only every few calls.

#include <chrono>

namespace morlint {

class TEventPump {
 public:
  using TClock = std::chrono::steady_clock;

  explicit TEventPump(unsigned callsPerClockCheck = 64,
                      std::chrono::microseconds interval = std::chrono::milliseconds(10));

  void ProcessMessages() { ProcessMessages(1); }
  // `count` calls at once, as the scanner hands over a buffer's start codes.
  void ProcessMessages(long long count);
  // Tests use (1, 0): a real pass on every call.
  void SetPace(unsigned callsPerClockCheck, std::chrono::microseconds interval);
  long long Passes() const { return mPasses; }

 private:
  unsigned mCallsPerClockCheck;
  std::chrono::microseconds mInterval;
  unsigned long long mCalls = 0;
  TClock::time_point mLastPass;
  long long mPasses = 0;
};

}  // namespace morlint
