#pragma once
// The checks a copy's own bytes allow, unit by unit in file order: in a
// transport stream the error indicator and the continuity counters, in a
// program stream the sectors a ripper filled with zeros; and the clock, so
// that a place can be told as a time.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace morlint {

enum class TUnitFaultKind { ErrorIndicator, CounterSkip, ZeroSector };

// The fault lies somewhere in the units [First, Last]: one unit for a flag, and
// for a counter that skips everything after the stream's packet before it.
struct TUnitFault {
  TUnitFaultKind Kind = TUnitFaultKind::ErrorIndicator;
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
};

class TUnitChecks {
 public:
  // `transport`: 188-byte packets (after any prefix); else 2048-byte sectors.
  explicit TUnitChecks(bool transport) : mTransport(transport) {}

  // The units in order, each once.
  void Observe(std::uint64_t index, const std::uint8_t* unit);

  const std::vector<TUnitFault>& Faults() const { return mFaults; }
  // The faults within the units [first, end), and the counters that skip
  // from within them or at `end` (packets missing just before it).
  std::uint64_t FaultsWithin(std::uint64_t first, std::uint64_t end) const;
  // Seconds since the copy's first clock reference, at the unit; 0 before it.
  double SecondsAt(std::uint64_t index) const;

 private:
  void ObservePacket(std::uint64_t index, const std::uint8_t* packet);
  void ObserveSector(std::uint64_t index, const std::uint8_t* sector);
  void Clock(std::uint64_t index, std::uint64_t ticks27);

  bool mTransport;
  std::vector<TUnitFault> mFaults;  // ordered by Last
  // Per PID: the counter and the unit of its last packet.
  std::map<int, std::pair<int, std::uint64_t>> mCounters;
  // The clock as (unit, seconds since the first reference), a tenth of a second apart.
  std::vector<std::pair<std::uint64_t, double>> mClock;
  std::optional<std::uint64_t> mLastTicks;
  double mSeconds = 0;  // since the first reference
};

}  // namespace morlint
