#include "core/seams/RepairPlan.h"

#include <algorithm>

namespace morlint {

TJoinPlan PlanRepair(const TCopyAlignment& alignment, const std::vector<TRepairPlace>& chosen,
                     const std::vector<const TOpenFile*>& copies) {
  TJoinPlan plan;
  std::size_t current = 0;
  std::uint64_t first = 0;  // of the range in hand; bytes before the first unit come along
  const auto close = [&](std::uint64_t end) {
    if (end > first)
      plan.push_back({copies[current]->Name(), first, end - 1, false, copies[current]});
  };
  for (std::size_t s = 0; s < alignment.Stretches.size(); ++s) {
    const TCopyStretch& stretch = alignment.Stretches[s];
    const std::size_t copy = chosen[s].Copy;
    if (copy == current) continue;
    close(stretch.Begin[current] == 0 ? first : alignment.Offset(current, stretch.Begin[current]));
    current = copy;
    first = stretch.Begin[copy] == 0 ? 0 : alignment.Offset(copy, stretch.Begin[copy]);
  }
  const std::uint64_t size = copies[current]->OpenedAs().Size;
  if (size > first) plan.push_back({copies[current]->Name(), first, size, true, copies[current]});
  return plan;
}

std::vector<TRepairPlace> SharedDamage(const TCopyAlignment& alignment) {
  std::vector<TRepairPlace> places;
  const std::vector<TCopyStretch>& stretches = alignment.Stretches;
  const std::uint64_t unit = alignment.Layout.Size;
  for (const TUnitFault& fault : alignment.Checks[0].Faults()) {
    // A fault that touches a stretch was weighed there.
    const auto after =
        std::upper_bound(stretches.begin(), stretches.end(), fault.Last,
                         [](std::uint64_t at, const TCopyStretch& s) { return at < s.Begin[0]; });
    if (after != stretches.begin() && std::prev(after)->End[0] >= fault.First) continue;
    const std::uint64_t offset = alignment.Offset(0, fault.First);
    const std::uint64_t bytes = (fault.Last - fault.First + 1) * unit;
    if (!places.empty() && places.back().Offset + places.back().Bytes + unit >= offset) {
      places.back().Bytes = offset + bytes - places.back().Offset;
      for (std::uint64_t& flagged : places.back().Flagged) ++flagged;
      continue;
    }
    TRepairPlace place;
    place.Verdict = TPlaceVerdict::Shared;
    place.Offset = offset;
    place.Bytes = bytes;
    place.Seconds = alignment.Checks[0].SecondsAt(fault.First);
    place.Flagged.assign(alignment.Units.size(), 1);
    place.Failing.assign(alignment.Units.size(), 0);
    places.push_back(place);
  }
  return places;
}

}  // namespace morlint
