#pragma once
// A host that only counts its log lines, for measurements: as cheap as a host
// can be.

#include <string>

#include "core/host/Host.h"

namespace morlint {

class TCountingHost : public THost {
 public:
  void Log(TSeverity, const std::string&) override { ++Lines; }

  long long Lines = 0;
};

}  // namespace morlint
