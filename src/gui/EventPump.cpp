#include "EventPump.h"

#include <QCoreApplication>

TEventPump::TEventPump(unsigned callsPerClockCheck, std::chrono::microseconds interval)
    : FCallsPerClockCheck(callsPerClockCheck == 0 ? 1 : callsPerClockCheck),
      FInterval(interval),
      FLastPass(TClock::now() - interval) {}

void TEventPump::SetPace(unsigned callsPerClockCheck, std::chrono::microseconds interval) {
  FCallsPerClockCheck = callsPerClockCheck == 0 ? 1 : callsPerClockCheck;
  FInterval = interval;
  FCalls = 0;
}

void TEventPump::ProcessMessages() {
  if (++FCalls < FCallsPerClockCheck) return;
  FCalls = 0;
  if (TClock::now() - FLastPass < FInterval) return;
  QCoreApplication::processEvents();
  ++FPasses;
  FLastPass = TClock::now();
}
