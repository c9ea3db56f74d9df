#include "core/seams/RepairChoice.h"

#include <algorithm>
#include <map>

namespace morlint {

TRepairPlace ChooseCopy(const TCopyStretch& stretch, const TStretchEvidence& evidence) {
  TRepairPlace place;
  place.Flagged = evidence.Flagged;
  place.Failing = evidence.Failing;
  const std::size_t copies = stretch.Begin.size();
  const auto units = [&](std::size_t k) { return stretch.End[k] - stretch.Begin[k]; };
  const auto faults = [&](std::size_t k) { return evidence.Flagged[k] + evidence.Failing[k]; };

  // Where copies begin or end at other places, only those that hold the most are candidates.
  std::vector<std::size_t> candidates;
  std::uint64_t most = 0;
  for (std::size_t k = 0; k < copies; ++k) most = std::max(most, units(k));
  for (std::size_t k = 0; k < copies; ++k)
    if (!(stretch.Head || stretch.Tail) || units(k) == most) candidates.push_back(k);

  bool anyDamaged = false;
  std::vector<std::size_t> clean;
  for (std::size_t k = 0; k < copies; ++k) anyDamaged = anyDamaged || faults(k) > 0;
  for (std::size_t k : candidates)
    if (faults(k) == 0) clean.push_back(k);

  if (clean.empty()) {
    place.Verdict = TPlaceVerdict::AllDamaged;
    place.Copy =
        *std::min_element(candidates.begin(), candidates.end(),
                          [&](std::size_t a, std::size_t b) { return faults(a) < faults(b); });
    return place;
  }
  // Clean copies that hold the same bytes count as one voice each.
  std::map<std::size_t, std::size_t> voices;  // SameAs -> clean copies
  for (std::size_t k : clean) ++voices[evidence.SameAs[k]];
  if (voices.size() == 1) {
    place.Verdict = anyDamaged ? TPlaceVerdict::Repaired : TPlaceVerdict::Covered;
    place.Copy = clean.front();
    return place;
  }
  std::size_t best = 0, bestVoices = 0;
  bool tie = false;
  for (const auto& [first, count] : voices) {
    if (count > bestVoices) {
      best = first;
      bestVoices = count;
      tie = false;
    } else if (count == bestVoices) {
      tie = true;
    }
  }
  if (tie) {
    place.Verdict = TPlaceVerdict::Undecided;
    place.Copy = clean.front();
  } else {
    place.Verdict = TPlaceVerdict::ByMajority;
    place.Copy = *std::find_if(clean.begin(), clean.end(),
                               [&](std::size_t k) { return evidence.SameAs[k] == best; });
  }
  return place;
}

}  // namespace morlint
