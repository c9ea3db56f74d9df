#pragma once
// The seam of two parts whose time codes do not overlap: an overlap after
// the earlier part's last GOP header, parts that follow on, or a gap.

#include <cstdint>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/model/Seam.h"
#include "core/model/Sources.h"

namespace morlint {

struct TAdjacentSeam {
  TSeam Seam;                    // OverlapAfterLastHeader, FollowsOn or Gap
  std::uint64_t LaterFirst = 0;  // where the later part is copied from
  bool TooShort = false;         // a gap whose parts share a run too short to prove
  bool TimecodesOnly = false;    // a bare stream: only its time codes tell that it follows on
};

// In a program or transport stream the follow-on check comes first: a clock
// that runs on tells parts that follow on from repeated bytes (padding, null
// packets) that only look like an overlap. A bare stream has no clock, so
// there the overlap is looked for first. TError passes on.
TAdjacentSeam FindAdjacentSeam(const TSourceEntry& earlier, const TOpenFile& earlierFile,
                               const TOpenFile& laterFile, THost& host);

}  // namespace morlint
