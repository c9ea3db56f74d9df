#include "core/seams/RepairPlan.h"

#include <algorithm>
#include <optional>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/TransportStream.h"

namespace morlint {

namespace {

constexpr std::uint64_t SwitchReach = std::uint64_t{1} << 16;  // units looked back for a switch

// A copy's units read one at a time, for the few looked at around a switch.
class TUnitPeek {
 public:
  TUnitPeek(const TCopyAlignment& alignment, std::size_t copy, const TOpenFile& file)
      : mAlignment(alignment), mCopy(copy), mFile(file, 4096), mUnit(alignment.Layout.Size) {}
  const std::uint8_t* Packet(std::uint64_t index) {
    mFile.PeekAt(mAlignment.Offset(mCopy, index), mUnit.data(), mUnit.size());
    return mUnit.data() + mAlignment.Layout.Prefix;
  }
  bool LinedUp(std::uint64_t index) {
    Packet(index);
    return mAlignment.Layout.LinedUp(mCopy, mUnit.data());
  }

 private:
  const TCopyAlignment& mAlignment;
  std::size_t mCopy;
  TReadFile mFile;
  std::vector<std::uint8_t> mUnit;
};

int PidOf(const std::uint8_t* packet) { return (packet[1] & 0x1F) << 8 | packet[2]; }

bool BeginsPicture(const std::uint8_t* packet, const std::vector<TStreamInfo>& program) {
  const bool randomAccess = (packet[3] & 0x20) && packet[4] > 0 && (packet[5] & 0x40);
  if (!(packet[1] & 0x40) || !randomAccess) return false;
  for (const TStreamInfo& stream : program)
    if (stream.Pid == PidOf(packet) && IsVideoStreamType(stream.StreamType)) return true;
  return false;
}

struct TOwnSwitch {
  std::uint64_t From = 0, To = 0;  // the unit of the copy in hand and of the next copy
  std::vector<std::uint64_t> Tables;
};

// The switch from copy `from` to copy `to` before their units Begin[from]
// and Begin[to], no further back than `since` (in `to`).
std::optional<TOwnSwitch> FindOwnSwitch(const TCopyAlignment& alignment,
                                        const TCopyStretch& stretch, std::size_t from,
                                        std::size_t to, std::uint64_t since,
                                        const std::vector<const TOpenFile*>& copies,
                                        const TCopyStreams& streams) {
  TUnitPeek next(alignment, to, *copies[to]), current(alignment, from, *copies[from]);
  const std::uint64_t floor = std::max(
      since, stretch.Begin[to] > SwitchReach ? stretch.Begin[to] - SwitchReach : std::uint64_t{0});
  std::optional<TOwnSwitch> found;
  std::uint64_t linedUp = 0;  // of `to`'s units from the switch to the place
  for (std::uint64_t u = stretch.Begin[to]; u-- > floor;) {
    if (!next.LinedUp(u)) continue;
    ++linedUp;
    if (BeginsPicture(next.Packet(u), streams.Programs[to])) {
      found = TOwnSwitch{0, u, {}};
      break;
    }
  }
  if (!found) return std::nullopt;
  // As many lined-up units back in the copy in hand.
  std::uint64_t u = stretch.Begin[from];
  for (std::uint64_t left = linedUp; left > 0 && u > 0;)
    if (current.LinedUp(--u)) --left;
  found->From = u;
  // The next copy's last whole PAT and PMT before the switch.
  std::optional<std::uint64_t> pat, pmt;
  for (std::uint64_t t = found->To; t-- > 0 && found->To - t < SwitchReach && !(pat && pmt);) {
    const std::uint8_t* packet = next.Packet(t);
    if (!HoldsWholeSection(packet)) continue;
    if (!pat && PidOf(packet) == PatPid) pat = t;
    if (!pmt && PidOf(packet) == streams.PmtPids[to]) pmt = t;
  }
  if (!pat || !pmt) return std::nullopt;
  found->Tables = {*pat, *pmt};
  return found;
}

}  // namespace

TJoinPlan PlanRepair(const TCopyAlignment& alignment, std::vector<TRepairPlace>& chosen,
                     const std::vector<const TOpenFile*>& copies, const TCopyStreams& streams) {
  TJoinPlan plan;
  std::size_t current = 0;
  std::uint64_t first = 0;  // of the range in hand; bytes before the first unit come along
  const auto close = [&](std::uint64_t end) {
    if (end > first)
      plan.push_back({copies[current]->Name(), first, end - 1, false, copies[current]});
  };
  const std::uint64_t unit = alignment.Layout.Size;
  for (std::size_t s = 0; s < alignment.Stretches.size(); ++s) {
    const TCopyStretch& stretch = alignment.Stretches[s];
    const std::size_t copy = chosen[s].Copy;
    if (copy == current) continue;
    if (alignment.Layout.OwnPids() && stretch.Begin[copy] > 0) {
      const std::uint64_t since = s > 0 ? alignment.Stretches[s - 1].End[copy] : 0;
      const std::optional<TOwnSwitch> at =
          FindOwnSwitch(alignment, stretch, current, copy, since, copies, streams);
      if (!at) {
        chosen[s].Verdict = TPlaceVerdict::NoSwitch;
        chosen[s].Copy = current;
        chosen[s].Offset = alignment.Offset(current, stretch.Begin[current]);
        continue;
      }
      close(alignment.Offset(current, at->From));
      for (const std::uint64_t table : at->Tables) {
        const std::uint64_t offset = alignment.Offset(copy, table);
        plan.push_back({copies[copy]->Name(), offset, offset + unit - 1, false, copies[copy]});
      }
      current = copy;
      first = alignment.Offset(copy, at->To);
      continue;
    }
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
