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
#include "core/seams/DamageMap.h"

namespace morlint {

// `chosen`: one place per stretch of the alignment, in its order. Between
// copies with PIDs of their own the switch is made at the last picture a
// decoder can begin with (the random access indicator) before the place,
// since the one before, right after copies of the new copy's PAT and PMT;
// where there is none, the copy in hand goes on and the place becomes
// NoSwitch. TError passes on.
TJoinPlan PlanRepair(const TCopyAlignment& alignment, std::vector<TRepairPlace>& chosen,
                     const std::vector<const TOpenFile*>& copies, const TCopyStreams& streams);

// The faults that every copy holds alike, where the copies agree: damage no
// copy can mend, found only by the flags. Neighbouring faults are one place.
std::vector<TRepairPlace> SharedDamage(const TCopyAlignment& alignment);

}  // namespace morlint
