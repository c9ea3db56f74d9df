#pragma once
// A GOP header's time code as a value, and the texts it is shown as.

#include <cstdint>
#include <string>

namespace morlint {

// As the GOP header's fields say: hours 5 bits, minutes and seconds 6, pictures 6.
struct TTimecode {
  int Hours = 0, Minutes = 0, Seconds = 0, Pictures = 0;
  bool DropFrame = false;
  friend bool operator==(const TTimecode&, const TTimecode&) = default;
};

// A number that orders time codes as hours, then minutes, seconds and pictures
// do, a hundred to the second; two time codes name the same picture when it is
// equal (the drop-frame flag aside, as the text shows them).
std::int64_t TimecodeOrder(const TTimecode& timecode);
// The orders of one day: a recording that passes midnight counts on from 00:00:00.00.
constexpr std::int64_t TimecodeDay = std::int64_t{24} * 60 * 60 * 100;
bool SamePicture(const TTimecode& a, const TTimecode& b);

// "hh:mm:ss.pp", each piece at least two digits.
std::string FormatTimecode(const TTimecode& timecode);

// "PTS hh:mm:ss.hh" for a 90 kHz clock value: hours as the clock counts
// them, hundredths of a second.
std::string FormatClock(std::uint64_t ticks);

}  // namespace morlint
