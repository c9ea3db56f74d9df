#pragma once
// Whether the container runs on across a candidate cut: its packets, and
// where the stream counts them (DVD sector numbers, a constant rate), its
// bytes. The rules judge the stream's own numbers, never a tolerance; where
// a rule cannot see (a variable rate), it says so and the decode judges.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/io/FileIO.h"
#include "core/model/Seam.h"

namespace morlint {

enum class TRunVerdict {
  RunsOn,      // the rule's numbers continue across the cut
  Breaks,      // they do not: bytes are missing or the cut is not on a packet
  Doubled,     // bytes before the cut come again after it: an overlap
  CannotTell,  // the stream does not carry what the rule needs
};

enum class TRunRule {
  None,
  PacketLengths,    // program stream: packs and PES packets by their lengths
  RepeatedStretch,  // program stream: the later part begins with the last bytes before
                    // the cut, a clock among them
  NavSectors,       // DVD: the NAV packs' sector numbers and the next VOBU's offset
  MuxRate,          // constant-rate program stream: the SCR steps with the bytes
  SyncBytes,        // transport stream: sync bytes a packet apart
  Continuity,       // transport stream: each PID's continuity counter
  PcrRate,          // constant-rate transport stream: the PCR steps with the bytes
};

// What one rule found. Offsets are in the joined bytes: the earlier part up
// to the cut, then the later part from it (the cut is at EarlierEnd).
struct TRuleRun {
  TRunRule Rule = TRunRule::None;
  TRunVerdict Verdict = TRunVerdict::CannotTell;
  std::uint64_t Offset = 0;                  // Breaks, Doubled: where it showed
  std::optional<std::int64_t> MissingBytes;  // > 0 missing, < 0 doubled, where the rule counts
};

struct TContainerRun {
  TRunVerdict Verdict = TRunVerdict::CannotTell;
  // Breaks or Doubled: the rule that showed it first (in the order of Rules),
  // where, and the bytes missing or doubled where a rule counts them.
  TRunRule Rule = TRunRule::None;
  std::uint64_t Offset = 0;
  std::optional<std::int64_t> MissingBytes;
  // RunsOn: a rule that counts bytes (NAV sectors, a constant rate) ran on
  // too, so no whole packets are missing or doubled; else only the packet
  // structure runs on and whole packets may be missing unseen.
  bool BytesCounted = false;
  std::vector<TRuleRun> Rules;  // every rule that looked
  bool RunsOn() const { return Verdict == TRunVerdict::RunsOn; }
};

// Bytes read at each side of the cut for the packets and the clocks; a DVD's
// NAV packs are looked for up to NavReach from it.
constexpr std::size_t ContainerRunWindow = 128 * 1024;
constexpr std::uint64_t NavReach = 2 * 1024 * 1024;

// The earlier part copied up to cut.EarlierEnd, the later from cut.LaterBegin.
// Both must be one container (program or transport stream); anything else
// cannot tell. TError passes on.
TContainerRun CheckContainerRun(const TOpenFile& earlier, const TOpenFile& later, TSeamCut cut);

}  // namespace morlint
