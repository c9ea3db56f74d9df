#pragma once
// The seam of two parts whose time codes do not overlap: an overlap after
// the earlier part's last GOP header, parts that follow on, or a gap.

#include <cstdint>
#include <vector>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/model/Seam.h"
#include "core/model/Sources.h"
#include "core/seams/OverlapCandidates.h"

namespace morlint {

struct TAdjacentSeam {
  // OverlapAfterLastHeader, FollowsOn or Gap; an overlap too short to prove,
  // or one where the parts also follow on, is Unproven with its reason.
  TSeam Seam;
  std::uint64_t LaterFirst = 0;  // where the later part is copied from
  bool TooShort = false;         // kept for the join's wording; an overlap is never a gap now
  bool TimecodesOnly = false;    // a bare stream: only its time codes tell that it follows on
  bool PacketsRunOn = false;     // the follow-on check's container rules ran on
  // Every overlap that agrees whole, longest first (for the checks of the
  // container and the decode to choose from).
  std::vector<TOverlapCandidate> Candidates;
};

// The overlap is looked for first: only video bytes prove it, so padding and
// null packets that repeat at the seam prove nothing. Without a proof the
// follow-on check decides; an overlap that agrees but holds too few video
// bytes is joined unproven, never taken for a gap, and where the parts also
// follow on, an overlap of video bytes (a doubled packet) is cut out
// unproven rather than doubled. An overlap of nothing but padding, null
// packets or zero stuffing gives way to following on. TError passes on.
TAdjacentSeam FindAdjacentSeam(const TSourceEntry& earlier, const TOpenFile& earlierFile,
                               const TOpenFile& laterFile, THost& host);

}  // namespace morlint
