#pragma once
// How two neighbouring parts meet: the kind of each seam and what the join
// proved about it. The window draws it, the log words it, the tests read it.

#include <cstdint>
#include <optional>
#include <vector>

namespace morlint {

enum class TSeamKind {
  Unknown,                 // not looked at yet, or a part without time codes
  OverlapAtGopHeader,      // the later part holds the earlier part's last GOP header
  OverlapAfterLastHeader,  // the later part begins after the earlier part's last GOP header
                           // (parts ordered by their clock: an overlap found by its bytes)
  FollowsOn,               // no overlap: packets, clock and time codes (where usable) run on
  Gap,                     // bytes are missing between the two parts
};

// What did not run on at a gap.
enum class TGapCause {
  None,
  Time,     // the clock or the time code steps too far
  Packets,  // the packet structure breaks at the boundary
  Clock,    // the clock does not run on (goes back or is missing)
  Unknown,  // nothing in the parts tells that one continues the other
};

enum class TSeamProof {
  NotJoined,  // before a join, or the join ended before this seam
  Proven,     // the overlap agreed, or the pair follows on
  Unproven,   // the overlap agreed in fewer bytes than a proof needs
};

// How the seam of a pair is looked for (SeamChoice.h).
enum class TSeamFinder {
  None,              // a part lacks the time codes or the clock that would tell
  Clock,             // both are ordered by their video clock
  GopHeaderOverlap,  // the later part begins no later than the earlier's last GOP header
  FromEnds,          // it begins after it: follows on, overlaps after that header, or a gap
};

// The seam between the part at index I and the part at I + 1.
struct TSeam {
  TSeamKind Kind = TSeamKind::Unknown;
  TSeamProof Proof = TSeamProof::NotJoined;
  std::uint64_t AgreeingBytes = 0;  // the overlap compared (overlap kinds)
  // Two recorders' copies: the packets of picture and sound compared instead.
  std::uint64_t AgreeingPackets = 0;
  TGapCause Cause = TGapCause::None;
  std::optional<double> MissingSeconds;  // a gap's missing time, where the clock tells it
};

using TSeamList = std::vector<TSeam>;

}  // namespace morlint
