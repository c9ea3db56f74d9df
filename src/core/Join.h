#pragma once
// The join run behind "Kopieren": finds every seam, plans and logs the byte
// ranges, and has the copier write them.

#include "core/Host.h"
#include "core/JoinPlan.h"
#include "core/Session.h"

namespace morlint {

// Joins session.Sources (ordered and accepted by CheckSources) into
// session.TargetFile, which is read when the target is created, so a name
// changed during the search takes effect. The list is not changed.
TJoinOutcome RunJoin(const TSession& session, THost& host);

}  // namespace morlint
