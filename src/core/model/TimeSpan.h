#pragma once
// Where a part lies on the film's time axis, in seconds, for the window's
// picture of the parts.

#include <optional>

#include "core/model/Sources.h"

namespace morlint {

struct TTimeSpan {
  double First = 0;  // seconds from 00:00:00.00 at the part's first time code
  double Last = 0;   // and at its last
};

// The seconds of a time code; the pictures count as 1/25 s each, since an
// entry does not keep its frame rate.
double TimecodeSeconds(const TTimecode& timecode);

// A part ordered by its clock spans its PTS. Nothing for a part without both
// time codes or a clock.
std::optional<TTimeSpan> PartTimeSpan(const TSourceEntry& entry);

}  // namespace morlint
