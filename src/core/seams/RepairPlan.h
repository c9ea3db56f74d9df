#pragma once
// The target of a repair as byte ranges of the copies: where the copies hold
// the same bytes, the copy in hand goes on; at each place where they differ
// the chosen copy's bytes, switched to right after the last unit all hold
// alike. Nothing is made up, no counter rewritten.

#include <vector>

#include "core/io/FileIO.h"
#include "core/model/JoinPlan.h"
#include "core/model/RepairReport.h"
#include "core/seams/CopyAlignment.h"

namespace morlint {

// `chosen`: one place per stretch of the alignment, in its order.
TJoinPlan PlanRepair(const TCopyAlignment& alignment, const std::vector<TRepairPlace>& chosen,
                     const std::vector<const TOpenFile*>& copies);

// The faults that every copy holds alike, where the copies agree: damage no
// copy can mend, found only by the flags. Neighbouring faults are one place.
std::vector<TRepairPlace> SharedDamage(const TCopyAlignment& alignment);

}  // namespace morlint
