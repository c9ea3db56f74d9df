#pragma once
// The block copier: writes the target as the byte ranges of a join plan.

#include <string>

#include "core/host/Host.h"
#include "core/model/JoinPlan.h"
#include "core/model/JoinReport.h"

namespace morlint {

// Creates the target and appends every range of the plan. The target policy
// (TargetPolicy.h) has accepted `targetFile`. A range with its part held open
// is read through that descriptor, and not at all when the part's size,
// modification time or change time has changed since it was opened; when they
// have after the range was copied, the copy fails all the same, naming the
// part. A range to the end is copied to the size planned, not past it. Works in 2048-byte blocks as
// far as the progress, the stop checks and the range ends are concerned, but reads and writes large
// spans; the progress counts the bytes written against PlannedBytes. The target is written whole or
// not at all (TTargetFile). Logs each range as it begins; after a failed copy keeps its cause in
// `report`, with the file. TError and TStopped pass on. With `keepExisting` a
// file of the target's name found at the end is kept and the copy fails with EEXIST.
TJoinOutcome CopyRanges(const TJoinPlan& plan, const std::string& targetFile, THost& host,
                        TJoinReport& report, bool keepExisting = false);

}  // namespace morlint
