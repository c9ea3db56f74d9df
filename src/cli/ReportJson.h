#pragma once
// The survey and the join as one JSON object for scripts (--json): keys and
// values untranslated and stable, "schema_version" 1; the messages beside
// them in the user's language.

#include <string>
#include <vector>

#include "core/model/JoinReport.h"
#include "core/model/Session.h"

namespace morlint {

constexpr int JsonSchemaVersion = 1;

std::string SurveyJson(const TSourceList& parts);

// `outcomeKey` and `messages` as JoinOutcomeText.h gives them, or a read
// error's; `report` is null when the join ended in such an error.
std::string JoinJson(const TSession& session, const TJoinReport* report,
                     const std::string& outcomeKey, const std::vector<std::string>& messages,
                     int exitCode);

}  // namespace morlint
