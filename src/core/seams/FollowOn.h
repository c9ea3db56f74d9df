#pragma once
// Whether a part continues the one before it without overlap: from the bytes
// at the end of the earlier part and at the start of the later one.

#include <optional>

#include "core/io/FileIO.h"
#include "core/model/Seam.h"
#include "core/seams/ContainerRun.h"

namespace morlint {

struct TFollowOn {
  TGapCause Cause = TGapCause::None;  // None: the later part follows on
  std::optional<double> MissingSeconds;
  // The packet rule at the cut {earlier size, 0}: a Doubled verdict means an
  // overlap, which the overlap search is to find, not a gap.
  TContainerRun Packets;
  bool RunsOn() const { return Cause == TGapCause::None; }
};

// Bytes read at each end for the packets and the clock.
constexpr std::size_t FollowOnWindow = 128 * 1024;

// Three rules must hold. The packets run on (CheckContainerRun at the cut
// {earlier size, 0}). The clock (SCR or PCR) steps no further than the
// largest step in the earlier part's tail plus 1 ms, unless the container's
// NAV sectors or constant rate count the bytes across the seam. The first GOP time code follows the
// last one by no more than the largest step between GOP time codes in the tail plus one picture. A
// bare elementary stream has only the time codes. TError passes on. Parts without usable GOP time
// codes are checked by the packets and the clock alone.
enum class TFollowOnRules { All, PacketsAndClock };
TFollowOn CheckFollowOn(const TOpenFile& earlier, const TOpenFile& later,
                        TFollowOnRules rules = TFollowOnRules::All);

}  // namespace morlint
