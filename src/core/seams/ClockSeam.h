#pragma once
// The seam of two parts ordered by their video clock: an overlap found by
// its bytes, parts that follow on by their packets and clock, a gap, or
// parts of two recordings.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/model/Seam.h"
#include "core/model/Sources.h"
#include "core/seams/OverlapCandidates.h"

namespace morlint {

struct TClockSeam {
  // OverlapAfterLastHeader (found by the bytes), FollowsOn, Gap, or Unknown
  // when the clocks overlap but the bytes agree nowhere.
  TSeam Seam;
  std::uint64_t LaterFirst = 0;  // where the later part is copied from
  // The earlier part's last byte copied, when that is not its end (an
  // unproven overlap, cut where the later part's key begins).
  std::optional<std::uint64_t> EarlierLast;
  // Byte ranges (first, last) of the later part copied before LaterFirst: its
  // PAT and PMT, where another recorder's copy switches to PIDs of its own.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> LaterTables;
  bool TooShort = false;  // a gap whose parts share a run too short to prove
  // Another recorder's copy: the later part is joined from its own PAT and PMT.
  bool FromOwnTables = false;
  bool PacketsRunOn = false;  // the follow-on check's container rules ran on
  // The overlaps found by bytes, longest first (none for a recorder's copy).
  std::vector<TOverlapCandidate> Candidates;
};

// The follow-on check first (packets and clock), then the overlap: over the
// whole earlier part when the clocks say the parts overlap (the first window
// placed by the clock and the earlier part's rate), else over its last
// window only. TError passes on.
TClockSeam FindClockSeam(const TSourceEntry& earlier, const TOpenFile& earlierFile,
                         const TSourceEntry& later, const TOpenFile& laterFile, THost& host);

// How the pair looks before a join, from the clocks and the files' ends: an
// overlap where the clocks overlap, else follows on or a gap as the
// follow-on check says. Unknown when a part cannot be read.
TSeam PreviewClockSeam(const TSourceEntry& earlier, const TSourceEntry& later);

}  // namespace morlint
