#pragma once
// Two recorders' copies of one broadcast: the same packets of picture and
// sound, under each recorder's own PIDs, tables and continuity counters.

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/mpeg/ProgramMap.h"

namespace morlint {

struct TRecorderOverlap {
  bool Found = false;
  std::uint64_t Packets = 0;     // packets of the shared streams that agree
  std::uint64_t EarlierEnd = 0;  // the earlier part is copied up to this byte, not including it
  std::uint64_t LaterFirst = 0;  // and the later part from this one
  // The first and last byte of each packet of the later part (its PAT and
  // PMT) copied before LaterFirst.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> LaterTables;
  bool FromOwnTables = false;  // the switch to PIDs of the later part's own comes with its tables
};

// The elementary streams both parts carry, from the PAT and PMT of their
// heads: paired by PMT stream type and order, tables (PAT, PMT, PIDs below
// 0x20) and null packets left out. Empty unless both are transport streams
// of one packet size.
struct TSharedStreams {
  std::size_t PacketSize = 0;
  TProgramMap Earlier, Later;
  std::map<int, int> Pairs;  // the later part's PID -> the earlier part's
  std::vector<int> EarlierPids;
  bool SamePids = true;
  // PIDs of each recorder's own: then the parts' bytes cannot agree.
  bool OwnPids() const { return !Pairs.empty() && !SamePids; }
};

// TError passes on.
TSharedStreams ReadSharedStreams(const TOpenFile& earlier, const TOpenFile& later);

// Found when the later part's packets of the shared streams, from its first
// on, agree in order with the earlier part's to its end, PIDs and continuity
// counters aside, in at least a proof's worth of payload; the earlier part's
// packets of a stream before the later part's first of it (a recorder that
// began that stream later) are its own. The later part's first such packet is
// looked for as the byte overlap's key is (FindPacketOverlap: `firstWindow`,
// `reach`). Both are cut at one shared packet. Where the PIDs differ, the
// switch comes with the later part's own PAT and PMT: at a packet that begins
// a picture a decoder can start with (the random access indicator), right
// after copies of those tables' packets, else from its first PAT on. TError
// passes on.
TRecorderOverlap FindRecorderOverlap(const TSharedStreams& shared, const TOpenFile& earlier,
                                     const TOpenFile& later, std::uint64_t firstWindow,
                                     std::uint64_t reach, THost& host);

}  // namespace morlint
