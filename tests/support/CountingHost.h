#pragma once
// A host that only counts, for measurements: as cheap as a host can be.

#include <string>

#include "core/host/Host.h"

namespace morlint {

class TCountingHost : public THost {
 public:
  void LogLine(const std::string&) override { ++Lines; }
  void ProcessMessages() override { ++EventPasses; }
  void ProcessMessagesTimes(long long count) override { EventPasses += count; }
  TGauge& Gauge() override { return mGauge; }

  long long Lines = 0;
  long long EventPasses = 0;

 private:
  TGauge mGauge;
};

}  // namespace morlint
