#pragma once
// The rules by which a program stream runs on across a cut.

#include <vector>

#include "core/seams/ContainerRun.h"
#include "core/seams/SeamWindow.h"

namespace morlint {

// Packet lengths, a repeated stretch, NAV sectors and the mux rate, in that order.
std::vector<TRuleRun> ProgramStreamRules(const TSeamWindow& window);

}  // namespace morlint
