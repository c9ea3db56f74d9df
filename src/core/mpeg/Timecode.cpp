#include "core/mpeg/Timecode.h"

#include <cstdio>

namespace morlint {

std::int64_t TimecodeOrder(const TTimecode& t) {
  return ((std::int64_t{t.Hours} * 60 + t.Minutes) * 60 + t.Seconds) * 100 + t.Pictures;
}

bool SamePicture(const TTimecode& a, const TTimecode& b) {
  return TimecodeOrder(a) == TimecodeOrder(b);
}

std::string FormatTimecode(const TTimecode& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d.%.2d", t.Hours, t.Minutes, t.Seconds,
                t.Pictures);
  return text;
}

std::string FormatClock(std::uint64_t ticks) {
  const std::uint64_t hundredths = ticks / 900;
  char text[48];
  std::snprintf(text, sizeof text, "PTS %.2llu:%.2llu:%.2llu.%.2llu",
                static_cast<unsigned long long>(hundredths / 360000),
                static_cast<unsigned long long>(hundredths / 6000 % 60),
                static_cast<unsigned long long>(hundredths / 100 % 60),
                static_cast<unsigned long long>(hundredths % 100));
  return text;
}

}  // namespace morlint
