#pragma once
// The join as the window and the tool run it: the plan, its story in the log,
// the copy and its story.

#include <functional>

#include "core/host/Host.h"
#include "core/model/JoinReport.h"
#include "core/model/Session.h"

namespace morlint {

// Asked between the plan and the copy, with the plan made; false ends the
// join without writing (Declined). Asked on the thread the join runs on.
using TGoAhead = std::function<bool(const TJoinReport& planned)>;

// Joins session.Sources into session.TargetFile (Join.h) and logs what it
// found and did. A TError passes on after the story so far is logged.
TJoinReport JoinSession(const TSession& session, THost& host, const TGoAhead& goAhead = {});

// The same, for callers that need only how it ended.
TJoinOutcome RunJoin(const TSession& session, THost& host);

}  // namespace morlint
