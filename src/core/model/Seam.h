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
  Time,        // the clock or the time code steps too far
  Packets,     // the packet structure breaks at the boundary
  Clock,       // the clock does not run on (goes back or is missing)
  Decode,      // the streams do not decode across the seam without error
  VideoBytes,  // a constant-rate video stream's buffer model misses bytes
  Unknown,     // nothing in the parts tells that one continues the other
};

enum class TSeamProof {
  NotJoined,  // before a join, or the join ended before this seam
  Proven,     // the overlap agreed, or the pair follows on
  Unproven,   // joined, but the streams did not prove it (TSeam::Unproven says why)
};

// How the seam of a pair is looked for (SeamChoice.h).
enum class TSeamFinder {
  None,              // a part lacks the time codes or the clock that would tell
  Clock,             // both are ordered by their video clock
  GopHeaderOverlap,  // the later part begins no later than the earlier's last GOP header
  FromEnds,          // it begins after it: follows on, overlaps after that header, or a gap
};

// Why a seam that was joined is not proven; each front end words it.
enum class TUnprovenReason {
  None,
  FewAgreeingBytes,   // the overlap agrees in fewer video bytes than a proof needs
  NoDecoder,          // a stream's codec cannot be decoded here
  EarlierDamaged,     // the earlier part fails to decode on its own near the seam
  LaterDamaged,       // the later part fails to decode on its own near the seam
  BothCopiesDamaged,  // the two copies of the overlap are each damaged
  SeveralCandidates,  // more than one way to join passes every check
  OverlapDisagrees,   // the bytes of the overlap differ
  DecodeFails,        // the streams do not decode across the seam without error
};

// One way the later part may continue the earlier: the earlier part is copied
// up to EarlierEnd (exclusive), the later part from LaterBegin. Following on
// is EarlierEnd = the earlier part's size and LaterBegin = 0.
struct TSeamCut {
  std::uint64_t EarlierEnd = 0;
  std::uint64_t LaterBegin = 0;
  friend bool operator==(const TSeamCut&, const TSeamCut&) = default;
};

// What a decode across the seam showed: pictures, and audio frames per stream.
struct TDecodedCounts {
  std::uint64_t Pictures = 0;
  std::vector<std::uint64_t> AudioFrames;  // one per audio stream, in stream order
  bool Empty() const { return Pictures == 0 && AudioFrames.empty(); }
};

// The seam between the part at index I and the part at I + 1.
struct TSeam {
  TSeamKind Kind = TSeamKind::Unknown;
  TSeamProof Proof = TSeamProof::NotJoined;
  std::uint64_t AgreeingBytes = 0;       // the overlap compared (overlap kinds)
  std::uint64_t AgreeingVideoBytes = 0;  // of those, bytes of the video elementary stream
  // Two recorders' copies: the packets of picture and sound compared instead.
  std::uint64_t AgreeingPackets = 0;
  TGapCause Cause = TGapCause::None;
  std::optional<double> MissingSeconds;           // a gap's missing time, where the clock tells it
  std::optional<std::int64_t> MissingVideoBytes;  // VideoBytes: as the buffer model counts them
  TUnprovenReason Unproven = TUnprovenReason::None;  // Proof == Unproven: why
  TDecodedCounts Decoded;                            // what the decode across it showed
};

using TSeamList = std::vector<TSeam>;

}  // namespace morlint
