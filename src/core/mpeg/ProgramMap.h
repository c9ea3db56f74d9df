#pragma once
// A transport stream's program as the first PAT and PMT in its head give it:
// the PMT's PID, the elementary streams and where those tables lie.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/io/FileIO.h"
#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoPayload.h"

namespace morlint {

struct TProgramMap {
  std::uint64_t FirstPacket = 0;  // of the first packet, its prefix included
  int PmtPid = -1;
  std::vector<TStreamInfo> Streams;       // in the PMT's order
  std::optional<std::uint64_t> FirstPat;  // the packet that begins the first PAT
  std::optional<std::uint64_t> WholePat;  // that packet, when it holds the whole section
  std::optional<std::uint64_t> WholePmt;  // the first PMT packet that holds its whole section
  // The first video stream; Pid -1 when the PMT names none.
  TStreamInfo Video() const;
};

// How far into a part its tables are looked for.
constexpr std::uint64_t ProgramMapReach = 4 * 1024 * 1024;

// 192 for the transport stream with a 4-byte prefix, else 188.
std::size_t PacketSizeOf(TContainer container);

// Reads the tables from the part's head up to the first PMT that names a
// video stream (else the last PMT there). TError passes on.
TProgramMap ReadProgramMap(TReadFile& file, std::size_t packetSize);

// A packet that begins a PSI section and holds all of it.
bool HoldsWholeSection(const std::uint8_t* packet);

}  // namespace morlint
