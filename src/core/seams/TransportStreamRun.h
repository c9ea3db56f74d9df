#pragma once
// The rules by which a transport stream runs on across a cut.

#include <cstddef>
#include <vector>

#include "core/seams/ContainerRun.h"
#include "core/seams/SeamWindow.h"

namespace morlint {

// Sync bytes, continuity counters and the PCR rate, in that order.
std::vector<TRuleRun> TransportStreamRules(const TSeamWindow& window, std::size_t packetSize);

}  // namespace morlint
