#pragma once
// An overlap found by its bytes: where the later part's beginning lies in
// the earlier part, for parts that have no GOP time codes to meet at.

#include <cstdint>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/seams/OverlapCandidates.h"

namespace morlint {

enum class TPacketOverlapKind {
  None,     // the later part's beginning is nowhere in the stretch searched
  Found,    // it is, the whole overlap agrees, and enough of it is video to prove it
  Partial,  // it is, but the overlap differs after Bytes
  Short,    // the whole overlap agrees, but it holds too few video bytes to prove it
};

struct TPacketOverlap {
  TPacketOverlapKind Kind = TPacketOverlapKind::None;
  std::uint64_t EarlierAt = 0;  // where the later part's key begins in the earlier part
  std::uint64_t LaterAt = 0;    // where the key begins in the later part
  std::uint64_t Bytes = 0;      // the bytes from there that agree (Found, Short: the whole overlap)
  std::uint64_t VideoBytes = 0;  // of the overlap's agreeing bytes, video
  // The overlap as a candidate; Partial: compared whole, with where the copies differ.
  TOverlapCandidate Candidate;
};

// Where the later part's beginning is looked for. The key is its first
// MinProvenBytes from its first packet that is not a table (PAT, PMT, PIDs
// below 0x20) or a null packet in a transport stream, from its first pack in
// a program stream: a recorder writes tables first that the earlier part
// may lack. The key is looked for in the earlier part's last `firstWindow`
// bytes, nearest the end first, then in windows twice as long further back,
// each byte read once, not further back than `reach` from the end. Each place
// found is compared to the end of the earlier part (steps that stop at the
// first difference, no more bytes in all than the stretch searched); the
// first that agrees whole wins, else the one that agrees longest. Without
// a place, an overlap shorter than the key is looked for in the last
// `firstWindow` bytes (OverlapCandidates.h). Only video bytes prove.
// Events pass between windows; TError passes on.
TPacketOverlap FindPacketOverlap(const TOpenFile& earlier, const TOpenFile& later,
                                 std::uint64_t firstWindow, std::uint64_t reach, THost& host);

}  // namespace morlint
