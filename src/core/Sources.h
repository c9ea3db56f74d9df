#pragma once
// The source list: one entry per part the user added, in join order, and the
// operations on it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Host.h"

namespace morlint {

// One part with what the survey found in it. Positions are byte offsets,
// 64-bit so that files over 4 GiB work.
struct TSourceEntry {
  std::string FileName;        // the path as chosen
  std::string FirstTimecode;   // "hh:mm:ss.pp", "Kein" (none found) or empty (survey failed)
  std::uint64_t FirstPos = 0;  // just after the first GOP header
  std::string LastTimecode;
  std::uint64_t LastPos = 0;  // just after the last GOP header
};

// The parts in join order (ascending first time code).
using TSourceList = std::vector<TSourceEntry>;

// Time-code text for a part without any GOP header.
inline const std::string NoTimecode = "Kein";

// The list counts with 8 bits: 256 entries at most.
constexpr std::size_t MaxSources = 256;

// Appends one empty entry. When the list is full it logs the refusal, leaves
// the list as it is and returns false.
bool AppendSource(TSourceList& sources, THost& host);

// Carries the entry appended last down to its place by first time code.
// EConvertError, naming the part, when a first time code is not a number.
void SortSources(TSourceList& sources);

// True when the entries form an overlapping chain that can be joined.
bool CheckSources(const TSourceList& sources);

// Removes the entry at `index` (0 .. size-1).
void RemoveSource(TSourceList& sources, std::size_t index);

}  // namespace morlint
