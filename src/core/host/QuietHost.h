#pragma once
// A host that logs nothing and cannot be stopped: for checks that run
// without a log, such as the seams shown before a join.

#include "core/host/Host.h"

namespace morlint {

class TQuietHost : public THost {
 public:
  void Log(TSeverity, const std::string&) override {}
};

}  // namespace morlint
