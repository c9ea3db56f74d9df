#include "core/seams/UnitChecks.h"

#include <algorithm>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/ProgramStream.h"
#include "core/mpeg/TransportStream.h"

namespace morlint {

namespace {

constexpr std::size_t SectorSize = 2048;
constexpr std::uint64_t Ticks27PerSecond = ClockRate * PcrPerTick;
constexpr std::uint64_t CounterReach = std::uint64_t{1} << 16;
constexpr double ClockStep = 0.1;  // seconds between the samples kept
constexpr std::uint64_t MaxClockStep = 2 * Ticks27PerSecond;

}  // namespace

void TUnitChecks::Observe(std::uint64_t index, const std::uint8_t* unit) {
  if (mTransport)
    ObservePacket(index, unit);
  else
    ObserveSector(index, unit);
}

void TUnitChecks::ObservePacket(std::uint64_t index, const std::uint8_t* packet) {
  TTsPacket header;
  const bool parsed = ParseTsPacket(packet, header);
  if (packet[1] & 0x80) {
    mFaults.push_back({TUnitFaultKind::ErrorIndicator, index, index});
    // Its header may be wrong too: its counter is not checked, only taken
    // on, so that the stream's next packet is not a second fault.
    const auto last = mCounters.find(header.Pid);
    if (parsed && last != mCounters.end() && header.HasPayload)
      last->second = {header.Continuity, index};
    return;
  }
  if (!parsed || header.Pid == NullPid) return;
  if (header.HasPcr) Clock(index, header.Pcr);
  const auto last = mCounters.find(header.Pid);
  if (last != mCounters.end() && !header.Discontinuity && header.HasPayload) {
    const int previous = last->second.first;
    const bool runsOn = header.Continuity == ((previous + 1) & 0x0F);
    const bool repeated = header.Continuity == previous;  // a packet sent twice
    if (!runsOn && !repeated)
      mFaults.push_back({TUnitFaultKind::CounterSkip, last->second.second + 1, index});
  }
  if (header.HasPayload || last == mCounters.end())
    mCounters[header.Pid] = {header.Continuity, index};
}

void TUnitChecks::ObserveSector(std::uint64_t index, const std::uint8_t* sector) {
  if (std::all_of(sector, sector + SectorSize, [](std::uint8_t b) { return b == 0; })) {
    mFaults.push_back({TUnitFaultKind::ZeroSector, index, index});
    return;
  }
  if (const auto clock = PackClock(sector, SectorSize)) Clock(index, *clock * PcrPerTick);
}

void TUnitChecks::Clock(std::uint64_t index, std::uint64_t ticks27) {
  // The time runs on by the clock's steps; a step back or a leap (the 33-bit
  // wrap, a clock set anew) counts as none.
  constexpr std::uint64_t wrap = PtsWrap * PcrPerTick;
  if (mLastTicks) {
    const std::uint64_t step = (ticks27 + wrap - *mLastTicks) % wrap;
    if (step < MaxClockStep) mSeconds += double(step) / Ticks27PerSecond;
  }
  mLastTicks = ticks27;
  if (mClock.empty() || mSeconds >= mClock.back().second + ClockStep)
    mClock.emplace_back(index, mSeconds);
}

std::uint64_t TUnitChecks::FaultsWithin(std::uint64_t first, std::uint64_t end) const {
  std::uint64_t count = 0;
  // Faults are ordered by Last; a counter reaches back at most to the
  // stream's packet before, which lies within CounterReach units.
  auto from = std::lower_bound(mFaults.begin(), mFaults.end(), first,
                               [](const TUnitFault& f, std::uint64_t at) { return f.Last < at; });
  for (; from != mFaults.end() && from->Last <= end + CounterReach; ++from) {
    // A skip shows at the stream's next packet, which may follow the stretch.
    const bool skip = from->Kind == TUnitFaultKind::CounterSkip;
    if (from->First < end || (skip && from->First <= end)) ++count;
  }
  return count;
}

double TUnitChecks::SecondsAt(std::uint64_t index) const {
  auto after = std::upper_bound(
      mClock.begin(), mClock.end(), index,
      [](std::uint64_t at, const std::pair<std::uint64_t, double>& s) { return at < s.first; });
  return after == mClock.begin() ? 0 : std::prev(after)->second;
}

}  // namespace morlint
