#pragma once
// Time codes named as the survey prints them, for tests that write them so.

#include <cstdint>
#include <optional>
#include <string>

#include "core/host/Host.h"
#include "core/mpeg/Timecode.h"

namespace morlint {

// "hh:mm:ss.pp"; nothing for any other text ("Kein", "").
std::optional<TTimecode> TimecodeFromText(const std::string& text);

// The search for a time code named as text, its lines logged as the tool
// logs them; the position after the match, 0 when there is none.
std::uint64_t FindTimecode(const std::string& fileName, const std::string& wanted, THost& host);

}  // namespace morlint
