#pragma once
// Every length by which the end of one part equals the beginning of another:
// the overlaps that agree byte for byte, from one byte up. Found in one pass
// over each side, however often the bytes repeat (zero stuffing, null
// packets), so a run of identical bytes costs no more than any other.

#include <cstdint>
#include <vector>

#include "core/host/Host.h"
#include "core/io/FileIO.h"

namespace morlint {

// The most lengths kept; in a run of identical bytes every length agrees,
// and the longest are the ones a join takes.
constexpr std::size_t MaxBorders = 256;

// The lengths L (Lengths, longest first, at most MaxBorders, at most `reach`) for which
// the last L bytes of `earlier` equal the L bytes of `later` from `laterFrom`
// on. Reads the earlier part's last `reach` bytes backwards and the later
// part's as many forwards, each byte once. The bytes are compared by a
// polynomial hash modulo 2^61 - 1 and one modulo 2^64, with bases drawn for
// each process: two runs that differ are taken for equal with a chance far
// below a disk's error rate. Events pass between buffers; TError passes on.
struct TBorders {
  std::vector<std::uint64_t> Lengths;
  std::uint64_t LeadingZeros = 0;  // how many of the later bytes read are 0 from the first on
};
TBorders FindBorders(const TOpenFile& earlier, const TOpenFile& later, std::uint64_t laterFrom,
                     std::uint64_t reach, THost& host);

}  // namespace morlint
