#include "support/TimecodeText.h"

#include <cstdio>

#include "core/scan/GopScanner.h"
#include "core/text/JoinNarrator.h"

namespace morlint {

std::optional<TTimecode> TimecodeFromText(const std::string& text) {
  TTimecode t;
  char a = 0, b = 0, c = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c%d%c%d", &t.Hours, &a, &t.Minutes, &b, &t.Seconds, &c,
                  &t.Pictures) != 7 ||
      a != ':' || b != ':' || c != '.' || FormatTimecode(t) != text)
    return std::nullopt;
  return t;
}

std::uint64_t FindTimecode(const std::string& fileName, const std::string& wanted, THost& host) {
  const TTimecodeFound found = FindTimecode(
      fileName, TimecodeFromText(wanted), host,
      [&host](const TTimecode& met, bool match) { NarrateTimecodeMet(met, match, host); });
  NarratePassedOver(found, host);
  return found.Position;
}

}  // namespace morlint
