#pragma once
// What a repair from several copies of one recording found and did, as
// values: each place where the copies differ or are damaged, which copy's
// bytes the target takes there and why, and how the repair ended. Worded at
// the edge (RepairNarrator.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/JoinPlan.h"

namespace morlint {

enum class TPlaceVerdict {
  Repaired,    // the other copies are damaged there; a copy without damage is taken
  ByMajority,  // no check tells; most copies hold the same bytes
  Undecided,   // no check tells and no majority: the first copy given is taken
  AllDamaged,  // every copy is damaged: the one with the fewest faults is taken
  Shared,      // flagged alike in every copy, where they hold the same bytes
  Covered,     // at the head or tail: only some copies hold it, and these alike
  NoSwitch,    // another copy is undamaged there, but no picture to begin with lies before
               // the place since the last one: the damaged copy's bytes stay
};

struct TRepairPlace {
  TPlaceVerdict Verdict = TPlaceVerdict::Repaired;
  std::size_t Copy = 0;      // the copy whose bytes the target takes
  std::uint64_t Offset = 0;  // in that copy
  std::uint64_t Bytes = 0;   // the most any copy holds there
  double Seconds = 0;        // since the copy's first clock reference
  // Per copy: packets or sectors flagged there, and pictures or audio frames
  // failing to decode.
  std::vector<std::uint64_t> Flagged, Failing;
};

enum class TRepairOutcome {
  Repaired,     // written; no damage left, nothing undecided
  DamageLeft,   // written; some place is damaged in every copy, or undecided
  Unsupported,  // the copies are not of one kind of stream that can be lined up
  Different,    // the copies are not of one recording (the place is named)
  TooFew,       // fewer than two copies
  Failed,       // a copy could not be read or the target not written
  Stopped,
};

struct TRepairReport {
  std::vector<std::string> Copies;
  bool Sectors = false;              // the copies are program streams, lined up by sectors
  std::vector<TRepairPlace> Places;  // in the order of the recording
  // Different: where the copies part, in the first copy.
  std::optional<TRepairPlace> PartedAt;
  TJoinPlan Plan;
  std::uint64_t AgreedUnits = 0;
  std::uint64_t BytesRead = 0;  // for the whole repair, the copy included
  TRepairOutcome Outcome = TRepairOutcome::Repaired;
  std::string Failure;  // Failed: what failed, worded

  bool DamageLeft() const {
    for (const TRepairPlace& place : Places)
      if (place.Verdict == TPlaceVerdict::Undecided || place.Verdict == TPlaceVerdict::AllDamaged ||
          place.Verdict == TPlaceVerdict::Shared || place.Verdict == TPlaceVerdict::NoSwitch)
        return true;
    return false;
  }
};

}  // namespace morlint
