#pragma once
// Which copy's bytes the target takes where the copies differ: one that no
// check finds damaged; among several that differ, the bytes most of them
// hold, else the first given (undecided); where every copy is damaged, the
// one with the fewest faults (on a tie the first given).

#include "core/model/RepairReport.h"
#include "core/seams/CopyAlignment.h"
#include "core/seams/DamageMap.h"

namespace morlint {

// The place's verdict, copy and evidence; its offset, size and time are the caller's.
TRepairPlace ChooseCopy(const TCopyStretch& stretch, const TStretchEvidence& evidence);

}  // namespace morlint
