#pragma once
// An overlap shorter than a GOP: the later part begins inside the earlier
// part's bytes after its last GOP header.

#include <cstdint>
#include <vector>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/seams/OverlapCandidates.h"

namespace morlint {

enum class TShortOverlapKind {
  None,   // the later part does not begin with the earlier one's end
  Found,  // it does, and enough video bytes agree to prove it
  Short,  // it does, but the overlap holds too few video bytes to prove it
};

struct TShortOverlap {
  TShortOverlapKind Kind = TShortOverlapKind::None;
  std::uint64_t Bytes = 0;       // the overlap: the later part is copied from this offset on
  std::uint64_t VideoBytes = 0;  // of those, video bytes
  // Every overlap that agrees whole, longest first; the first is the one taken.
  std::vector<TOverlapCandidate> Candidates;
};

// The overlaps, from one byte up, by which the later part's beginning repeats
// the earlier part's end after `from` (just after its last GOP header); the
// longest is taken. Reads the earlier part from `from` and as many of the
// later part's bytes once (OverlapCandidates.h); TError passes on.
TShortOverlap FindShortOverlap(const TOpenFile& earlier, std::uint64_t from, const TOpenFile& later,
                               THost& host);

}  // namespace morlint
