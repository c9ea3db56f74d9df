#include "core/model/TimeSpan.h"

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/Timecode.h"

namespace morlint {

double TimecodeSeconds(const TTimecode& t) {
  return static_cast<double>((t.Hours * 60 + t.Minutes) * 60 + t.Seconds) +
         static_cast<double>(t.Pictures) / 25.0;
}

std::optional<TTimeSpan> PartTimeSpan(const TSourceEntry& entry) {
  if (OrderedByClock(entry))
    return TTimeSpan{static_cast<double>(*entry.FirstPts) / ClockRate,
                     static_cast<double>(*entry.LastPts) / ClockRate};
  if (entry.Status != TSurveyStatus::Read || !entry.FirstTimecode || !entry.LastTimecode)
    return std::nullopt;
  return TTimeSpan{TimecodeSeconds(*entry.FirstTimecode), TimecodeSeconds(*entry.LastTimecode)};
}

}  // namespace morlint
