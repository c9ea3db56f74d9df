/*
 * Throttles QCoreApplication::processEvents. Calls are counted, the clock is read only once the
 * count reaches the threshold, and a pass runs only if the interval has gone by since the last
 * one.
 */
#include "gui/EventPump.h"

#include <QCoreApplication>

namespace morlint {

TEventPump::TEventPump(unsigned callsPerClockCheck, std::chrono::microseconds interval)
    : mCallsPerClockCheck(callsPerClockCheck == 0 ? 1 : callsPerClockCheck),
      mInterval(interval),
      mLastPass(TClock::now() - interval) {}

void TEventPump::SetPace(unsigned callsPerClockCheck, std::chrono::microseconds interval) {
  mCallsPerClockCheck = callsPerClockCheck == 0 ? 1 : callsPerClockCheck;
  mInterval = interval;
  mCalls = 0;
}

void TEventPump::ProcessMessages(long long count) {
  mCalls += static_cast<unsigned long long>(count);
  if (mCalls < mCallsPerClockCheck) return;
  mCalls = 0;
  if (TClock::now() - mLastPass < mInterval) return;
  QCoreApplication::processEvents();
  ++mPasses;
  mLastPass = TClock::now();
}

}  // namespace morlint
