#pragma once
// The survey and the join as one JSON object for scripts (--json): keys and
// values untranslated and stable, "schema_version" 1; the messages beside
// them in the user's language.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/JoinReport.h"
#include "core/model/Session.h"
#include "core/mpeg/Timecode.h"

namespace morlint {

constexpr int JsonSchemaVersion = 1;

std::string SurveyJson(const TSourceList& parts);

// The search for `wanted` in `path`: the position after its GOP header, or
// nothing when none was found or the file could not be read (`error`).
std::string FindJson(const std::string& path, const TTimecode& wanted,
                     std::optional<std::uint64_t> position, const std::optional<std::string>& error,
                     int exitCode);

// `outcomeKey` and `messages` as JoinOutcomeText.h gives them, or a read
// error's; `report` is null when the join ended in such an error.
std::string JoinJson(const TSession& session, const TJoinReport* report,
                     const std::string& outcomeKey, const std::vector<std::string>& messages,
                     int exitCode);

}  // namespace morlint
