#include "core/text/TimecodeText.h"

#include "core/text/Translate.h"

namespace morlint {

namespace {

// The text, or nothing where the part has no time code to show there.
std::optional<std::string> Shown(const TSourceEntry& entry, bool first) {
  if (OrderedByClock(entry)) return FormatClock(first ? *entry.FirstPts : *entry.LastPts);
  const std::optional<TTimecode>& timecode = first ? entry.FirstTimecode : entry.LastTimecode;
  if (timecode) return FormatTimecode(*timecode);
  return std::nullopt;
}

// A first time code the survey could not tell, as opposed to one it found none of.
bool Untold(const TSourceEntry& entry) {
  return entry.Status == TSurveyStatus::EndedEarly ||
         SurveyProblemOf(entry) == TSurveyProblem::Unreadable;
}

}  // namespace

std::string FirstTimecodeText(const TSourceEntry& entry) {
  if (const std::optional<std::string> text = Shown(entry, true)) return *text;
  return Untold(entry) ? std::string() : Tr("Kein");
}

std::string LastTimecodeText(const TSourceEntry& entry) {
  return Shown(entry, false).value_or(Tr("Kein"));
}

std::string FirstTimecodeField(const TSourceEntry& entry) {
  return Shown(entry, true).value_or("-");
}

std::string LastTimecodeField(const TSourceEntry& entry) {
  return Shown(entry, false).value_or("-");
}

}  // namespace morlint
