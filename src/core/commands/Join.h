#pragma once
// The join run behind "Kopieren": finds every seam, plans and logs the byte
// ranges, and has the copier write them.

#include "core/host/Host.h"
#include "core/model/JoinPlan.h"
#include "core/model/Session.h"

namespace morlint {

// Joins session.Sources into session.TargetFile. The chain check and the
// target policy come first: a refusal is logged with its reason and nothing is
// searched. Then each part is opened once for the whole join; one that is not
// the file its survey read, as it was then, is refused (PartChanged). Every
// seam is found, and its kind told to the host, before anything is written: an
// overlap at a GOP header, an overlap after the last one, parts that follow
// on; bytes missing between two parts refuse the join (Gap). The
// target's name is taken once, at the start. The list is not changed. TError
// passes on.
TJoinOutcome RunJoin(const TSession& session, THost& host);

}  // namespace morlint
