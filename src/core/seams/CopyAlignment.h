#pragma once
// Copies of one recording lined up unit by unit (transport packets, or a
// program stream's 2,048-byte sectors): where all hold the same bytes, and
// the stretches between, where they differ, each copy's units of it. Each
// copy is read once in order; only where they part is a little read again,
// to find where they meet.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/seams/UnitChecks.h"

namespace morlint {

struct TUnitLayout {
  std::size_t Size = 188;  // bytes per unit
  std::size_t Prefix = 0;  // bytes before the part the checks read (an M2TS packet's 4)
  bool Transport = true;
  // Copies with PIDs of their own: per copy, its PID of each stream the copies
  // share -> the first copy's. Then only those streams' packets are lined up,
  // alike but for their PIDs and counters; empty when every copy has the
  // first one's PIDs, and all units are lined up byte for byte.
  std::vector<std::map<int, int>> FirstPids;
  bool OwnPids() const { return !FirstPids.empty(); }
  // The unit is one that is lined up.
  bool LinedUp(std::size_t copy, const std::uint8_t* unit) const;
};

// Where the copies differ: each copy's units [Begin, End), End == Begin where
// a copy holds none of it. At the head and the tail the copies may simply
// begin or end at other places.
struct TCopyStretch {
  std::vector<std::uint64_t> Begin, End;
  bool Head = false, Tail = false;
};

struct TCopyAlignment {
  TUnitLayout Layout;
  std::vector<std::uint64_t> Base;   // per copy: the offset of its first unit
  std::vector<std::uint64_t> Units;  // per copy: its whole units
  std::vector<TCopyStretch> Stretches;
  std::uint64_t AgreedUnits = 0;  // units all copies hold alike
  std::vector<TUnitChecks> Checks;
  // The copies met again nowhere after parting: the unit of the first copy where they part.
  std::optional<std::uint64_t> PartedAt;
  std::uint64_t Offset(std::size_t copy, std::uint64_t unit) const {
    return Base[copy] + unit * Layout.Size;
  }
};

// Copies meet again where `RunToMeet` units in a row agree, looked for within
// `SearchUnits` units of where they parted. TError and TStopped pass on.
TCopyAlignment AlignCopies(const std::vector<const TOpenFile*>& copies, TUnitLayout layout,
                           THost& host);

constexpr std::uint64_t RunToMeet = 8;

}  // namespace morlint
