#pragma once
// Whether a part continues the one before it without overlap: from the bytes
// at the end of the earlier part and at the start of the later one.

#include <optional>

#include "core/io/FileIO.h"
#include "core/model/Seam.h"

namespace morlint {

struct TFollowOn {
  TGapCause Cause = TGapCause::None;  // None: the later part follows on
  std::optional<double> MissingSeconds;
  bool RunsOn() const { return Cause == TGapCause::None; }
};

// Bytes read at each end for the packets and the clock.
constexpr std::size_t FollowOnWindow = 128 * 1024;

// Three rules must hold. The packets run on: a program stream's packs and
// PES packets, parsed by their lengths from the earlier part's tail, land on
// a pack start in the later part; a transport stream keeps its sync bytes a
// packet apart and each PID's continuity counter runs on. The clock (SCR or
// PCR) steps no further than the largest step in the earlier part's tail plus
// 1 ms. The first GOP time code follows the last one by no more than the
// largest step between GOP time codes in the tail plus one picture. A bare
// elementary stream has only the time codes. TError passes on.
// Parts without usable GOP time codes are checked by the packets and the
// clock alone.
enum class TFollowOnRules { All, PacketsAndClock };
TFollowOn CheckFollowOn(const TOpenFile& earlier, const TOpenFile& later,
                        TFollowOnRules rules = TFollowOnRules::All);

}  // namespace morlint
