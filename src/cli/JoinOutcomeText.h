#pragma once
// How a join ended, for scripts and people: a stable untranslated key and the
// sentences that name the part and the reason, as standard error and the JSON
// report give them.

#include <string>
#include <vector>

#include "core/model/JoinReport.h"
#include "core/model/Session.h"

namespace morlint {

// "completed", "completed_unproven", "not_a_chain", "seam_not_found", "gap",
// "different_recordings", "target_refused", "part_changed", "copy_failed",
// "stopped", "declined".
std::string OutcomeKey(const TJoinReport& report);

// Why nothing was joined, or why the join is in doubt: one sentence per line,
// naming the part or the pair; empty for a join completed with proven seams.
std::vector<std::string> OutcomeTexts(const TSession& session, const TJoinReport& report);

}  // namespace morlint
