#include "core/model/TimeSpan.h"

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/TimecodeText.h"

namespace morlint {

std::optional<double> TimecodeSeconds(const std::string& timecode) {
  const std::optional<std::int64_t> order = TimecodeOrder(timecode);
  if (!order || *order < 0) return std::nullopt;
  // The order counts hours, minutes, seconds and pictures as decimal places.
  const std::int64_t pictures = *order % 1000, seconds = *order / 1000 % 100,
                     minutes = *order / 100000 % 100, hours = *order / 10000000;
  return static_cast<double>((hours * 60 + minutes) * 60 + seconds) +
         static_cast<double>(pictures) / 25.0;
}

std::optional<TTimeSpan> PartTimeSpan(const TSourceEntry& entry) {
  if (OrderedByClock(entry))
    return TTimeSpan{static_cast<double>(*entry.FirstPts) / ClockRate,
                     static_cast<double>(*entry.LastPts) / ClockRate};
  const std::optional<double> first = TimecodeSeconds(entry.FirstTimecode);
  const std::optional<double> last = TimecodeSeconds(entry.LastTimecode);
  if (!first || !last) return std::nullopt;
  return TTimeSpan{*first, *last};
}

}  // namespace morlint
