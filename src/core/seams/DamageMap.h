#pragma once
// The evidence at one place where copies differ: for each copy, its units
// flagged there (UnitChecks) and its pictures and audio frames that fail to
// decode there, each copy's bytes decoded in a window around the place and
// the failures mapped back to the units that carried them; and which copies
// hold the same bytes there.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/io/FileIO.h"
#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoPayload.h"
#include "core/seams/CopyAlignment.h"

namespace morlint {

struct TStretchEvidence {
  std::vector<std::uint64_t> Flagged, Failing;
  // Per copy: the first copy that holds the same bytes there (itself when none before).
  std::vector<std::size_t> SameAs;
  std::uint64_t BytesRead = 0;
};

struct TCopyStreams {
  TContainer Container = TContainer::TransportStream188;
  std::vector<std::vector<TStreamInfo>> Programs;  // per copy; empty for a program stream
  std::vector<int> PmtPids;                        // per copy, for a transport stream
};

// TError passes on.
TStretchEvidence GatherEvidence(const TCopyAlignment& alignment, const TCopyStretch& stretch,
                                const std::vector<const TOpenFile*>& copies,
                                const TCopyStreams& streams);

// Bytes decoded before a place, at first and at most: a random-access point
// must lie before it; and after it, to the end of the access units it holds.
constexpr std::uint64_t DecodeBefore = std::uint64_t{512} << 10;
constexpr std::uint64_t MaxDecodeBefore = std::uint64_t{8} << 20;
constexpr std::uint64_t DecodeAfter = std::uint64_t{512} << 10;

}  // namespace morlint
